#include "text/message_file.h"

#include <fstream>

#include "files/atomic_file.h"
#include "files/regular_file.h"

namespace screensetup {
namespace {

// The longest first line in UTF-8: 127 characters of up to four bytes (a surrogate pair
// is two characters in four bytes), a CR LF, a leading byte order mark, and a byte more.
constexpr std::size_t kLineBytesNeeded = kMessageLineLimit * 4 + 6;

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

// The first line read as UTF-8, or nothing when the bytes it takes are not valid UTF-8
// or hold no multi-byte sequence (then they are single-byte text).
std::optional<std::u16string> DecodeUtf8Line(std::string_view bytes) {
    std::size_t at = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        at = 3;  // a byte order mark is no part of the message
    }
    bool multiByte = at > 0;
    std::u16string line;
    while (at < bytes.size() && line.size() < kMessageLineLimit) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            break;
        }
        if (bytes[at] == '\n' || bytes[at] == '\0') {
            break;
        }
        const Utf8Sequence sequence = ReadUtf8(bytes, at);
        if (sequence.length == 0) {
            return std::nullopt;
        }
        multiByte = multiByte || sequence.length > 1;
        if (sequence.codePoint >= 0x10000) {
            if (line.size() + 2 > kMessageLineLimit) {
                break;  // a character is never cut in half
            }
            const char32_t above = sequence.codePoint - 0x10000;
            line.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
            line.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
        } else {
            line.push_back(static_cast<char16_t>(sequence.codePoint));
        }
        at += sequence.length;
    }
    if (!multiByte) {
        return std::nullopt;
    }
    return line;
}

std::u16string DecodeSingleByteLine(std::string_view bytes) {
    std::u16string line;
    std::size_t at = 0;
    while (at < bytes.size() && line.size() < kMessageLineLimit) {
        // Bytes are Latin-1: byte b is U+00bb.
        char16_t character = static_cast<unsigned char>(bytes[at++]);
        if (character == u'\r' && at < bytes.size() && bytes[at] == '\n') {
            character = u'\n';
            ++at;
        }
        // The text is a C string, so a NUL ends it wherever it stands.
        if (character == u'\0' || character == u'\n') {
            break;
        }
        line.push_back(character);
    }
    return line;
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
        if (character == u'\0') {
            return true;  // nothing after a NUL is written
        }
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
    if (std::optional<std::u16string> utf8 = DecodeUtf8Line(bytes)) {
        return utf8;
    }
    return DecodeSingleByteLine(bytes);
}

std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path) {
    // Read access is all a load needs, so a read-only file loads too.
    std::ifstream file;
    OpenRegularFile(path, file);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes(kLineBytesNeeded, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodeMessageFile(bytes);
}

namespace {

std::string EncodeLines(std::u16string_view text, bool singleBytes) {
    std::string bytes;
    bytes.reserve(text.size() + 5);
    // A loader takes a leading EF BB BF for a byte order mark, so a text that starts with
    // U+FEFF gets a mark of its own before it and keeps that character.
    if (!singleBytes && text.starts_with(u'\uFEFF')) {
        bytes = "\xEF\xBB\xBF";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\0') {
            break;
        }
        if (unit == u'\n') {
            bytes += "\r\n";
        } else if (singleBytes) {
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
    bytes += "\r\n";
    return bytes;
}

}  // namespace

std::string EncodeMessageFile(std::u16string_view text) {
    if (FitsSingleBytes(text)) {
        // One byte per character, unless those bytes also read as UTF-8 ("Ã©" would load
        // as "é"): then UTF-8, which loads back as written.
        std::string bytes = EncodeLines(text, true);
        if (!DecodeUtf8Line(bytes)) {
            return bytes;
        }
    }
    return EncodeLines(text, false);
}

bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     std::string* why) {
    return WriteFileAtomically(path, EncodeMessageFile(text), why);
}

}  // namespace screensetup
