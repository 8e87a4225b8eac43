// Reading a profile or site file: a regular file of a bounded size, read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace screensetup {

// Larger than any profile: a message of the most columns a frame holds is about 0.5 MB.
inline constexpr std::uintmax_t kLongestProfileFile = 4 * 1024 * 1024;

// The whole file as text; nothing, with the reason naming the file, when it is not a
// regular file, cannot be read or is larger than any profile.
std::optional<std::string> ReadProfileFile(const std::filesystem::path& file, std::string& why);

}  // namespace screensetup
