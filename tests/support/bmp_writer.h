// Builds BMP file bytes in memory for tests: ordinary 24-bit files, 32-bit files,
// 1-, 4- and 8-bit files with a colour table, and ways to spoil a header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace screensetup::testing {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline Rgb Grey(std::uint8_t level) {
    return {level, level, level};
}
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// Colour of pixel x of stored row y (row 0 is the first row in the file).
using PixelFunction = std::function<Rgb(int x, int y)>;
// Colour table index of pixel x of stored row y.
using IndexFunction = std::function<int(int x, int y)>;

// Offsets of the header fields the tests change.
inline constexpr std::size_t kBmpDataOffsetField = 10;
inline constexpr std::size_t kBmpWidthField = 18;
inline constexpr std::size_t kBmpHeightField = 22;
inline constexpr std::size_t kBmpBitsField = 28;
inline constexpr std::size_t kBmpCompressionField = 30;
inline constexpr std::size_t kBmpHeaderSize = 54;

// Bytes of one stored row of width pixels at bits per pixel, padded to 4.
std::size_t BmpRowSize(int width, int bits);

// A 24-bit file: 54-byte header, then the rows, blue, green, red per pixel.
std::vector<std::uint8_t> MakeBmp24(int width, int height, const PixelFunction& pixel);

// A 32-bit uncompressed file: blue, green, red and a fourth byte per pixel.
std::vector<std::uint8_t> MakeBmp32(int width, int height, const PixelFunction& pixel,
                                    std::uint8_t fourthByte = 0xFF);

// A 1-, 4- or 8-bit file. The colour table always holds 2^bits entries; entries past
// the given palette are black.
std::vector<std::uint8_t> MakePalettedBmp(int bits, int width, int height,
                                          const std::vector<Rgb>& palette,
                                          const IndexFunction& index);

// Only the 54-byte header of a file, with any width, height and depth.
std::vector<std::uint8_t> MakeBmpHeader(std::int32_t width, std::int32_t height,
                                        std::uint16_t bits);

void PutLe32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);
void PutLe16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value);

// Header edits on an existing file.
inline void SetBmpWidth(std::vector<std::uint8_t>& file, std::int32_t width) {
    PutLe32(file, kBmpWidthField, static_cast<std::uint32_t>(width));
}
inline void SetBmpHeight(std::vector<std::uint8_t>& file, std::int32_t height) {
    PutLe32(file, kBmpHeightField, static_cast<std::uint32_t>(height));
}
inline void SetBmpBits(std::vector<std::uint8_t>& file, std::uint16_t bits) {
    PutLe16(file, kBmpBitsField, bits);
}
inline void SetBmpCompression(std::vector<std::uint8_t>& file, std::uint32_t compression) {
    PutLe32(file, kBmpCompressionField, compression);
}

// A 24-bit file with a longer information header (108: V4, 124: V5), its pixels at the
// data offset right after it, as image editors write them.
std::vector<std::uint8_t> MakeBmp24WithInfoHeader(int width, int height, std::uint32_t infoSize,
                                                  const PixelFunction& pixel);

// An RLE8 (bits 8) or RLE4 (bits 4) file: runs where pixels repeat, literal stretches
// elsewhere, and, with jumpLeadingZeros, a jump over the colour-0 pixels that begin a row.
std::vector<std::uint8_t> MakeRleBmp(int bits, int width, int height,
                                     const std::vector<Rgb>& palette, const IndexFunction& index,
                                     bool jumpLeadingZeros = false);

// Bit-field masks of a 16- or 32-bit file: red, green, blue, alpha (0: none).
struct BitMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};
// Alpha of pixel x of stored row y, 0 (transparent) to 255.
using AlphaFunction = std::function<std::uint8_t(int x, int y)>;

// A 16- or 32-bit file with bit fields (compression 3) and an information header of
// infoSize bytes (40: the masks follow it; 56, 108, 124: inside it). Each channel's value
// is scaled to its mask's width, rounded. Without masks (all 0) a 16-bit 5-5-5 file
// without compression.
std::vector<std::uint8_t> MakeMaskedBmp(int bits, int width, int height, const BitMasks& masks,
                                        std::uint32_t infoSize, const PixelFunction& pixel,
                                        const AlphaFunction& alpha = {});

// The first size bytes of file.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> file, std::size_t size);

}  // namespace screensetup::testing
