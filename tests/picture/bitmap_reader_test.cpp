/*
 * Checks how the BMP reader turns a picture into one-bit dots, and how it refuses a file it cannot
 * use. Test files are built in memory by the bmp_writer helpers, read through ReadBytes into a
 * prefilled buffer and compared whole with ExpectedImage, so a stray write shows as well as a
 * wrong dot. A black and white pattern settles layout and sizes, and small grey pictures settle
 * the threshold rules. Other BMP kinds are then compared with a 24-bit file of the same pixels,
 * which relies on the earlier 24-bit tests. Reads from disk are compared with reads from memory.
 */
#include "picture/bitmap_reader.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

using testing::Grey;
using testing::kBlack;
using testing::kWhite;
using testing::Rgb;
using Image = std::array<std::uint8_t, kPictureImageSize>;
using LitFunction = std::function<bool(int x, int y)>;
using Bytes = std::vector<std::uint8_t>;

// Fills the output buffer before a read, to see which bytes the reader wrote.
constexpr std::uint8_t kUntouched = 0xA5;

// A refused read must leave exactly this image. The fill is neither all zeros nor all ones, so a
// cleared or fully lit byte stands out.
Image UntouchedImage() {
    Image image;
    image.fill(kUntouched);
    return image;
}

// Keeps the outcome together with the buffer of the same read, so one call lets a test check both.
struct Read {
    BitmapReadOutcome outcome;
    Image image;
};

// Gives each read a fresh prefilled buffer. The defaults suit PatternBmp, whose dots do not depend
// on them; tests of the threshold pass their own values.
Read ReadBytes(const Bytes& file, int contrast = 100, int fineness = 3) {
    Read read{{}, UntouchedImage()};
    read.outcome = ReadBitmapPictureFromBytes(file, read.image, contrast, fineness);
    return read;
}

