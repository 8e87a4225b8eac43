#include "link/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace screensetup {
namespace {

// The length of the valid UTF-8 sequence at the start of text (1-4), or 0 when its first
// byte does not begin one: overlong forms, surrogates and values past U+10FFFF are not.
std::size_t Utf8Length(std::string_view text, char32_t& value) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) {
        value = first;
        return 1;
    }
    std::size_t length = 0;
    char32_t low = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
        low = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        low = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < low || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string Escaped(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Walks text, handing each valid character to keep (with its bytes) and each byte of no
// valid character to invalid.
template <typename Keep, typename Invalid>
void EachCharacter(std::string_view text, Keep keep, Invalid invalid) {
    while (!text.empty()) {
        char32_t value = 0;
        const std::size_t length = Utf8Length(text, value);
        if (length == 0) {
            invalid(static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        keep(value, text.substr(0, length));
        text.remove_prefix(length);
    }
}

bool IsControl(char32_t value) {
    return value < 0x20 || (value >= 0x7F && value <= 0x9F);
}

// Where the quoted forms differ: the case of the hex digits in "\u001b", whether a C1
// control is escaped or kept as its UTF-8, and whether a byte of no valid UTF-8 becomes
// the visible text "\\xFF" or is kept as it is.
struct QuoteRules {
    bool upperHex = false;
    bool escapeC1 = true;
    bool invalidAsText = true;
};

// text between quotes with quotes, backslashes and control characters escaped.
std::string Quoted(std::string_view text, const QuoteRules& rules) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    EachCharacter(
        text,
        [&](char32_t value, std::string_view bytes) {
            if (value == '"' || value == '\\') {
                out += '\\';
                out += static_cast<char>(value);
            } else if (value == '\n') {
                out += "\\n";
            } else if (value == '\r') {
                out += "\\r";
            } else if (value == '\t') {
                out += "\\t";
            } else if (IsControl(value) && (value < 0x80 || rules.escapeC1)) {
                out +=
                    Escaped(rules.upperHex ? "\\u%04X" : "\\u%04x", static_cast<unsigned>(value));
            } else {
                out += bytes;
            }
        },
        [&](unsigned char byte) {
            if (rules.invalidAsText) {
                out += Escaped("\\\\x%02X", byte);
            } else {
                out += static_cast<char>(byte);
            }
        });
    return out + "\"";
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    EachCharacter(
        text,
        [&](char32_t value, std::string_view bytes) {
            if (!IsControl(value)) {
                out += bytes;
            } else if (value == '\n') {
                out += "\\n";
            } else if (value == '\r') {
                out += "\\r";
            } else if (value == '\t') {
                out += "\\t";
            } else if (value < 0x80) {
                out += Escaped("\\x%02X", static_cast<unsigned>(value));
            } else {
                out += Escaped("\\u%04X", static_cast<unsigned>(value));
            }
        },
        [&](unsigned char byte) { out += Escaped("\\x%02X", byte); });
    return out;
}

std::string JsonQuoted(std::string_view text) {
    return Quoted(text, {.upperHex = false, .escapeC1 = true, .invalidAsText = true});
}

std::string TomlQuoted(std::string_view text) {
    return Quoted(text, {.upperHex = true, .escapeC1 = false, .invalidAsText = false});
}

}  // namespace screensetup
