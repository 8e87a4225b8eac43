#include "text/message_file.h"

#include <fstream>

#include "files/atomic_file.h"
#include "files/regular_file.h"

namespace screensetup {
namespace {

// The bytes a load reads at most: the mark's line, a byte order mark, the longest text
// in UTF-8 (at most three bytes a code unit), a CR LF and a byte more.
constexpr std::size_t kBytesNeeded = kWholeTextMark.size() + 2 + 3 + kMessageTextLimit * 3 + 3;

// How much of the bytes a decoder takes: the first line of at most kMessageLineLimit
// characters, or everything up to kMessageTextLimit characters.
enum class Reach { FirstLine, Everything };

std::size_t Limit(Reach reach) {
    return reach == Reach::FirstLine ? kMessageLineLimit : kMessageTextLimit;
}

// A line end ends the first line; in the every-line form it is part of the message.
bool LineEndsAt(std::string_view bytes, std::size_t at, Reach reach) {
    return reach == Reach::FirstLine &&
           (bytes[at] == '\n' ||
            (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n'));
}

// One UTF-8 sequence decoded from bytes at `at`: its code point and length, or length 0
// when the bytes there are no valid sequence (overlong, a surrogate, beyond U+10FFFF, cut).
struct Utf8Sequence {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Utf8Sequence ReadUtf8(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > bytes.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return {};
        }
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {codePoint, length};
}

// The text read as UTF-8, or nothing when the bytes it takes are not valid UTF-8 or
// hold no multi-byte sequence (then they are single-byte text).
std::optional<std::u16string> DecodeUtf8(std::string_view bytes, Reach reach) {
    std::size_t at = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        at = 3;  // a byte order mark is no part of the message
    }
    bool multiByte = at > 0;
    std::u16string text;
    const std::size_t limit = Limit(reach);
    while (at < bytes.size() && text.size() < limit) {
        if (LineEndsAt(bytes, at, reach) || bytes[at] == '\0') {
            break;
        }
        const Utf8Sequence sequence = ReadUtf8(bytes, at);
        if (sequence.length == 0) {
            return std::nullopt;
        }
        multiByte = multiByte || sequence.length > 1;
        if (sequence.codePoint >= 0x10000) {
            if (text.size() + 2 > limit) {
                break;  // a character is never cut in half
            }
            const char32_t above = sequence.codePoint - 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(sequence.codePoint));
        }
        at += sequence.length;
    }
    if (!multiByte) {
        return std::nullopt;
    }
    return text;
}

std::u16string DecodeSingleBytes(std::string_view bytes, Reach reach) {
    std::u16string text;
    const std::size_t limit = Limit(reach);
    // Bytes are Latin-1: byte b is U+00bb. The text is a C string, so a NUL ends it
    // wherever it stands.
    for (std::size_t at = 0; at < bytes.size() && text.size() < limit; ++at) {
        if (LineEndsAt(bytes, at, reach) || bytes[at] == '\0') {
            break;
        }
        text.push_back(static_cast<unsigned char>(bytes[at]));
    }
    return text;
}

std::u16string DecodeText(std::string_view bytes, Reach reach) {
    if (std::optional<std::u16string> utf8 = DecodeUtf8(bytes, reach)) {
        return *std::move(utf8);
    }
    return DecodeSingleBytes(bytes, reach);
}

// What follows the mark's line up to the final line end, when the bytes begin with it.
std::optional<std::string_view> EveryLineBody(std::string_view bytes) {
    if (!bytes.starts_with(kWholeTextMark)) {
        return std::nullopt;
    }
    bytes.remove_prefix(kWholeTextMark.size());
    // An editor may have turned the line ends into LF alone.
    if (bytes.starts_with("\r\n")) {
        bytes.remove_prefix(2);
    } else if (bytes.starts_with('\n')) {
        bytes.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    if (bytes.ends_with("\r\n")) {
        bytes.remove_suffix(2);
    } else if (bytes.ends_with('\n')) {
        bytes.remove_suffix(1);
    }
    return bytes;
}

void AppendUtf8(std::string& bytes, char32_t codePoint) {
    const auto put = [&bytes](char32_t value) { bytes.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

bool FitsSingleBytes(std::u16string_view text) {
    for (const char16_t character : text) {
        if (character > 0xFF) {
            return false;
        }
    }
    return true;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::optional<std::u16string> DecodeMessageFile(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    if (const std::optional<std::string_view> body = EveryLineBody(bytes)) {
        return DecodeText(*body, Reach::Everything);
    }
    return DecodeText(bytes, Reach::FirstLine);
}

std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path) {
    // Read access is all a load needs, so a read-only file loads too.
    std::ifstream file;
    OpenRegularFile(path, file);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes(kBytesNeeded, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodeMessageFile(bytes);
}

namespace {

// The text as a file gives it back: half a surrogate pair has no UTF-8 form, so U+FFFD.
std::u16string AsStored(std::u16string_view text) {
    std::u16string stored(text);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (IsHighSurrogate(stored[i]) && i + 1 < stored.size() && IsLowSurrogate(stored[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(stored[i]) || IsLowSurrogate(stored[i])) {
            stored[i] = u'\uFFFD';
        }
    }
    return stored;
}

// The text's characters as they are, line breaks included.
std::string EncodeCharacters(std::u16string_view text, bool singleBytes) {
    std::string bytes;
    bytes.reserve(text.size() + 3);
    // A loader takes a leading EF BB BF for a byte order mark, so a text that starts with
    // U+FEFF gets a mark of its own before it and keeps that character.
    if (!singleBytes && text.starts_with(u'\uFEFF')) {
        bytes = "\xEF\xBB\xBF";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (singleBytes) {
            bytes.push_back(static_cast<char>(unit));
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const char32_t codePoint =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(bytes, codePoint);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(bytes, U'\uFFFD');  // half a pair has no UTF-8 form
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

// One byte per character, unless those bytes also read as UTF-8 ("Ã©" would load as
// "é"): then UTF-8, which loads back as written.
std::string EncodeText(std::u16string_view text, Reach reach) {
    if (FitsSingleBytes(text)) {
        std::string bytes = EncodeCharacters(text, true);
        if (!DecodeUtf8(bytes, reach)) {
            return bytes;
        }
    }
    return EncodeCharacters(text, false);
}

}  // namespace

std::string EncodeMessageFile(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    // The one-line form, as earlier versions read it, whenever it keeps the whole text
    // (as far as any form keeps it: half a surrogate pair comes back as U+FFFD).
    std::string oneLine = EncodeText(text, Reach::FirstLine);
    oneLine += "\r\n";
    if (DecodeMessageFile(oneLine) == AsStored(text)) {
        return oneLine;
    }
    std::string everyLine(kWholeTextMark);
    everyLine += "\r\n";
    everyLine += EncodeText(text, Reach::Everything);
    everyLine += "\r\n";
    return everyLine;
}

bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     SaveFailure* why) {
    SaveFailure failure;
    if (WriteFileAtomically(path, EncodeMessageFile(text), failure)) {
        return true;
    }
    if (why != nullptr) {
        *why = failure;
    }
    return false;
}

}  // namespace screensetup
