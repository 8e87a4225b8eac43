// Turns the 128-byte one-bit image of an import (16 rows of 8 bytes, bottom row first)
// into the screen's column order: 64 columns left to right, two bytes each, the first
// holding screen rows 0-7 and the second rows 8-15, the top row in the lowest bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace screensetup {

using MonoPicture = std::array<std::uint8_t, 128>;

// 8 x 8 bit-matrix transpose: bit 1 << j of out[i] is bit 0x80 >> i of in[j].
void TransposeByteBlock(std::uint8_t* out, const std::uint8_t* in);

// in: 16 rows of n bytes; out: 16 * n bytes, two per dot column (rows 0-7, rows 8-15).
void StripToColumns(std::uint8_t* out, const std::uint8_t* in, std::size_t n);

MonoPicture PackPicture(const std::array<std::uint8_t, 128>& image);

}  // namespace screensetup
