// Frames as text: uppercase hex pairs separated by single spaces ("FF FF FF 8B 00 08 01 91").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screensetup {

std::string FormatHex(std::span<const std::uint8_t> bytes);

// Reads hex pairs, blanks between pairs allowed; nothing when the text is not hex.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

}  // namespace screensetup
