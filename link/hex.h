// Hex texts, the one place that formats and reads them:
//   frames as uppercase pairs separated by single spaces ("FF FF FF 8B 00 08 01 91"),
//   numbers as zero-padded digits ("U+00A9", "0020-007E", USB "067b:2303").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screensetup {

enum class HexLetters { Upper, Lower };

std::string FormatHex(std::span<const std::uint8_t> bytes);

// value in at least digits hex digits, zero-padded on the left ("00A9" for 0xA9 and 4);
// a value that needs more digits gets them all.
std::string FormatHexNumber(std::uint32_t value, std::size_t digits,
                            HexLetters letters = HexLetters::Upper);

// The value of one hex digit of either case, or -1 for any other character.
int HexDigitValue(char c);

}  // namespace screensetup
