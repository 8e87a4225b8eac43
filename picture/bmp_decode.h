// The BMP format: where a file keeps its colour table and pixels, and how its pixels of
// every kind (1-, 4-, 8-bit with a colour table, RLE8, RLE4, 16-bit 5-5-5, bit fields at
// 16 and 32 bits, 24 and 32 bits) become 24-bit rows. Top-down files come out upright,
// in the order a bottom-up file stores its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/picture_fault.h"
#include "picture/picture_threshold.h"

namespace screensetup {

// File header and the classic 40-byte information header.
inline constexpr std::size_t kBmpHeaderSize = 54;

// The most pixels decoded whole (for fitting a large picture): 32 Mi, 96 MiB of rows.
inline constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 25;

enum BmpCompression : std::uint32_t {
    BMP_RGB = 0,
    BMP_RLE8 = 1,
    BMP_RLE4 = 2,
    BMP_BITFIELDS = 3,
    BMP_JPEG = 4,
    BMP_PNG = 5,
    BMP_ALPHABITFIELDS = 6,
};

// What the first 54 bytes say.
struct BmpLayout {
    PictureFault fault;  // set when the header already rules the file out
    int width = 0;
    int height = 0;  // always above 0; topDown says which way the rows run
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = BMP_RGB;
    std::size_t infoSize = 0;        // the information header's own size field
    std::size_t paletteAt = 0;       // offset of the colour table in the file
    std::size_t paletteEntries = 0;  // 4 bytes each
    std::size_t rowsAt = 0;          // offset of the pixel data
    std::size_t sourceRowSize = 0;   // bytes per stored row (uncompressed kinds)
    std::size_t needed = 0;          // bytes the file must have before decoding starts
};

// Reads the layout from header (at least kBmpHeaderSize bytes). A 40-byte information
// header with uncompressed 1-, 4-, 8-, 24- or 32-bit pixels keeps the classic rule: a
// colour table of 2^bits entries right after byte 54, the rows right after it, whatever
// the data offset says. Any other header (V4, V5, or a kind that needs the offset) takes
// the colour table after the information header and the rows at the data offset.
BmpLayout ReadBmpLayout(std::span<const std::uint8_t> header);

// Decodes the pixels of file (the whole file, whose layout is layout) into rows. Refuses
// cut-short and corrupt data and pictures of more than kMaxDecodedPixels; never reads
// outside file.
PictureFault DecodeBmp(const BmpLayout& layout, std::span<const std::uint8_t> file, BgrRows& rows);

}  // namespace screensetup
