// Message text files: one byte per character (bytes 0x00-0xFF are U+0000-U+00FF),
// a line feed stored as CR LF; only the first line is ever read. Text with a character
// beyond U+00FF (Chinese, say) is stored as UTF-8 instead, and a file whose first line
// is valid UTF-8 with at least one multi-byte sequence reads back as UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace screensetup {

inline constexpr std::size_t kMessageLineLimit = 127;  // characters read from a file

// The first line of the file: at most 127 characters (UTF-16 code units; a CR LF pair
// counts as one line feed), without its final line feed. Nothing when the file cannot be
// opened or is empty.
std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path);

// The same rule on bytes already read.
std::optional<std::u16string> DecodeMessageFile(std::string_view bytes);

// The bytes a save writes: each line feed as CR LF, then CR LF; one byte per character
// when every character fits one and those bytes do not also read as UTF-8, else UTF-8 (a
// lone surrogate becomes U+FFFD). The text ends before a NUL, which would end it when
// read back.
std::string EncodeMessageFile(std::u16string_view text);

// Saves text through a temporary file in the same folder and a rename, so a failed
// write leaves the old file whole. False when nothing was saved, with the reason in why.
bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     std::string* why = nullptr);

}  // namespace screensetup
