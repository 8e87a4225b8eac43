#include "picture/picture_packing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace screensetup {
namespace {

using Block = std::array<std::uint8_t, 8>;
using Image = std::array<std::uint8_t, 128>;

Image ImageWithByte(std::size_t index, std::uint8_t value) {
    Image image{};
    image[index] = value;
    return image;
}

MonoPicture PictureWithByte(std::size_t index, std::uint8_t value) {
    MonoPicture picture{};
    picture[index] = value;
    return picture;
}

TEST(TransposeByteBlockTest, RowsBecomeColumns) {
    struct Case {
        Block in;
        Block out;
    };
    const Case cases[] = {
        {{0x80, 0, 0, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0, 0, 0}},
        {{0x01, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0x01}},
        {{0, 0, 0, 0, 0, 0, 0, 0x80}, {0x80, 0, 0, 0, 0, 0, 0, 0}},
        {{0xFF, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        // Bit 0x80 >> i of row j is bit 1 << j of column i: row 2, dot 5 -> column 5, bit 2.
        {{0, 0, 0x04, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0x04, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Block out;
        out.fill(0xAA);  // the output is cleared before bits are set
        TransposeByteBlock(out.data(), c.in.data());
        EXPECT_EQ(out, c.out);
    }
}

TEST(StripToColumnsTest, EachByteColumnBecomesEightDotColumns) {
    // Two bytes per row: byte column 1 holds dots 8-15 and lands in out[16..31].
    struct Case {
        std::size_t inIndex;  // row r, byte column i at r * 2 + i
        std::uint8_t inBit;
        std::size_t outIndex;
        std::uint8_t outBit;
    };
    const Case cases[] = {
        {0 * 2 + 0, 0x80, 0, 0x01},                // row 0, dot 0
        {0 * 2 + 1, 0x80, 16, 0x01},               // row 0, dot 8
        {9 * 2 + 0, 0x01, 2 * 7 + 1, 0x02},        // row 9, dot 7: lower byte, bit 1
        {15 * 2 + 1, 0x01, 16 + 2 * 7 + 1, 0x80},  // row 15, dot 15
        {7 * 2 + 1, 0x10, 16 + 2 * 3, 0x80},       // row 7, dot 11: upper byte, bit 7
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 32> in{};
        in[c.inIndex] = c.inBit;
        std::array<std::uint8_t, 32> expected{};
        expected[c.outIndex] = c.outBit;
        std::array<std::uint8_t, 32> out;
        out.fill(0xAA);
        StripToColumns(out.data(), in.data(), 2);
        EXPECT_EQ(out, expected) << "input byte " << c.inIndex;
    }
}

TEST(PackPictureTest, SingleDotsLandInTheirColumnByte) {
    struct Case {
        std::size_t inIndex;
        std::uint8_t inBit;
        std::size_t outIndex;
        std::uint8_t outBit;
    };
    const Case cases[] = {
        {0, 0x80, 1, 0x80},      // dot 0, stored row 0: bottom-left
        {0, 0x01, 15, 0x80},     // dot 7, row 0
        {7, 0x01, 127, 0x80},    // dot 63, row 0: bottom-right
        {56, 0x80, 1, 0x01},     // dot 0, row 7: screen row 8
        {64, 0x80, 0, 0x80},     // dot 0, row 8: screen row 7
        {120, 0x80, 0, 0x01},    // dot 0, row 15: top-left
        {127, 0x01, 126, 0x01},  // dot 63, row 15: top-right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackPicture(ImageWithByte(c.inIndex, c.inBit)),
                  PictureWithByte(c.outIndex, c.outBit))
            << "input byte " << c.inIndex << " bit " << int{c.inBit};
    }
}

TEST(PackPictureTest, BlankAndFullImagesStaySo) {
    Image blank{};
    Image full;
    full.fill(0xFF);
    EXPECT_EQ(PackPicture(blank), MonoPicture{});
    EXPECT_EQ(PackPicture(full), full);
}

TEST(PackPictureTest, AFullStoredRowBecomesOneBitOfEveryColumn) {
    for (int s = 0; s < 16; ++s) {
        Image image{};
        for (int i = 0; i < 8; ++i) {
            image[8 * s + i] = 0xFF;
        }
        // Rows 0-7 are the screen's lower half (odd bytes), rows 8-15 the upper half.
        MonoPicture expected{};
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << ((15 - s) % 8));
        for (int x = 0; x < 64; ++x) {
            expected[2 * x + (s <= 7 ? 1 : 0)] = bit;
        }
        EXPECT_EQ(PackPicture(image), expected) << "stored row " << s;
    }
}

TEST(PackPictureTest, EveryDotFollowsTheColumnRule) {
    // Dot x of stored row s goes to byte 2x + (1 if s <= 7), bit 1 << ((15 - s) mod 8).
    for (int s = 0; s < 16; ++s) {
        for (int x = 0; x < 64; ++x) {
            const MonoPicture packed = PackPicture(
                ImageWithByte(8 * s + x / 8, static_cast<std::uint8_t>(0x80 >> (x % 8))));
            const MonoPicture expected = PictureWithByte(
                2 * x + (s <= 7 ? 1 : 0), static_cast<std::uint8_t>(1 << ((15 - s) % 8)));
            ASSERT_EQ(packed, expected) << "dot " << x << " of stored row " << s;
        }
    }
}

}  // namespace
}  // namespace screensetup
