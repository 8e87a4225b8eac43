// Message text files: one byte per character (bytes 0x00-0xFF are U+0000-U+00FF),
// a line feed stored as CR LF; only the first line is ever read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace screensetup {

inline constexpr std::size_t kMessageLineLimit = 127;  // characters read from a file

// The first line of the file: at most 127 characters (a CR LF pair counts as one line
// feed), without its final line feed. Nothing when the file cannot be opened or is empty.
std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path);

// The same rule on bytes already read.
std::optional<std::u16string> DecodeMessageFile(std::string_view bytes);

// The bytes a save writes: the text up to its first character above U+00FF, each line
// feed as CR LF, then CR LF.
std::string EncodeMessageFile(std::u16string_view text);

// Saves text through a temporary file in the same folder and a rename, so a failed
// write leaves the old file whole. False when nothing was saved, with the reason in why.
bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     std::string* why = nullptr);

}  // namespace screensetup