// The one-bit image a width x height picture should give: rows of 4 * ceil(width / 32)
// bytes, the leftmost pixel of a byte in its high bit, bits past the last pixel 0, and
// the buffer beyond the picture left as it was.
Image ExpectedImage(int width, int height, const LitFunction& lit) {
    // The rows must fit the buffer, because the indexes below are not checked: a 64 x 17 picture
    // would need 136 bytes.
    Image image = UntouchedImage();
    // Width 50 gives (50 + 31) / 32 = 2 groups of four bytes, 8 in all; width 65 gives 3 groups,
    // 12 bytes.
    const int rowSize = 4 * ((width + 31) / 32);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < rowSize; ++i) {
            // Padding is cleared too, and before any dot is set: the OR below would otherwise keep
            // bits of the fill value.
            image[y * rowSize + i] = 0;
        }
        for (int x = 0; x < width; ++x) {
            if (lit(x, y)) {
                // Pixel 10 goes to byte 1 of its row as 0x80 >> 2 = 0x20.
                image[y * rowSize + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return image;
}

// A black and white pattern that tells rows, columns and bit order apart. In a picture of
// only black and white every white pixel comes out lit and every black one dark, for any
// contrast up to 250 and any window: a window holding both has mid-range 127, and a
// uniform window uses the mean, which lies strictly between 0 and 255.
bool PatternWhite(int x, int y) {
    // Row 0 is white at x = 0, 1, 5, 6 and row 1 at x = 3, 4, 8, 9, so a row shifted by one or a
    // byte with its bits reversed gives other dots.
    return (x + 2 * y) % 5 < 2;
}
Rgb PatternPixel(int x, int y) {
    return PatternWhite(x, y) ? kWhite : kBlack;
}

Bytes PatternBmp(int width, int height) {
    return testing::MakeBmp24(width, height, PatternPixel);
}

// The three pure colours add up to white: 77 + 149 + 29 = 255. GreyLevel takes blue first while
// Rgb lists red first, so the unequal weights catch swapped arguments.
TEST(GreyLevelTest, WeighsBlueGreenRed) {
    struct Case {
        Rgb colour;
        int grey;
    };
    const Case cases[] = {
        {kWhite, 255},     {{255, 0, 0}, 77}, {{0, 255, 0}, 149},
        {{0, 0, 255}, 29}, {Grey(128), 128},  {kBlack, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GreyLevel(c.colour.blue, c.colour.green, c.colour.red), c.grey)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
    }
}

TEST(BitmapReaderTest, SixtyFourBySixteenFillsTheWholeImageInFileRowOrder) {
    const Read read = ReadBytes(PatternBmp(64, 16));
    EXPECT_EQ(read.outcome.result, PICTURE_READ_OK);
    EXPECT_EQ(read.outcome.bytesWritten, 128u);
    EXPECT_EQ(read.image, ExpectedImage(64, 16, PatternWhite));
}

// The limit counts padded output bytes, not width or height. 1024 x 1 just fits with 32 groups of
// four bytes, while one more pixel needs a 33rd group, 132 bytes. 50 x 3 writes 24 bytes and must
// leave the other 104 alone.
TEST(BitmapReaderTest, OutputSizeLimitIs128Bytes) {
    struct Case {
        int width;
        int height;
        int result;
        std::size_t bytesWritten;
    };
    const Case cases[] = {
        {64, 17, PICTURE_TOO_LARGE, 0},                                   // 8 x 17 = 136
        {32, 32, PICTURE_READ_OK, 128},                                   // 4 x 32
        {1024, 1, PICTURE_READ_OK, 128}, {65, 10, PICTURE_READ_OK, 120},  // 12 x 10
        {65, 11, PICTURE_TOO_LARGE, 0},                                   // 12 x 11 = 132
        {1025, 1, PICTURE_TOO_LARGE, 0}, {50, 3, PICTURE_READ_OK, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Read read = ReadBytes(PatternBmp(c.width, c.height));
        EXPECT_EQ(read.outcome.result, c.result);
        EXPECT_EQ(read.outcome.bytesWritten, c.bytesWritten);
        const Image expected = c.result == PICTURE_READ_OK
                                   ? ExpectedImage(c.width, c.height, PatternWhite)
                                   : UntouchedImage();
        EXPECT_EQ(read.image, expected);
    }
}

TEST(BitmapReaderTest, HugePictureIsRefusedFromTheHeaderAlone) {
    // Only the header is present: reading any row would fail with 0 instead. Sizes whose
    // byte counts overflow 32 bits are just as large.
    for (const Bytes& header :
         {testing::MakeBmpHeader(20000, 20000, 24), testing::MakeBmpHeader(INT32_MAX, 1, 24),
          testing::MakeBmpHeader(1 << 16, 1 << 16, 1)}) {
        // Arithmetic in 32 bits could make these look small: 2147483647 + 31 overflows when the
        // width is rounded up, and 65536 x 65536 is 2^32, which wraps to 0.
        const Read read = ReadBytes(header);
        EXPECT_EQ(read.outcome.result, PICTURE_TOO_LARGE);
        EXPECT_EQ(read.image, UntouchedImage());
    }
}

// A pixel is lit only when it is strictly above its threshold. With two equal halves, mid-range
// and mean are the same number, for example (77 + 29) / 2 = 53 for red and blue, so no contrast or
// fineness tried here may change the dots.
TEST(BitmapReaderTest, TwoHalvesLightTheBrighterOne) {
    struct Case {
        const char* name;
        Rgb left;
        Rgb right;
        bool leftLit;
        bool rightLit;
    };
    const Case cases[] = {
        // Mean 127: the white half is lit whatever the window sees.
        {"black | white", kBlack, kWhite, false, true},
        // A uniform picture equals its own mean everywhere, so nothing is lit.
        {"uniform white", kWhite, kWhite, false, false},
        {"uniform black", kBlack, kBlack, false, false},
        {"uniform grey 128", Grey(128), Grey(128), false, false},
        {"uniform colour", {10, 200, 30}, {10, 200, 30}, false, false},
        // Red (77) is brighter than blue (29): catches swapped colour bytes.
        {"red | blue", {255, 0, 0}, {0, 0, 255}, true, false},
        {"red | green", {255, 0, 0}, {0, 255, 0}, false, true},
        {"blue | black", {0, 0, 255}, kBlack, true, false},
        // Mean 100.5 is taken as 100, so grey 101 is above it.
        {"grey 100 | 101", Grey(100), Grey(101), false, true},
    };
    for (const auto& c : cases) {
        const Bytes file =
            testing::MakeBmp24(64, 16, [&](int x, int) { return x < 32 ? c.left : c.right; });
        const Image expected =
            ExpectedImage(64, 16, [&](int x, int) { return x < 32 ? c.leftLit : c.rightLit; });
        for (const int contrast : {1, 30, 127, 128, 250}) {
            for (int fineness = 1; fineness <= 5; ++fineness) {
                SCOPED_TRACE(std::string(c.name) + " contrast " + std::to_string(contrast) +
                             " fineness " + std::to_string(fineness));
                const Read read = ReadBytes(file, contrast, fineness);
                ASSERT_EQ(read.outcome.result, PICTURE_READ_OK);
                EXPECT_EQ(read.image, expected);
            }
        }
    }
}

// Left half grey 60 with one pixel of grey 20 at (10, 8), right half white: mean 157.
// A grey pixel whose window holds the dark one spans 40 levels; above the contrast its
// threshold is (60 + 20) / 2 = 40 and it is lit, otherwise it is compared with the mean.
TEST(BitmapReaderTest, WindowReachesBackFartherThanForward) {
    // The mean is (511 * 60 + 20 + 512 * 255) / 1024, rounded down to 157, so a grey pixel
    // compared with the mean stays dark and a lit one proves that its window was used.
    const Bytes file = testing::MakeBmp24(64, 16, [](int x, int y) {
        if (x == 10 && y == 8) {
            return Grey(20);
        }
        return x < 32 ? Grey(60) : kWhite;
    });
    using Points = std::set<std::pair<int, int>>;
    Points fourByFour;  // windows [x - 2, x + 2) x [y - 2, y + 2) that hold (10, 8)
    // x - 2 <= 10 < x + 2 holds for x from 9 to 12, and y - 2 <= 8 < y + 2 for y from 7 to 10.
    for (int x = 9; x <= 12; ++x) {
        for (int y = 7; y <= 10; ++y) {
            // The dark pixel lies in its own window too, but its level 20 is below the threshold
            // 40, so it stays dark.
            if (x != 10 || y != 8) {
                fourByFour.insert({x, y});
            }
        }
    }
    struct Case {
        int contrast;
        int fineness;
        Points litInGreyHalf;
    };
    // With fineness 1 the window is [x - 1, x + 1) both ways, so it holds (10, 8) only for x of 10
    // or 11 and y of 8 or 9. Contrast 39 and 40 stand on either side of the span of 40 and pin the
    // comparison as strictly greater.
    const Case cases[] = {
        {30, 1, {{11, 8}, {10, 9}, {11, 9}}},
        {39, 1, {{11, 8}, {10, 9}, {11, 9}}},
        {40, 1, {}},  // a span equal to the contrast falls back to the mean
        {50, 1, {}},
        {30, 2, fourByFour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("contrast " + std::to_string(c.contrast) + " fineness " +
                     std::to_string(c.fineness));
        const Read read = ReadBytes(file, c.contrast, c.fineness);
        ASSERT_EQ(read.outcome.result, PICTURE_READ_OK);
        // Windows across the seam span 195 levels, but their mid-range (60 + 255) / 2 = 157 still
        // leaves grey dark and white lit, so only the pixels near (10, 8) differ from a plain
        // split.
        EXPECT_EQ(read.image, ExpectedImage(64, 16, [&](int x, int y) {
                      return x >= 32 || c.litInGreyHalf.count({x, y}) > 0;
                  }));
    }
}

TEST(BitmapReaderTest, MidRangeIsRoundedDown) {
    // Black | white with grey 128 at (32, 8): its window also holds black, so its
    // threshold is (255 + 0) / 2 = 127 and it is lit; 127.5 rounded up would leave it dark.
    const Bytes file = testing::MakeBmp24(64, 16, [](int x, int y) {
        if (x == 32 && y == 8) {
            return Grey(128);
        }
        return x < 32 ? kBlack : kWhite;
    });
    // Contrast 30 is below the window's span of 255, so the mid-range decides. The white pixel at
    // (33, 8) sees only 128 and 255, mid-range 191, and is still lit.
    const Read read = ReadBytes(file, 30, 1);
    ASSERT_EQ(read.outcome.result, PICTURE_READ_OK);
    EXPECT_EQ(read.image, ExpectedImage(64, 16, [](int x, int) { return x >= 32; }));
}

TEST(BitmapReaderTest, FiftyPixelRowsArePaddedTo152Bytes) {
    const Bytes file = PatternBmp(50, 16);
    // 50 pixels take 150 bytes, and BMP pads rows to a multiple of four. Checking the helper's
    // file size first matters: a writer and a reader that both forgot the padding would agree with
    // each other.
    ASSERT_EQ(file.size(), 54u + 152u * 16u);
    const Read read = ReadBytes(file);
    EXPECT_EQ(read.outcome.result, PICTURE_READ_OK);
    EXPECT_EQ(read.outcome.bytesWritten, 128u);
    EXPECT_EQ(read.image, ExpectedImage(50, 16, PatternWhite));
}

// The file is 3126 bytes long, so the offsets point into the header, among the pixels and far past
// the end. None may move the start of the pixels under a plain 40-byte info header;
// LongerHeaderTakesThePixelsAtTheDataOffset checks the other rule, for longer headers.
TEST(BitmapReaderTest, PixelDataIsTakenRightAfterTheHeaderWhateverItsOffsetSays) {
    const Bytes file = PatternBmp(64, 16);
    for (const std::uint32_t offset : {0u, 1000u, 0xFFFFFFFFu}) {
        Bytes moved = file;
        testing::PutLe32(moved, testing::kBmpDataOffsetField, offset);
        EXPECT_EQ(ReadBytes(moved).image, ExpectedImage(64, 16, PatternWhite)) << offset;
    }
}

TEST(BitmapReaderTest, UnreadableFilesFailAndLeaveTheImage) {
    const Bytes good = PatternBmp(64, 16);
    // Works on a copy of the good file, so a case differs from a readable picture only by its own
    // edit.
    const auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes file = good;
        edit(file);
        return file;
    };
    const Bytes paletted8 =
        testing::MakePalettedBmp(8, 64, 16, {kBlack, kWhite}, [](int x, int) { return x % 2; });
    const Bytes paletted4 =
        testing::MakePalettedBmp(4, 64, 16, {kBlack, kWhite}, [](int x, int) { return x % 2; });
    const auto compressed = [](Bytes file, std::uint32_t compression) {
        testing::SetBmpCompression(file, compression);
        return file;
    };

    struct Case {
        const char* name;
        Bytes file;
    };
    // An 8-bit colour table holds 256 entries of 4 bytes, so 54 + 1023 stops one byte short of its
    // end. INT32_MIN has no positive counterpart in 32 bits and cannot simply be negated as a
    // top-down height. Compression codes 1 and 3 exist in BMP, but for other bit depths than 24.
    const Case cases[] = {
        {"magic BA", edited([](Bytes& f) { f[1] = 0x41; })},
        {"empty file", {}},
        {"53 bytes", testing::Truncated(good, 53)},
        {"24-bit rows cut short", testing::Truncated(good, good.size() - 1)},
        {"8-bit colour table cut short", testing::Truncated(paletted8, 54 + 1023)},
        {"4-bit rows cut short", testing::Truncated(paletted4, paletted4.size() - 1)},
        {"width 0", edited([](Bytes& f) { testing::SetBmpWidth(f, 0); })},
        {"height 0", edited([](Bytes& f) { testing::SetBmpHeight(f, 0); })},
        {"negative width", edited([](Bytes& f) { testing::SetBmpWidth(f, -64); })},
        {"height INT32_MIN", edited([](Bytes& f) { testing::SetBmpHeight(f, INT32_MIN); })},
        {"0 bits", edited([](Bytes& f) { testing::SetBmpBits(f, 0); })},
        {"2 bits", edited([](Bytes& f) { testing::SetBmpBits(f, 2); })},
        {"JPEG compression", compressed(good, 4)},
        {"24-bit bit fields", compressed(good, 3)},
        {"24-bit with a compression code", compressed(good, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBytes(c.file);
        EXPECT_EQ(read.outcome.result, PICTURE_READ_FAILED);
        EXPECT_EQ(read.outcome.bytesWritten, 0u);
        EXPECT_EQ(read.image, UntouchedImage());
    }
}

// A picture that is not just black and white, so that every grey level counts.
std::vector<Rgb> Palette(std::size_t entries) {
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        // The casts wrap at 256: entry 5 has red 5 * 37 + 90 = 275, stored as 19. As 37 is odd, up
        // to 256 entries all have different reds.
        palette.push_back({static_cast<std::uint8_t>(i * 37 + 90),
                           static_cast<std::uint8_t>(i * 91 + 13),
                           static_cast<std::uint8_t>(i * 53 + 200)});
    }
    return palette;
}

// Counts set bits over the whole buffer, so the count is right only for a picture that fills all
// 128 bytes, as 37 x 16 does with 8 x 16. An untouched byte would add four.
std::size_t LitCount(const Image& image) {
    std::size_t count = 0;
    for (const std::uint8_t byte : image) {
        count += std::bitset<8>(byte).count();
    }
    return count;
}

// Reads the file and a 24-bit file of the same pixels with equal settings and compares the dots.
// Low and high contrast move windows between mid-range and mean, so wrong grey levels have more
// than one chance to show.
void ExpectSameAs24Bit(const Bytes& file, int width, int height,
                       const testing::PixelFunction& pixel) {
    const Bytes reference = testing::MakeBmp24(width, height, pixel);
    for (const int contrast : {20, 100}) {
        for (const int fineness : {1, 3}) {
            SCOPED_TRACE("contrast " + std::to_string(contrast) + " fineness " +
                         std::to_string(fineness));
            const Read expected = ReadBytes(reference, contrast, fineness);
            const Read read = ReadBytes(file, contrast, fineness);
            // Without a good reference the comparison means nothing. A failed ASSERT leaves only
            // this function, so the caller's loop goes on to its next file.
            ASSERT_EQ(expected.outcome.result, PICTURE_READ_OK);
            EXPECT_EQ(read.outcome.result, PICTURE_READ_OK);
            EXPECT_EQ(read.outcome.bytesWritten, expected.outcome.bytesWritten);
            EXPECT_EQ(read.image, expected.image);
        }
    }
}

TEST(BitmapReaderTest, PalettedPicturesReadLikeTheir24BitEquivalent) {
    // 37 pixels leave part of the last byte of a 1- or 4-bit row unused.
    constexpr int kWidth = 37;
    constexpr int kHeight = 16;
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const int entries = 1 << bits;
        const std::vector<Rgb> palette = Palette(static_cast<std::size_t>(entries));
        // One step to the right adds 7 + y, so rows are not just shifted copies: with 16 entries
        // row 0 begins 0, 7, 14, 5 and row 1 begins 3, 11, 3, 11.
        const auto index = [&](int x, int y) { return (x * 7 + y * 3 + x * y) % entries; };
        const Bytes file = testing::MakePalettedBmp(bits, kWidth, kHeight, palette, index);
        const auto pixel = [&](int x, int y) { return palette[index(x, y)]; };
        ExpectSameAs24Bit(file, kWidth, kHeight, pixel);
        // Neither all dark nor all lit, or the comparison would prove little.
        const std::size_t lit = LitCount(ReadBytes(file, 20, 1).image);
        EXPECT_GT(lit, 0u);
        EXPECT_LT(lit, std::size_t{kWidth * kHeight});
    }
}

TEST(BitmapReaderTest, ThirtyTwoBitPicturesIgnoreTheFourthByte) {
    const auto pixel = [](int x, int y) {
        // Red wraps from x = 29 on, where 29 * 9 = 261 becomes 5, which adds sharp edges to the
        // smooth ramps.
        return Rgb{static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 15),
                   static_cast<std::uint8_t>((x + y) * 5)};
    };
    // Taken as alpha, 0x00 would make the pixels transparent and so white, as the alpha file in
    // KindFiles expects. Without an alpha mask the byte must have no effect.
    for (const std::uint8_t fourth : {0x00, 0xFF, 0x5A}) {
        SCOPED_TRACE(int{fourth});
        ExpectSameAs24Bit(testing::MakeBmp32(40, 16, pixel, fourth), 40, 16, pixel);
    }
}

TEST(BitmapReaderTest, WindowReachOutsideOneToFiveStaysInsideThePicture) {
    // An empty window (reach 0 or below) or one covering the whole picture still gives a
    // black and white picture its white pixels.
    const Bytes file = PatternBmp(64, 16);
    // The extremes catch window limits computed before clamping: x + INT_MAX overflows from x = 1
    // on, and INT_MIN cannot be negated.
    for (const int fineness : {INT_MIN, -3, 0, 64, INT_MAX}) {
        // Black and white span 255, so a window holding both uses its mid-range at contrast 0 and
        // 250, while at INT_MAX the mean decides.
        for (const int contrast : {0, 250, INT_MAX}) {
            SCOPED_TRACE("fineness " + std::to_string(fineness) + " contrast " +
                         std::to_string(contrast));
            const Read read = ReadBytes(file, contrast, fineness);
            ASSERT_EQ(read.outcome.result, PICTURE_READ_OK);
            EXPECT_EQ(read.image, ExpectedImage(64, 16, PatternWhite));
        }
        // A negative contrast takes every window's mid-range; it must still read.
        EXPECT_EQ(ReadBytes(file, INT_MIN, fineness).outcome.result, PICTURE_READ_OK);
    }
}

TEST(ReadBitmapPictureTest, ReadsFilesLikeBytesInMemory) {
    testing::TempDir dir;
    Bytes withTail = PatternBmp(64, 16);
    withTail.insert(withTail.end(), 300, 0x33);  // bytes past the last row are ignored
    const Bytes cases[] = {
        PatternBmp(64, 16),
        PatternBmp(50, 16),
        withTail,
        testing::MakePalettedBmp(4, 37, 16, Palette(16), [](int x, int y) { return (x ^ y) & 15; }),
        testing::MakeBmpHeader(20000, 20000, 24),
        PatternBmp(64, 17),
        testing::Truncated(PatternBmp(64, 16), 53),
        testing::Truncated(PatternBmp(64, 16), 54 + 192 * 16 - 1),
        testing::Truncated(
            testing::MakePalettedBmp(8, 8, 8, Palette(256), [](int x, int) { return x; }),
            54 + 1000),
    };
    int n = 0;
    for (const auto& bytes : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        // The trace above reads n before it is raised here, so the case number and the file name
        // agree.
        const auto file = dir.Write("picture" + std::to_string(n++) + ".bmp", bytes);
        const Read expected = ReadBytes(bytes, 60, 2);
        Image image = UntouchedImage();
        // No read can report 999 bytes, so the check below shows that the count is set on a
        // refusal as well, to 0.
        std::size_t written = 999;
        EXPECT_EQ(ReadBitmapPicture(file, image.data(), 60, 2, &written), expected.outcome.result);
        EXPECT_EQ(written, expected.outcome.bytesWritten);
        EXPECT_EQ(image, expected.image);
    }
}

TEST(ReadBitmapPictureTest, MissingFileFails) {
    testing::TempDir dir;
    Image image = UntouchedImage();
    EXPECT_EQ(ReadBitmapPicture(dir / "absent.bmp", image.data(), 100, 3), PICTURE_READ_FAILED);
    // A folder exists but holds no bytes to read; it must fail just as a missing file does.
    EXPECT_EQ(ReadBitmapPicture(dir.path(), image.data(), 100, 3), PICTURE_READ_FAILED);
    EXPECT_EQ(image, UntouchedImage());
}

// ---- every BMP kind --------------------------------------------------------------------

// Colours every kind stores exactly (each channel 0 or 255), with six grey levels apart.
const std::vector<Rgb> kKindColours = {kBlack,      kWhite,        {255, 0, 0},
                                       {0, 0, 255}, {255, 0, 255}, {255, 255, 0}};

// Row 0 is made of runs, 0, 0, 0, 1, 1, 1, while row 1 begins 0, 1, 2, 1, 2, 3, so run-length
// files meet both repeated and changing pixels. Index 1 is white, which KindFiles relies on for
// its transparent pixels.
int KindIndex(int x, int y) {
    return (x / 3 + y / 2 + (x * y) % 3) % static_cast<int>(kKindColours.size());
}
Rgb KindPixel(int x, int y) {
    return kKindColours[static_cast<std::size_t>(KindIndex(x, y))];
}

// The same picture stored top-down: its rows reversed and its height negative.
Bytes TopDown(const std::function<Bytes(const testing::PixelFunction&)>& make, int height) {
    // With height 16 the first stored row is drawn from row 15. The negative height makes the
    // reader turn the rows round, which restores KindPixel's own order.
    Bytes file = make([height](int x, int y) { return KindPixel(x, height - 1 - y); });
    testing::SetBmpHeight(file, -height);
    return file;
}

// The name is more than a label: CutShortAndCorruptFilesOfEveryKindAreRefused cuts more bytes off
// a file whose name starts with RLE. It is a bare pointer, so it must outlive the case, as a
// string literal does.
struct KindCase {
    const char* name;
    Bytes file;
};

// One small file of each kind, all of the same width x height pixels.
std::vector<KindCase> KindFiles(int width, int height) {
    using testing::BitMasks;
    // Empty masks make the plain 16-bit kind, which is read as 5-5-5.
    const auto masked = [width, height](int bits, BitMasks masks, std::uint32_t infoSize) {
        return testing::MakeMaskedBmp(bits, width, height, masks, infoSize, KindPixel);
    };
    const auto transparentWhite = [](int x, int y) -> std::uint8_t {
        return KindIndex(x, y) == 1 ? 0 : 255;  // white pixels stored transparent
    };
    // White pixels are stored as black with alpha 0. A reader that ignored alpha would show them
    // black, so only one that lays the picture on white matches the reference.
    Bytes alpha = testing::MakeMaskedBmp(
        32, width, height, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124,
        [](int x, int y) {
            return KindIndex(x, y) == 1 ? Rgb{0, 0, 0} : KindPixel(x, y);
        },
        transparentWhite);
    return {
        {"V4 header, 24-bit", testing::MakeBmp24WithInfoHeader(width, height, 108, KindPixel)},
        {"V5 header, 24-bit", testing::MakeBmp24WithInfoHeader(width, height, 124, KindPixel)},
        {"RLE8", testing::MakeRleBmp(8, width, height, kKindColours, KindIndex)},
        {"RLE8 with jumps",
         testing::MakeRleBmp(8, width, height, kKindColours, KindIndex, /*jumpLeadingZeros=*/true)},
        {"RLE4", testing::MakeRleBmp(4, width, height, kKindColours, KindIndex)},
        {"RLE4 with jumps",
         testing::MakeRleBmp(4, width, height, kKindColours, KindIndex, /*jumpLeadingZeros=*/true)},
        {"16-bit 5-5-5", masked(16, {}, 40)},
        {"16-bit bit fields 5-6-5", masked(16, {0xF800, 0x07E0, 0x001F}, 40)},
        {"16-bit bit fields in a V5 header", masked(16, {0x7C00, 0x03E0, 0x001F}, 124)},
        {"32-bit bit fields", masked(32, {0xFF0000, 0xFF00, 0xFF}, 40)},
        {"32-bit bit fields, blue high", masked(32, {0xFF, 0xFF00, 0xFF0000}, 108)},
        {"32-bit with alpha, transparent as white", alpha},
        {"top-down 24-bit",
         TopDown([&](const auto& p) { return testing::MakeBmp24(width, height, p); }, height)},
        {"top-down V5 24-bit",
         TopDown(
             [&](const auto& p) { return testing::MakeBmp24WithInfoHeader(width, height, 124, p); },
             height)},
        {"top-down 16-bit 5-6-5",
         TopDown(
             [&](const auto& p) {
                 return testing::MakeMaskedBmp(16, width, height, {0xF800, 0x07E0, 0x001F}, 40, p);
             },
             height)},
        {"top-down 8-bit", TopDown(
                               [&](const auto&) {
                                   // This file is built from palette indexes, so the pixel
                                   // function handed over by TopDown goes unused and the rows are
                                   // reversed in the index function instead.
                                   return testing::MakePalettedBmp(
                                       8, width, height, kKindColours, [height](int x, int y) {
                                           return KindIndex(x, height - 1 - y);
                                       });
                               },
                               height)},
    };
}

TEST(BitmapReaderTest, EveryKindReadsLikeThePlain24BitFileOfTheSamePixels) {
    // 37 x 11 leaves odd pixels in RLE4 bytes and padding in every row.
    for (const auto& [width, height] : {std::pair{64, 16}, std::pair{37, 11}}) {
        for (const KindCase& c : KindFiles(width, height)) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width) + " x " +
                         std::to_string(height));
            ExpectSameAs24Bit(c.file, width, height, KindPixel);
        }
    }
    // Only the 64 x 16 picture is counted, because 37 x 11 writes 88 bytes and LitCount would add
    // the 40 untouched ones.
    const std::size_t lit = LitCount(ReadBytes(testing::MakeBmp24(64, 16, KindPixel), 20, 1).image);
    EXPECT_GT(lit, 0u);
    EXPECT_LT(lit, std::size_t{64 * 16});
}

