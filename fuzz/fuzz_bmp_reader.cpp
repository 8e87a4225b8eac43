// The BMP reader on any bytes, with the contrast and fineness taken from the input too
// (including values outside what the import allows: the reader must stay in bounds).
// Every kind is reached: the classic 40-byte files, V4/V5 headers, RLE8, RLE4, bit fields,
// 16-bit and top-down files; a small picture is also decoded whole, as fitting does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/bitmap_reader.h"
#include "picture/bmp_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int contrast = data[0];      // 0-255
    const int fineness = data[1] % 8;  // 0-7
    const std::span file(data + 2, size - 2);
    std::array<std::uint8_t, screensetup::kPictureImageSize> out{};
    out.fill(0xA5);
    const auto outcome =
        screensetup::ReadBitmapPictureFromBytes(file, std::span(out), contrast, fineness);
    if (outcome.result == screensetup::PICTURE_READ_OK) {
        if (outcome.bytesWritten == 0 || outcome.bytesWritten > out.size() || outcome.fault) {
            std::abort();
        }
    } else if (outcome.bytesWritten != 0 || !outcome.fault) {
        std::abort();
    }
    // Whole decoding, kept to pictures small enough to stay quick.
    if (file.size() >= screensetup::kBmpHeaderSize) {
        const auto layout = screensetup::ReadBmpLayout(file.first(screensetup::kBmpHeaderSize));
        if (!layout.fault && std::int64_t{layout.width} * layout.height <= 1 << 16) {
            screensetup::BgrRows rows;
            if (!screensetup::DecodeBitmapBytes(file, rows) &&
                rows.bytes.size() != std::size_t(rows.width) * rows.height * 3) {
                std::abort();
            }
        }
    }
    return 0;
}
