// Fitting, laying over white and the header limits: the exact levels, so that any
// compiler's build (Linux and Windows run this same table) gives the same dots.
#include "picture/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/picture_header.h"

namespace screensetup {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Grey rows (blue = green = red) of level(x, y), y counted from the picture's top line.
BgrRows GreyRows(int width, int height, const std::function<int(int, int)>& level) {
    BgrRows rows = WhiteRows(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                rows.bytes[at + c] = static_cast<std::uint8_t>(level(x, y));
            }
        }
    }
    return rows;
}

// The blue level of pixel (x, y) of a 64 x 16 result, y from the top.
int LevelAt(const BgrRows& rows, int x, int y) {
    return rows.bytes[(static_cast<std::size_t>(rows.height - 1 - y) * rows.width + x) * 3];
}

TEST(PictureFitTest, FittedSizeKeepsTheShapeRoundingDown) {
    struct Case {
        int width, height, fittedWidth, fittedHeight;
    };
    const Case cases[] = {
        {64, 16, 64, 16}, {400, 100, 64, 16}, {640, 421, 24, 16},
        {128, 16, 64, 8}, {30, 10, 48, 16},   {32, 8, 64, 16},
        {1, 1000, 1, 16}, {1000, 1, 64, 1},   {200, 49, 64, 15},
    };
    for (const Case& c : cases) {
        const FittedSize size = FittedSizeOf(c.width, c.height);
        EXPECT_EQ(size.width, c.fittedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.fittedHeight) << c.width << " x " << c.height;
    }
}

TEST(PictureFitTest, HalvingAveragesEachBlockRoundingHalvesUp) {
    // 128 x 32 to 64 x 16: each fitted pixel is the mean of a 2 x 2 block.
    const int blocks[][4] = {{0, 0, 0, 1},        {0, 0, 1, 1},     {255, 255, 255, 254},
                             {10, 20, 30, 41},    {10, 20, 30, 42}, {255, 0, 255, 0},
                             {100, 100, 100, 100}};
    const BgrRows rows = GreyRows(128, 32, [&](int x, int y) {
        const int* block = blocks[(x / 2) % 7];
        return block[(y % 2) * 2 + x % 2];
    });
    const BgrRows fitted = FitRows(rows);
    ASSERT_EQ(fitted.width, 64);
    ASSERT_EQ(fitted.height, 16);
    const int want[] = {0, 1, 255, 25, 26, 128, 100};
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 16; ++y) {
            ASSERT_EQ(LevelAt(fitted, x, y), want[x % 7]) << x << ", " << y;
        }
    }
}

TEST(PictureFitTest, APixelPartlyUnderAFittedPixelCountsByTheCoveredPart) {
    // 96 x 24 to 64 x 16, 1.5 pixels to one: fitted pixel 0 covers source pixel 0 whole
    // and half of pixel 1; fitted pixel 1 the other half of pixel 1 and pixel 2 whole.
    const int levels[] = {0, 255, 30};
    const BgrRows fitted = FitRows(GreyRows(96, 24, [&](int x, int) { return levels[x % 3]; }));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(LevelAt(fitted, 0, y), 85);   // (0 + 255 / 2) / 1.5
        EXPECT_EQ(LevelAt(fitted, 1, y), 105);  // (255 / 2 + 30) / 1.5
    }
    // Colour channels are averaged each on its own.
    BgrRows colour = WhiteRows(96, 24);
    for (std::size_t at = 0; at < colour.bytes.size(); at += 3) {
        colour.bytes[at] = 0;
        colour.bytes[at + 1] = static_cast<std::uint8_t>(at / 3 % 96 == 1 ? 255 : 0);
        colour.bytes[at + 2] = 200;
    }
    const BgrRows fittedColour = FitRows(colour);
    const std::size_t top = (15 * 64) * 3;
    EXPECT_EQ(Bytes(fittedColour.bytes.begin() + top, fittedColour.bytes.begin() + top + 6),
              (Bytes{0, 85, 200, 0, 85, 200}));
}

TEST(PictureFitTest, APictureSmallerThanTheScreenIsEnlargedWholePixels) {
    const BgrRows rows = GreyRows(32, 8, [](int x, int y) { return (x * 7 + y * 31) % 256; });
    const BgrRows fitted = FitRows(rows);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(LevelAt(fitted, x, y), (x / 2 * 7 + y / 2 * 31) % 256) << x << ", " << y;
        }
    }
}

TEST(PictureFitTest, ANarrowPictureIsCentredOnWhiteTheRightWayUp) {
    // 64 x 32, its top line black: fitted to 32 x 16 at columns 16-47. The top fitted
    // line averages the black line and the white one below it.
    const BgrRows fitted = FitRows(GreyRows(64, 32, [](int, int y) { return y == 0 ? 0 : 255; }));
    for (int x = 0; x < 64; ++x) {
        const bool inside = x >= 16 && x < 48;
        EXPECT_EQ(LevelAt(fitted, x, 0), inside ? 128 : 255) << x;
        EXPECT_EQ(LevelAt(fitted, x, 1), 255) << x;
    }
    // 128 x 16 black: 64 x 8 in lines 4-11.
    const BgrRows wide = FitRows(GreyRows(128, 16, [](int, int) { return 0; }));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(LevelAt(wide, 10, y), y >= 4 && y < 12 ? 0 : 255) << y;
    }
}

