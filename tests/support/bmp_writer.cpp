/*
 * Assembles BMP images byte by byte in vectors. Header writes the 54 leading bytes from sizes
 * worked out beforehand, and the makers append colour table and pixel data in file order to match
 * those sizes. The RLE maker encodes its stream first, because the header needs the stream's
 * length, while the masked maker writes the header first and patches offset and size once they are
 * known. No state is kept between calls.
 */
#include "tests/support/bmp_writer.h"

namespace screensetup::testing {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// The two sizes are byte counts that only go into the fields: the result is 54 bytes long, and the
// caller must append exactly paletteSize and then pixelSize bytes for the header to be true.
std::vector<std::uint8_t> Header(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                 std::size_t paletteSize, std::size_t pixelSize) {
    std::vector<std::uint8_t> file(kBmpHeaderSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::size_t dataOffset = kBmpHeaderSize + paletteSize;
    // For 3 x 2 pixels at 24 bits the rows take 12 bytes each, so the offset is 54 and the file
    // size 54 + 24 = 78.
    PutLe32(file, 2, static_cast<std::uint32_t>(dataOffset + pixelSize));
    PutLe32(file, kBmpDataOffsetField, static_cast<std::uint32_t>(dataOffset));
    PutLe32(file, 14, kInfoHeaderSize);
    // The casts keep the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and
    // reads back as -2.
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
    // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // 12 bytes.
    return (rowBits + 31) / 32 * 4;
}

// Stores the low byte first whatever the machine's own byte order. The field must already lie
// inside file: at() throws std::out_of_range instead of growing the vector.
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
    // With both sizes 0 the header declares a 54-byte file without pixels, whatever the width and
    // height say.
    return Header(width, height, bits, 0, 0);
}

std::vector<std::uint8_t> MakeBmp24(int width, int height, const PixelFunction& pixel) {
    const std::size_t rowSize = BmpRowSize(width, 24);
    auto file = Header(width, height, 24, 0, rowSize * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Starting from zeros fills the padding too: at width 3 the pixels take 9 bytes and the
        // last 3 stay 0.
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
            // No padding step is needed here, since four bytes per pixel make any row a multiple
            // of 4.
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
        // A palette longer than the table is cut off, because the data offset leaves room for
        // exactly 2^bits entries of 4 bytes.
        const Rgb c = i < palette.size() ? palette[i] : kBlack;
        file.insert(file.end(), {c.blue, c.green, c.red, 0});
    }
    const int perByte = 8 / bits;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel of a byte takes its high bits.
            const int shift = 8 - bits * (x % perByte + 1);
            // With 4 bits, pixel 0 shifts by 4 and pixel 1 by 0, so indexes 3 and 10 give 0x3A. An
            // index must be below 2^bits, or its extra bits would spill into the pixel to its
            // left.
            row[static_cast<std::size_t>(x / perByte)] |=
                static_cast<std::uint8_t>(index(x, y) << shift);
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

// Widens the header of a finished 24-bit file instead of building a new one. infoSize must be at
// least 40, since the 54 classic bytes are copied first and the rows then go to 14 + infoSize.
std::vector<std::uint8_t> MakeBmp24WithInfoHeader(int width, int height, std::uint32_t infoSize,
                                                  const PixelFunction& pixel) {
    const auto classic = MakeBmp24(width, height, pixel);
    const auto rows = classic.begin() + kBmpHeaderSize;
    // The vector starts zeroed, so the header bytes past the first 40 stay 0.
    std::vector<std::uint8_t> file(14 + infoSize + static_cast<std::size_t>(classic.end() - rows));
    std::copy(classic.begin(), rows, file.begin());
    std::copy(rows, classic.end(), file.begin() + 14 + infoSize);
    // These three fields still hold the values of the 40-byte header. For infoSize 108 the offset
    // becomes 122; the image size field stays right because the rows are unchanged.
    PutLe32(file, 14, infoSize);
    PutLe32(file, kBmpDataOffsetField, 14 + infoSize);
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

namespace {

// One row of an RLE stream: jump, runs and literal stretches, then end of line.
void EncodeRleRow(int bits, const std::vector<int>& row, bool jumpLeadingZeros,
                  std::vector<std::uint8_t>& out) {
    const int width = static_cast<int>(row.size());
    int x = 0;
    if (jumpLeadingZeros) {
        while (x < width && row[x] == 0) {
            ++x;
        }
        if (x > 0) {
            // Escape 0, 2 moves the position right by x and down by 0. A row 0 0 0 5 5 in RLE8
            // becomes 0 2 3 0, then the run 2 5.
            out.insert(out.end(), {0, 2, static_cast<std::uint8_t>(x), 0});
        }
    }
    const auto pack = [bits](int first, int second) {
        return static_cast<std::uint8_t>(bits == 8 ? first : (first << 4 | second));
    };
    while (x < width) {
        int run = 1;
        // The run length is one byte, hence the cap: 300 equal pixels become runs of 255 and 45.
        while (x + run < width && run < 255 && row[x + run] == row[x]) {
            ++run;
        }
        if (run >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(run), pack(row[x], row[x])});
            x += run;
            continue;
        }
        // A literal stretch up to the next repeat.
        int count = 1;
        // Stops before a pixel that equals its successor, leaving the pair to become a run; the
        // row's last pixel has no successor and joins. In 1 2 3 4 4 the stretch is 1 2 3.
        while (x + count < width && count < 255 &&
               (x + count + 1 >= width || row[x + count] != row[x + count + 1])) {
            ++count;
        }
        // After a 0 byte, the values 0, 1 and 2 mean end of line, end of bitmap and jump, so a
        // literal needs at least 3 pixels. Shorter ones go out as runs of length 1, one per pass
        // of the loop.
        if (count < 3) {
            out.insert(out.end(), {1, pack(row[x], 0)});
            ++x;
            continue;
        }
        out.insert(out.end(), {0, static_cast<std::uint8_t>(count)});
        std::vector<std::uint8_t> literal;
        // count is in pixels, not bytes: in RLE4 the five pixels 1 2 3 4 5 pack into 0x12 0x34
        // 0x50, with the last low half left 0.
        for (int i = 0; i < count; i += bits == 8 ? 1 : 2) {
            literal.push_back(bits == 8 ? pack(row[x + i], 0)
                                        : pack(row[x + i], i + 1 < count ? row[x + i + 1] : 0));
        }
        // The format aligns literal data to 16 bits; without this byte a decoder would read the
        // next code one byte off.
        if (literal.size() % 2 != 0) {
            literal.push_back(0);
        }
        out.insert(out.end(), literal.begin(), literal.end());
        x += count;
    }
    out.insert(out.end(), {0, 0});
}

// Maps 0 to 255 onto the mask's range, rounding to nearest, and moves it into place. The mask's
// bits must be contiguous. Level 128 with mask 0x03E0 gives shift 5 and top 31, (3968 + 127) / 255
// = 16, so 0x0200.
std::uint32_t Scaled(std::uint8_t level, std::uint32_t mask) {
    // Without this the search below would find no set bit and shift past the width of the mask.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const std::uint32_t top = mask >> shift;
    return ((level * top + 127) / 255) << shift;
}

}  // namespace

std::vector<std::uint8_t> MakeRleBmp(int bits, int width, int height,
                                     const std::vector<Rgb>& palette, const IndexFunction& index,
                                     bool jumpLeadingZeros) {
    const std::size_t entries = std::size_t{1} << bits;
    std::vector<std::uint8_t> stream;
    for (int y = 0; y < height; ++y) {
        std::vector<int> row;
        for (int x = 0; x < width; ++x) {
            row.push_back(index(x, y));
        }
        EncodeRleRow(bits, row, jumpLeadingZeros, stream);
    }
    // End of bitmap, after the end of line that closes the last row.
    stream.insert(stream.end(), {0, 1});
    auto file = Header(width, height, static_cast<std::uint16_t>(bits), entries * 4, stream.size());
    SetBmpCompression(file, bits == 8 ? 1 : 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : kBlack;
        file.insert(file.end(), {c.blue, c.green, c.red, 0});
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

std::vector<std::uint8_t> MakeMaskedBmp(int bits, int width, int height, const BitMasks& masks,
                                        std::uint32_t infoSize, const PixelFunction& pixel,
                                        const AlphaFunction& alpha) {
    const bool given = masks.red != 0 || masks.green != 0 || masks.blue != 0;
    // The fallback has no alpha mask, so Scaled returns 0 for alpha and the top bit stays clear
    // even when an alpha function is passed.
    const BitMasks used = given ? masks : BitMasks{0x7C00, 0x03E0, 0x001F, 0};
    const std::size_t rowSize = BmpRowSize(width, bits);
    // Sizes are passed as 0 because the header's length is not settled yet; the offset and file
    // size are set further down, while the image size field stays 0.
    auto file = Header(width, height, static_cast<std::uint16_t>(bits), 0, 0);
    file.resize(14 + infoSize, 0);
    PutLe32(file, 14, infoSize);
    if (given) {
        SetBmpCompression(file, 3);
        // Makes room for three masks behind the 40-byte header, moving the pixels to offset 66.
        // Longer headers contain the same positions, so the writes below serve both layouts.
        if (infoSize == 40) {
            file.resize(file.size() + 12, 0);
        }
        PutLe32(file, 54, masks.red);
        PutLe32(file, 58, masks.green);
        PutLe32(file, 62, masks.blue);
        // The alpha mask ends at byte 70, which is 14 + 56, so shorter headers have no room for
        // it.
        if (infoSize >= 56) {
            PutLe32(file, 66, masks.alpha);
        }
    }
    // Must come after the resizing and before the first row, while the vector's length is still
    // the offset of the pixels.
    PutLe32(file, kBmpDataOffsetField, static_cast<std::uint32_t>(file.size()));
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            std::uint32_t value =
                Scaled(c.red, used.red) | Scaled(c.green, used.green) | Scaled(c.blue, used.blue);
            if (alpha) {
                value |= Scaled(alpha(x, y), used.alpha);
            }
            for (int i = 0; i < bits / 8; ++i) {
                row[static_cast<std::size_t>(x * bits / 8 + i)] =
                    static_cast<std::uint8_t>(value >> (8 * i));
            }
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// Works on its own copy and leaves the header alone, so a shortened file still declares its full
// size. A size at or past the end changes nothing.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> file, std::size_t size) {
    if (size < file.size()) {
        file.resize(size);
    }
    return file;
}

}  // namespace screensetup::testing
