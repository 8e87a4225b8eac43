/*
 * Reads typed decimal numbers in two ways from the same starting point, which FindNumber locates.
 * One reading saturates and suits range checks, the other keeps only the low byte, so a caller
 * that must refuse large numbers needs the first before it uses the second. The remaining
 * functions turn numbers into message text or a selector index into a byte.
 */
#include "link/number_text.h"

#include <limits>

namespace screensetup {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Position of the first digit and whether a minus sign came before it.
struct NumberStart {
    std::size_t pos;
    bool negative;
};

NumberStart FindNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The position may be the end of the text or a character that is no digit; both readers then
    // take no digits and return 0. Only one sign is skipped, so "+-5" counts as 0.
    return {i, negative};
}

}  // namespace

long long LeadingInteger(std::string_view text) {
    const auto [start, negative] = FindNumber(text);
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    long long value = 0;  // accumulated towards the sign so the minimum fits
    for (std::size_t i = start; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // Tested before multiplying, because signed overflow is undefined. The division
            // truncates towards zero: at -922337203685477580 a digit 8 still passes and gives the
            // minimum exactly, while a 9 saturates.
            if (value < (kMin + digit) / 10) {
                return kMin;
            }
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10) {
                return kMax;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

std::uint8_t NumberInTextByte(std::string_view text) {
    const auto [start, negative] = FindNumber(text);
    unsigned low = 0;
    for (std::size_t i = start; i < text.size() && IsDigit(text[i]); ++i) {
        // Masking at every step leaves the result modulo 256 unchanged and keeps low from
        // overflowing: "300" goes 3, 30, then 300 & 0xFF = 44.
        low = (low * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFu;
    }
    // The outer mask matters for "-0" and "-256", where 0x100 - 0 would not fit a byte.
    return static_cast<std::uint8_t>(negative ? (0x100u - low) & 0xFFu : low);
}

std::string NotInRange(std::string_view field, long long value, unsigned low, unsigned high) {
    return std::string(field) + " " + std::to_string(value) + " is not " + std::to_string(low) +
           "-" + std::to_string(high);
}

std::uint8_t SelectionByte(int index) {
    return static_cast<std::uint8_t>(index & 0xFF);
}

std::string FormatCount(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains, except at the front: in
        // "8037" that is before the 0.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace screensetup