TEST(PictureFitTest, LinesAreLaidOverWhiteByTheirAlpha) {
    // One line of four pixels, red 200 green 100 blue 0, at alpha 255, 128, 0 and 1.
    const Bytes rgba = {200, 100, 0, 255, 200, 100, 0, 128, 200, 100, 0, 0, 200, 100, 0, 1};
    Bytes bgra = rgba;
    for (std::size_t at = 0; at < bgra.size(); at += 4) {
        std::swap(bgra[at], bgra[at + 2]);
    }
    const Bytes want = {0, 100, 200, 127, 177, 227, 255, 255, 255, 254, 254, 255};
    for (const auto& [bytes, order] :
         {std::pair{rgba, ChannelOrder::Rgba}, std::pair{bgra, ChannelOrder::Bgra}}) {
        BgrRows rows = WhiteRows(4, 2);
        // Picture line 0 is the top one, stored last.
        PutLinesOverWhite(rows, 0, {bytes, 16, 1, order});
        EXPECT_EQ(Bytes(rows.bytes.begin() + 12, rows.bytes.end()), want);
        EXPECT_EQ(Bytes(rows.bytes.begin(), rows.bytes.begin() + 12), Bytes(12, 255));
    }
}

TEST(PictureFitTest, ImportFitsThresholdsAndInverts) {
    // A 128 x 32 picture, its left half dark: fitted, the left 32 dots of each line lit.
    const BgrRows rows = GreyRows(128, 32, [](int x, int) { return x < 64 ? 20 : 230; });
    const PictureImport plain = ImportDecodedRows(rows, {100, 3, true, false});
    ASSERT_EQ(plain.result, PICTURE_READ_OK);
    ASSERT_EQ(plain.bytesWritten, 128u);
    for (std::size_t line = 0; line < 16; ++line) {
        EXPECT_EQ(Bytes(plain.image.begin() + line * 8, plain.image.begin() + line * 8 + 8),
                  (Bytes{0, 0, 0, 0, 255, 255, 255, 255}));
    }
    const PictureImport inverted = ImportDecodedRows(rows, {100, 3, true, true});
    EXPECT_EQ(Bytes(inverted.image.begin(), inverted.image.begin() + 8),
              (Bytes{255, 255, 255, 255, 0, 0, 0, 0}));
    // Not fitted, it is too large for the screen.
    EXPECT_EQ(ImportDecodedRows(rows, {100, 3, false, false}).result, PICTURE_TOO_LARGE);
}

Bytes PngHead(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(depth),
                               static_cast<std::uint8_t>(colourType), 0, 0, 0});
    return bytes;
}

Bytes Shortened(Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

TEST(PictureHeaderTest, SizesAreReadFromTheHeaderOfEachKind) {
    // A JPEG: start of image, an APP0 segment, a fill byte, then SOF2 of 65,500 x 300.
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0xC2,
                        0x00, 0x11, 0x08, 0x01, 0x2C, 0xFF, 0xDC, 0x03, 0x01, 0x22, 0x00};
    const Bytes jpegScanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x04, 0x00, 0x00, 0xFF,
                                 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10};
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x90, 0x01, 0x64, 0x00};
    struct Case {
        const char* name;
        Bytes bytes;
        bool read;
        std::int64_t width, height;
        int bits;
    };
    const Case cases[] = {
        {"PNG, 8-bit RGBA", PngHead(640, 421, 8, 6), true, 640, 421, 32},
        {"PNG, 16-bit RGBA", PngHead(8192, 4096, 16, 6), true, 8192, 4096, 64},
        {"PNG, 16-bit RGB", PngHead(10, 20, 16, 2), true, 10, 20, 64},
        {"PNG, 16-bit grey", PngHead(10, 20, 16, 0), true, 10, 20, 32},
        {"PNG, largest width", PngHead(0xFFFFFFFF, 1, 8, 2), true, 0xFFFFFFFF, 1, 32},
        {"PNG, cut short", Shortened(PngHead(1, 1, 8, 2), 4), false, 0, 0, 0},
        {"GIF", gif, true, 400, 100, 32},
        {"JPEG", jpeg, true, 0xFFDC, 300, 32},
        {"JPEG, scan before any frame header", jpegScanFirst, false, 0, 0, 0},
        {"JPEG, cut short", Shortened(jpeg, 5), false, 0, 0, 0},
        {"BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = ReadPictureHeader(c.bytes);
        ASSERT_EQ(header.has_value(), c.read);
        if (header) {
            EXPECT_EQ(header->width, c.width);
            EXPECT_EQ(header->height, c.height);
            EXPECT_EQ(header->decodedBits, c.bits);
        }
    }
}

TEST(PictureHeaderTest, LimitsRefuseBeforeDecoding) {
    struct Case {
        std::int64_t width, height;
        int bits;
        bool mayFit;
        PictureFaultKind kind;  // None: may be decoded
    };
    const Case cases[] = {
        {65500, 65500, 32, true, PictureFaultKind::Unsupported},
        {8192, 4096, 32, true, PictureFaultKind::None},
        {8192, 4096, 64, true, PictureFaultKind::Unsupported},
        {4096, 4096, 64, true, PictureFaultKind::None},
        {8192, 4097, 32, true, PictureFaultKind::Unsupported},
        {65, 16, 32, false, PictureFaultKind::TooLarge},
        {64, 16, 64, false, PictureFaultKind::None},
        {0xFFFFFFFF, 0xFFFFFFFF, 32, false, PictureFaultKind::Unsupported},
    };
    for (const Case& c : cases) {
        const PictureFault fault = DecodeLimitFault(c.width, c.height, c.bits, c.mayFit);
        EXPECT_EQ(fault.kind, c.kind) << c.width << " x " << c.height << " at " << c.bits;
    }
}

}  // namespace
}  // namespace screensetup
