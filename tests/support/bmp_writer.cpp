#include "tests/support/bmp_writer.h"

namespace screensetup::testing {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

std::vector<std::uint8_t> Header(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                 std::size_t paletteSize, std::size_t pixelSize) {
    std::vector<std::uint8_t> file(kBmpHeaderSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::size_t dataOffset = kBmpHeaderSize + paletteSize;
    PutLe32(file, 2, static_cast<std::uint32_t>(dataOffset + pixelSize));
    PutLe32(file, kBmpDataOffsetField, static_cast<std::uint32_t>(dataOffset));
    PutLe32(file, 14, kInfoHeaderSize);
    PutLe32(file, kBmpWidthField, static_cast<std::uint32_t>(width));
    PutLe32(file, kBmpHeightField, static_cast<std::uint32_t>(height));
    PutLe16(file, 26, 1);  // planes
    PutLe16(file, kBmpBitsField, bits);
    PutLe32(file, kBmpCompressionField, 0);
    PutLe32(file, 34, static_cast<std::uint32_t>(pixelSize));
    PutLe32(file, 38, kPixelsPerMetre);
    PutLe32(file, 42, kPixelsPerMetre);
    return file;
}

}  // namespace

std::size_t BmpRowSize(int width, int bits) {
    const std::size_t rowBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits);
    return (rowBits + 31) / 32 * 4;
}

void PutLe32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        file.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void PutLe16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value) {
    file.at(offset) = static_cast<std::uint8_t>(value);
    file.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> MakeBmpHeader(std::int32_t width, std::int32_t height,
                                        std::uint16_t bits) {
    return Header(width, height, bits, 0, 0);
}

std::vector<std::uint8_t> MakeBmp24(int width, int height, const PixelFunction& pixel) {
    const std::size_t rowSize = BmpRowSize(width, 24);
    auto file = Header(width, height, 24, 0, rowSize * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

std::vector<std::uint8_t> MakeBmp32(int width, int height, const PixelFunction& pixel,
                                    std::uint8_t fourthByte) {
    const std::size_t rowSize = BmpRowSize(width, 32);
    auto file = Header(width, height, 32, 0, rowSize * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            file.insert(file.end(), {c.blue, c.green, c.red, fourthByte});
        }
    }
    return file;
}

std::vector<std::uint8_t> MakePalettedBmp(int bits, int width, int height,
                                          const std::vector<Rgb>& palette,
                                          const IndexFunction& index) {
    const std::size_t entries = std::size_t{1} << bits;
    const std::size_t rowSize = BmpRowSize(width, bits);
    auto file = Header(width, height, static_cast<std::uint16_t>(bits), entries * 4,
                       rowSize * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < entries; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : kBlack;
        file.insert(file.end(), {c.blue, c.green, c.red, 0});
    }
    const int perByte = 8 / bits;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel of a byte takes its high bits.
            const int shift = 8 - bits * (x % perByte + 1);
            row[static_cast<std::size_t>(x / perByte)] |=
                static_cast<std::uint8_t>(index(x, y) << shift);
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> file, std::size_t size) {
    if (size < file.size()) {
        file.resize(size);
    }
    return file;
}

}  // namespace screensetup::testing
