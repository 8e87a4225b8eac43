/*
 * Turns bytes and numbers into hex text by indexing a digit table with four bits at a time, and
 * reads single digits back, independent of the locale.
 */
#include "link/hex.h"

namespace screensetup {
namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";

}  // namespace

std::string FormatHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kUpperDigits[byte >> 4];
        text += kUpperDigits[byte & 0x0F];
    }
    return text;
}

std::string FormatHexNumber(std::uint32_t value, std::size_t digits, HexLetters letters) {
    const std::string_view set = letters == HexLetters::Upper ? kUpperDigits : kLowerDigits;
    std::string text;
    // Digits come out lowest first, so each goes in at the front: 0xA9 grows as "9", then "A9",
    // and padding to 4 makes "00A9". The body runs once even for 0, which therefore gives "0" and
    // not an empty text.
    do {
        text.insert(text.begin(), set[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < digits) {
        text.insert(0, digits - text.size(), '0');
    }
    return text;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace screensetup