TEST(BitmapReaderTest, LongerHeaderTakesThePixelsAtTheDataOffset) {
    // A V5 file with 16 bytes between the header and its pixels: only the offset finds them.
    Bytes file = testing::MakeBmp24WithInfoHeader(64, 16, 124, PatternPixel);
    // The pixels start at 14 + 124 = 138. A reader that began there would take the zeros as five
    // pixels and one colour byte, shifting all that follows.
    file.insert(file.begin() + 138, 16, 0x00);
    testing::PutLe32(file, testing::kBmpDataOffsetField, 138 + 16);
    const Read read = ReadBytes(file);
    ASSERT_EQ(read.outcome.result, PICTURE_READ_OK);
    EXPECT_EQ(read.image, ExpectedImage(64, 16, PatternWhite));
}

TEST(BitmapReaderTest, CutShortAndCorruptFilesOfEveryKindAreRefused) {
    std::vector<KindCase> cases;
    for (KindCase& kind : KindFiles(64, 16)) {
        // Mid-header, one byte before the end of the pixels (RLE: before its end marks).
        const std::size_t keep =
            kind.file.size() - (std::string(kind.name).starts_with("RLE") ? 3 : 1);
        // 60 bytes end inside a longer header, the masks or the colour table where the kind has
        // them, and otherwise among the first pixels.
        cases.push_back({kind.name, testing::Truncated(kind.file, 60)});
        cases.push_back({kind.name, testing::Truncated(kind.file, keep)});
    }
    const Bytes rle8 = testing::MakeRleBmp(8, 64, 16, kKindColours, KindIndex);
    // Overwrites bytes in a copy and keeps its length; the offset and the bytes must lie inside
    // the file.
    const auto at = [](Bytes file, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
        return file;
    };
    // The run-length codes begin after the headers and 256 palette entries. There {65, 1} asks for
    // 65 pixels in a row of 64, {0, 66} announces 66 literal pixels, and {0, 2, 0, 17} jumps 17
    // rows in a picture of 16.
    const std::size_t stream = 54 + 256 * 4;
    const Bytes masked =
        testing::MakeMaskedBmp(16, 64, 16, {0xF800, 0x07E0, 0x001F}, 40, KindPixel);
    Bytes v5 = testing::MakeBmp24WithInfoHeader(64, 16, 124, KindPixel);
    // Offset 100 falls before byte 138, where the V5 header ends.
    testing::PutLe32(v5, testing::kBmpDataOffsetField, 100);
    Bytes topDownRle = rle8;
    // BMP does not allow run-length coding in a top-down picture, so the sign of the height alone
    // must refuse a stream that is otherwise good.
    testing::SetBmpHeight(topDownRle, -16);
    cases.push_back({"RLE8 run past the row end", at(rle8, stream, {65, 1})});
    cases.push_back({"RLE8 literal past the row end", at(rle8, stream, {0, 66})});
    cases.push_back({"RLE8 jump out of the picture", at(rle8, stream, {0, 2, 0, 17})});
    cases.push_back({"RLE8 without end marks", testing::Truncated(rle8, rle8.size() - 4)});
    // Stored low byte first, the mask is 0xF00F: bits 0 to 3 and 12 to 15 with a gap between,
    // which is no single channel.
    cases.push_back({"non-contiguous mask", at(masked, 54, {0x0F, 0xF0, 0, 0})});
    cases.push_back({"pixels inside the header", v5});
    cases.push_back({"top-down RLE", topDownRle});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (" at " + std::to_string(c.file.size())));
        const Read read = ReadBytes(c.file);
        EXPECT_EQ(read.outcome.result, PICTURE_READ_FAILED);
        EXPECT_NE(read.outcome.fault.kind, PictureFaultKind::None);
        EXPECT_EQ(read.image, UntouchedImage());
    }
}

