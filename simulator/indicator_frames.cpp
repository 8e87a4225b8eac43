#include "simulator/indicator_frames.h"

#include <algorithm>
#include <string>

namespace screensetup {
namespace {

constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;

struct Reading {
    bool negative = false;
    int decimals = 0;    // digits after the decimal point
    std::string digits;  // without sign and decimal point
};

Reading Parse(std::string_view text) {
    Reading reading;
    reading.negative = text.starts_with('-');
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        reading.decimals = static_cast<int>(text.size() - point - 1);
    }
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            reading.digits += c;
        }
    }
    return reading;
}

// Right-aligned in width characters, padded on the left with '0'.
std::string PadLeft(std::string_view text, std::size_t width) {
    return std::string(width - std::min(width, text.size()), '0') + std::string(text);
}

// Seven characters, minus sign in front, sent last character first and closed by '='.
IndicatorFrame Protocol1Frame(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::string shown = PadLeft(text, 7);
    if (negative) {
        shown[0] = '-';
    }
    IndicatorFrame frame(shown.rbegin(), shown.rend());
    frame.push_back('=');
    return frame;
}

// STX, status characters A, B and a blank C, six digits; protocols 2 and 3 differ in
// the status codes and in what follows.
IndicatorFrame StatusFrame(const Reading& reading, std::uint8_t a, std::uint8_t b) {
    IndicatorFrame frame = {STX, a, b, ' '};
    const std::string digits = PadLeft(reading.digits, 6);
    frame.insert(frame.end(), digits.begin(), digits.end());
    return frame;
}

IndicatorFrame Protocol2Frame(const Reading& reading) {
    const std::uint8_t a = 0x28 + (reading.decimals == 3 ? 5 : reading.decimals == 2 ? 4 : 2);
    const std::uint8_t b = reading.negative ? 0x33 : 0x30;
    IndicatorFrame frame = StatusFrame(reading, a, b);
    frame.insert(frame.end(), 6, '0');  // a second six-digit field, always zero
    frame.push_back(CR);
    return frame;
}

IndicatorFrame Protocol3Frame(const Reading& reading) {
    const std::uint8_t a = 0x20 + (reading.decimals == 3 ? 5 : reading.decimals == 2 ? 4 : 0);
    const std::uint8_t b = reading.negative ? 0x32 : 0x30;
    IndicatorFrame frame = StatusFrame(reading, a, b);
    frame.push_back(CR);
    frame.push_back(LF);
    return frame;
}

}  // namespace

std::optional<IndicatorFrame> BuildIndicatorFrame(int protocolIndex, int readingIndex) {
    if (readingIndex < 0 || readingIndex >= kIndicatorReadingCount) {
        return std::nullopt;
    }
    const std::string_view text = IndicatorReadingTable[static_cast<std::size_t>(readingIndex)];
    switch (protocolIndex) {
        case 0:
            return Protocol1Frame(text);
        case 1:
            return Protocol2Frame(Parse(text));
        case 2:
            return Protocol3Frame(Parse(text));
        default:
            return std::nullopt;
    }
}

}  // namespace screensetup
