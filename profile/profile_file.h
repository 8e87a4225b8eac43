// Reading a profile or site file: a regular file of a bounded size, read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace screensetup {

// Larger than any profile or site file: a message of the most columns a frame holds, drawn
// as 16 rows of dots, is about 0.5 MB. A longer file is refused before it is parsed.
inline constexpr std::uintmax_t kLongestProfileFile = 1024 * 1024;

// The file as text, at most kLongestProfileFile + 1 bytes of it: a text that long is
// refused by the profile and site readers, in the words of either. Nothing, with the
// reason naming the file, when it is not a regular file or cannot be read.
std::optional<std::string> ReadProfileFile(const std::filesystem::path& file, std::string& why);

}  // namespace screensetup
