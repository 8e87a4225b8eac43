// The weighing-indicator output the weight simulator streams: one of five fixed
// readings in one of three indicator protocols (8, 17 or 12 bytes, no command frame).
//
// IndicatorProtocolTable describes each protocol once; building a frame and reading one
// back both follow it, so the simulator and the virtual screen cannot disagree.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screensetup {

inline constexpr int kIndicatorProtocolCount = 3;
inline constexpr int kIndicatorReadingCount = 5;

// The readings, in the order of the reading selector.
inline constexpr std::array<std::string_view, kIndicatorReadingCount> IndicatorReadingTable = {
    "0.000", "123", "+1.23", "-123", "100000"};

// How one protocol lays out a reading.
//  - Reversed digits (protocol 1): seven characters, a minus sign in front, sent last
//    character first, then the closing bytes.
//  - Status digits (protocols 2, 3): STX, status A, B, C, six digits, then the closing
//    bytes. The low three bits of A place the decimal point: decimals + 2, and wholeCode
//    for a reading without decimals (2 or less reads back as none). B is negativeStatus
//    for a reading below zero (bit 1 marks it), else positiveStatus.
struct IndicatorProtocol {
    enum class Layout { ReversedDigits, StatusDigits };
    Layout layout = Layout::ReversedDigits;
    std::size_t size = 0;             // bytes per frame
    std::string_view closing;         // the last bytes; the last one ends every frame
    std::size_t zeroDigits = 0;       // a field of '0' digits before the closing bytes
    std::uint8_t statusBase = 0;      // status A without its decimal-point code
    std::uint8_t wholeCode = 0;       // A's decimal-point code for no decimals
    std::uint8_t positiveStatus = 0;  // status B
    std::uint8_t negativeStatus = 0;
};

// In the order of the protocol selector: protocol 1, 2, 3.
inline constexpr std::array<IndicatorProtocol, kIndicatorProtocolCount> IndicatorProtocolTable = {{
    {IndicatorProtocol::Layout::ReversedDigits, 8, "=", 0, 0, 0, 0, 0},
    {IndicatorProtocol::Layout::StatusDigits, 17, "\r", 6, 0x28, 2, 0x30, 0x33},
    {IndicatorProtocol::Layout::StatusDigits, 12, "\r\n", 0, 0x20, 0, 0x30, 0x32},
}};

inline constexpr std::size_t kLongestIndicatorFrame = 17;
static_assert(std::ranges::all_of(IndicatorProtocolTable, [](const IndicatorProtocol& p) {
    return p.size <= kLongestIndicatorFrame && !p.closing.empty();
}));

using IndicatorFrame = std::vector<std::uint8_t>;

// The frame for (protocol, reading), both selector indexes; nothing for an index
// outside the table (a selector without a current item, say).
std::optional<IndicatorFrame> BuildIndicatorFrame(int protocolIndex, int readingIndex);

// The frame for any reading text the protocol can carry (see reading_limits.h); nothing
// for a protocol index outside the table or a reading it cannot carry.
std::optional<IndicatorFrame> BuildIndicatorFrameForReading(int protocolIndex,
                                                            std::string_view reading);

// A reading as an indicator frame carries it.
struct IndicatorReading {
    int protocol = 0;  // 1, 2 or 3
    bool negative = false;
    int decimals = 0;
    std::string text;  // "-123", "1.23", "0.000": sign, no leading zeros, the decimals kept
};

// Reads one whole indicator frame of any of the three protocols back; nothing when the
// bytes are no such frame.
std::optional<IndicatorReading> DecodeIndicatorFrame(std::span<const std::uint8_t> frame);

// The size of the protocol's frame that byte ends, or 0 when no protocol ends in it.
std::size_t IndicatorFrameSizeEndingWith(std::uint8_t byte);

}  // namespace screensetup
