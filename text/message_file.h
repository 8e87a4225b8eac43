// Message text files, plain text in one of two forms:
//   - one line: one byte per character (bytes 0x00-0xFF are U+0000-U+00FF), then CR LF;
//     only the first line of such a file is read, at most 127 characters. Every file
//     of earlier versions has this form, and a message that loads back whole from it
//     (one line, 127 characters at most) is still saved in it.
//   - every line: the line kWholeTextMark, then the message character for character
//     (its line breaks as they are: CR LF, a lone LF, a lone CR), then CR LF. All of it
//     is read, up to the longest message a text frame carries.
// In either form, text with a character beyond U+00FF (Chinese, say) is stored as UTF-8
// instead, and a text that is valid UTF-8 with at least one multi-byte sequence reads
// back as UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/save_failure.h"

namespace screensetup {

inline constexpr std::size_t kMessageLineLimit = 127;  // characters read from one line
// The longest message a text frame carries: (65,535 - 7) bytes of cells, a cell being at
// least 4 bytes (one column and the blank one).
inline constexpr std::size_t kMessageTextLimit = 16382;
// The first line of a file in the every-line form.
inline constexpr std::string_view kWholeTextMark = "[screensetup message: every line below]";

// The message the file holds (UTF-16 code units): in the one-line form its first line,
// at most 127 characters (a CR LF pair counts as one line feed), without its line feed;
// in the every-line form everything after the mark's line up to the final line end, at
// most kMessageTextLimit characters. Nothing when the file cannot be opened or is empty.
std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path);

// The same rule on bytes already read.
std::optional<std::u16string> DecodeMessageFile(std::string_view bytes);

// The bytes a save writes: the one-line form when the text loads back from it exactly,
// else the every-line form. One byte per character when every character fits one and
// those bytes do not also read as UTF-8, else UTF-8 (a lone surrogate becomes U+FFFD).
// The text ends before a NUL, which would end it when read back.
std::string EncodeMessageFile(std::u16string_view text);

// Saves text through a temporary file in the same folder and a rename, so a failed
// write leaves the old file whole. False when nothing was saved, with the reason in why.
bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     SaveFailure* why = nullptr);

}  // namespace screensetup
