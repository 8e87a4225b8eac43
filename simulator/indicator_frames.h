// The weighing-indicator output the weight simulator streams: one of five fixed
// readings in one of three indicator protocols (8, 17 or 12 bytes, no command frame).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace screensetup {

inline constexpr int kIndicatorProtocolCount = 3;
inline constexpr int kIndicatorReadingCount = 5;

// The readings, in the order of the reading selector.
inline constexpr std::array<std::string_view, kIndicatorReadingCount> IndicatorReadingTable = {
    "0.000", "123", "+1.23", "-123", "100000"};

using IndicatorFrame = std::vector<std::uint8_t>;

// The frame for (protocol, reading), both selector indexes; nothing for an index
// outside the table (a selector without a current item, say).
std::optional<IndicatorFrame> BuildIndicatorFrame(int protocolIndex, int readingIndex);

}  // namespace screensetup
