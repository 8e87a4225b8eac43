#include "picture/picture_packing.h"

#include <algorithm>

namespace screensetup {
namespace {

constexpr std::size_t kImageRows = 16;
constexpr std::size_t kImageRowBytes = 8;  // 64 dots

}  // namespace

void TransposeByteBlock(std::uint8_t* out, const std::uint8_t* in) {
    std::fill(out, out + 8, 0);
    for (unsigned i = 0; i < 8; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            if (in[j] & (0x80u >> i)) {
                out[i] |= static_cast<std::uint8_t>(1u << j);
            }
        }
    }
}

void StripToColumns(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t upper[8];
        std::uint8_t lower[8];
        for (std::size_t r = 0; r < 8; ++r) {
            upper[r] = in[r * n + i];
            lower[r] = in[(r + 8) * n + i];
        }
        std::uint8_t upperColumns[8];
        std::uint8_t lowerColumns[8];
        TransposeByteBlock(upperColumns, upper);
        TransposeByteBlock(lowerColumns, lower);
        // Each dot column takes two bytes: rows 0-7, then rows 8-15.
        for (std::size_t c = 0; c < 8; ++c) {
            out[16 * i + 2 * c] = upperColumns[c];
            out[16 * i + 2 * c + 1] = lowerColumns[c];
        }
    }
}

MonoPicture PackPicture(const std::array<std::uint8_t, 128>& image) {
    // Strip j holds byte column j of every row, the last stored row first: an ordinary
    // BMP stores its bottom row first, so this puts the picture's top row at the top.
    std::array<std::uint8_t, 128> strips{};
    std::size_t i = 0;
    for (std::size_t j = 0; j < kImageRowBytes; ++j) {
        for (std::size_t d = kImageRows; d-- > 0;) {
            strips[i++] = image[j + kImageRowBytes * d];
        }
    }
    MonoPicture picture{};
    for (std::size_t m = 0; m < kImageRowBytes; ++m) {
        StripToColumns(picture.data() + 16 * m, strips.data() + 16 * m, 1);
    }
    return picture;
}

}  // namespace screensetup
