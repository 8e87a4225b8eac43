/*
 * Builds the byte frames of the indicator protocols from a reading's text and decodes such frames
 * back into readings. Both directions take layout, closing bytes and zero field from
 * IndicatorProtocolTable, then branch to a reversed-digits or a status-digits routine. Building
 * strips the sign and pads with zeros; decoding checks size and closing bytes first, then the
 * body, and FormatReading removes the padding again. A reading from outside the fixed table must
 * first pass IndicatorReadingRefusal, because the frame builders do not check lengths themselves.
 */
#include "simulator/indicator_frames.h"

#include <algorithm>

#include "simulator/reading_limits.h"

namespace screensetup {
namespace {

constexpr std::uint8_t STX = 0x02;
constexpr std::size_t kShownCharacters = 7;  // reversed digits: sign, digits and point
constexpr std::size_t kStatusDigits = 6;
constexpr std::size_t kStatusHeader = 4;  // STX and the status characters A, B, C

struct Reading {
    bool negative = false;
    int decimals = 0;    // digits after the decimal point
    std::string digits;  // without sign and decimal point
};

// Assumes text already has the form of a reading: characters other than digits are dropped, and
// everything after the point counts as decimals. "+1.23" gives digits "123" and decimals 2.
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

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

bool IsPrintable(std::uint8_t c) {
    return c >= 0x20 && c < 0x7F;
}

// Right-aligned in width characters, padded on the left with '0'.
std::string PadLeft(std::string_view text, std::size_t width) {
    // The min keeps the unsigned subtraction from wrapping when text is longer than width; such
    // text comes back uncut and would lengthen the frame.
    return std::string(width - std::min(width, text.size()), '0') + std::string(text);
}

void AppendClosing(IndicatorFrame& frame, const IndicatorProtocol& protocol) {
    frame.insert(frame.end(), protocol.zeroDigits, '0');
    frame.insert(frame.end(), protocol.closing.begin(), protocol.closing.end());
}

// "-123" is padded to "0000123", becomes "-000123" and goes out as "321000-=".
IndicatorFrame ReversedDigitsFrame(const IndicatorProtocol& protocol, std::string_view text) {
    const bool negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::string shown = PadLeft(text, kShownCharacters);
    // The sign overwrites the first padding zero. That loses no digit because a signed reading has
    // at most six characters after its sign.
    if (negative) {
        shown[0] = '-';
    }
    IndicatorFrame frame(shown.rbegin(), shown.rend());
    AppendClosing(frame, protocol);
    return frame;
}

IndicatorFrame StatusDigitsFrame(const IndicatorProtocol& protocol, std::string_view text) {
    const Reading reading = Parse(text);
    // "+1.23" has two decimals, so its code is 4 and protocol 2 sends 0x28 + 4 = 0x2C as status A.
    // The code has three bits, so more than five decimals would spill into the base.
    const int pointCode = reading.decimals == 0 ? protocol.wholeCode : reading.decimals + 2;
    IndicatorFrame frame = {STX, static_cast<std::uint8_t>(protocol.statusBase + pointCode),
                            reading.negative ? protocol.negativeStatus : protocol.positiveStatus,
                            ' '};
    const std::string digits = PadLeft(reading.digits, kStatusDigits);
    frame.insert(frame.end(), digits.begin(), digits.end());
    AppendClosing(frame, protocol);
    return frame;
}

// digits without sign or point; decimals of them after the point.
std::string FormatReading(bool negative, std::string digits, int decimals) {
    // One digit must stay before the point, so "000000" with three decimals keeps four zeros and
    // becomes "0.000", while "000123" with two becomes "1.23".
    const std::size_t keep = static_cast<std::size_t>(decimals) + 1;
    std::size_t leadingZeros = 0;
    while (digits.size() - leadingZeros > keep && digits[leadingZeros] == '0') {
        ++leadingZeros;
    }
    digits.erase(0, leadingZeros);
    // Reached when no digit stood before the point: ".123456" off the wire has six digits and six
    // decimals, and gains a zero to read "0.123456".
    if (digits.size() < keep) {
        digits.insert(0, keep - digits.size(), '0');
    }
    if (decimals > 0) {
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// The frame must be at least as long as the tail, since taking more than a span holds is
// undefined; the caller compares sizes first. Any digits are accepted in the zero field, not just
// '0'.
bool ClosingFits(std::span<const std::uint8_t> f, const IndicatorProtocol& protocol) {
    const auto tail = f.last(protocol.closing.size() + protocol.zeroDigits);
    return std::all_of(tail.begin(),
                       tail.begin() + static_cast<std::ptrdiff_t>(protocol.zeroDigits), IsDigit) &&
           std::equal(protocol.closing.begin(), protocol.closing.end(),
                      tail.begin() + static_cast<std::ptrdiff_t>(protocol.zeroDigits));
}

std::optional<IndicatorReading> DecodeReversedDigits(std::span<const std::uint8_t> f, int number) {
    // The characters sent last first, read back in the order shown.
    const std::string shown(f.rend() - kShownCharacters, f.rend());
    IndicatorReading reading;
    reading.protocol = number;
    std::string digits;
    bool point = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        // A minus counts only in the first place shown; a second point or any other character
        // rejects the whole frame.
        if (c == '-' && i == 0) {
            reading.negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (IsDigit(static_cast<std::uint8_t>(c))) {
            digits += c;
            reading.decimals += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    reading.text = FormatReading(reading.negative, digits, reading.decimals);
    return reading;
}

std::optional<IndicatorReading> DecodeStatusDigits(std::span<const std::uint8_t> f, int number) {
    const auto digits = f.subspan(kStatusHeader, kStatusDigits);
    if (f[0] != STX || !IsPrintable(f[1]) || !IsPrintable(f[2]) || !IsPrintable(f[3]) ||
        !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return std::nullopt;
    }
    IndicatorReading reading;
    reading.protocol = number;
    // Bit 1 tells the table's negative codes 0x33 and 0x32 from the positive 0x30, so one test
    // serves both protocols.
    reading.negative = (f[2] & 0x02) != 0;
    // Undoes the decimals + 2 code: 0x2C has low bits 4, hence two decimals. Codes 0 to 2 all mean
    // none, which covers either wholeCode.
    reading.decimals = std::max(0, (f[1] & 0x07) - 2);
    reading.text = FormatReading(reading.negative, std::string(digits.begin(), digits.end()),
                                 reading.decimals);
    return reading;
}

}  // namespace

std::optional<IndicatorFrame> BuildIndicatorFrame(int protocolIndex, int readingIndex) {
    // Both indexes are checked while still signed, since -1 cast to size_t would become a huge
    // table index.
    if (readingIndex < 0 || readingIndex >= kIndicatorReadingCount || protocolIndex < 0 ||
        protocolIndex >= kIndicatorProtocolCount) {
        return std::nullopt;
    }
    const std::string_view text = IndicatorReadingTable[static_cast<std::size_t>(readingIndex)];
    const IndicatorProtocol& protocol =
        IndicatorProtocolTable[static_cast<std::size_t>(protocolIndex)];
    return protocol.layout == IndicatorProtocol::Layout::ReversedDigits
               ? ReversedDigitsFrame(protocol, text)
               : StatusDigitsFrame(protocol, text);
}

std::optional<IndicatorFrame> BuildIndicatorFrameForReading(int protocolIndex,
                                                            std::string_view reading) {
    // An empty refusal also proves protocolIndex is within the table, so the lookup below needs no
    // check of its own.
    if (!IndicatorReadingRefusal(protocolIndex, reading).empty()) {
        return std::nullopt;
    }
    const IndicatorProtocol& protocol =
        IndicatorProtocolTable[static_cast<std::size_t>(protocolIndex)];
    return protocol.layout == IndicatorProtocol::Layout::ReversedDigits
               ? ReversedDigitsFrame(protocol, reading)
               : StatusDigitsFrame(protocol, reading);
}

std::optional<IndicatorReading> DecodeIndicatorFrame(std::span<const std::uint8_t> frame) {
    for (std::size_t i = 0; i < IndicatorProtocolTable.size(); ++i) {
        const IndicatorProtocol& protocol = IndicatorProtocolTable[i];
        // The table's sizes 8, 17 and 12 all differ, so at most one protocol gets past this test
        // and its decoder's answer is final.
        if (frame.size() != protocol.size || !ClosingFits(frame, protocol)) {
            continue;
        }
        const int number = static_cast<int>(i) + 1;
        return protocol.layout == IndicatorProtocol::Layout::ReversedDigits
                   ? DecodeReversedDigits(frame, number)
                   : DecodeStatusDigits(frame, number);
    }
    return std::nullopt;
}

// The final bytes '=', CR and LF are distinct, so the first match is the only one. CR gives 17
// although it also stands just before the LF in protocol 3, so the caller still has to decode the
// bytes.
std::size_t IndicatorFrameSizeEndingWith(std::uint8_t byte) {
    for (const IndicatorProtocol& protocol : IndicatorProtocolTable) {
        // back() needs a non-empty closing, which the static_assert beside the table guarantees.
        if (static_cast<std::uint8_t>(protocol.closing.back()) == byte) {
            return protocol.size;
        }
    }
    return 0;
}

}  // namespace screensetup
