// File names as UTF-8 text, the way the programs take them from the command line and show
// them in messages. On Windows a path is UTF-16: it is converted from and to UTF-8, never
// widened byte by byte (which a std::filesystem::path built from a std::string does). On
// Linux the bytes are used as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace screensetup {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
#if defined(_WIN32)
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace screensetup