TEST(BitmapReaderTest, RefusalsSayWhy) {
    const Bytes good = PatternBmp(64, 16);
    Bytes jpeg = good;
    testing::SetBmpCompression(jpeg, 4);
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    // The GIF bytes are also shorter than a header, yet the wrong signature must be the reason
    // given. The full size in the second case is 54 + 16 * 192 = 3126.
    const Case cases[] = {
        {"not a BMP", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "not a picture file"},
        {"cut short", testing::Truncated(good, 3000), "cut short at byte 3000 of 3126"},
        {"header cut short", testing::Truncated(good, 20), "cut short at byte 20 of 54"},
        {"too large", PatternBmp(128, 32), "128 × 32 is larger than 64 × 16"},
        {"JPEG inside", jpeg, "unsupported kind: BMP with JPEG compression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribePictureFault(ReadBytes(c.file).outcome.fault), c.reason);
    }
    testing::TempDir dir;
    std::array<std::uint8_t, kPictureImageSize> image{};
    // ReadBitmapPicture returns just a result code, so the reason is checked through
    // ReadBitmapPictureFile, whose outcome carries the fault.
    EXPECT_EQ(DescribePictureFault(ReadBitmapPictureFile(dir / "absent.bmp", image, 100, 3).fault),
              "file missing or unreadable (no such file)");
}

}  // namespace
}  // namespace screensetup
