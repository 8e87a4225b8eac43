/*
 * Checks the conversions between bytes or numbers and hex text. Frames are written in one strict
 * form but read more loosely, in either case and with or without white space between pairs. Single
 * numbers are padded to a least width.
 */
#include "link/hex.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace screensetup {
namespace {

TEST(Hex, FramesAreUppercasePairsSeparatedBySingleSpaces) {
    const std::vector<std::uint8_t> frame = {0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x01, 0x91};
    EXPECT_EQ(FormatHex(frame), "FF FF FF 8B 00 08 01 91");
    EXPECT_EQ(FormatHex({}), "");
    EXPECT_EQ(ParseHex("ff ff ff 8b 00 08 01 91"), frame);
    EXPECT_EQ(ParseHex("FFFFFF8B\n000801 91"), frame);
}

TEST(Hex, RefusesTextThatIsNotWholePairs) {
    // The first two leave half a pair; the others hold a character that is no hex digit.
    for (const char* text : {"F", "FF F", "FG", "0x12", "12-34"}) {
        EXPECT_FALSE(ParseHex(text).has_value()) << text;
    }
}

// The digit count is a minimum: 0x12345 keeps five digits when four are asked for, and zero still
// gives "0" when none are.
TEST(Hex, NumbersArePaddedToTheirDigitsAndNeverCut) {
    struct Case {
        std::uint32_t value;
        std::size_t digits;
        HexLetters letters;
        const char* text;
    } const cases[] = {
        {0x41, 4, HexLetters::Upper, "0041"},     {0xA9, 4, HexLetters::Upper, "00A9"},
        {0xFFFF, 4, HexLetters::Upper, "FFFF"},   {0x8C, 2, HexLetters::Upper, "8C"},
        {0x1F, 4, HexLetters::Lower, "001f"},     {0x067B, 4, HexLetters::Lower, "067b"},
        {0, 4, HexLetters::Upper, "0000"},        {0, 0, HexLetters::Upper, "0"},
        {0x12345, 4, HexLetters::Upper, "12345"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHexNumber(c.value, c.digits, c.letters), c.text) << c.text;
    }
}

TEST(Hex, DigitValuesOfBothCases) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // The marks '/', ':', '@' and '`' sit right beside the digit and letter ranges in ASCII, so
    // they catch a bound that is off by one.
    for (const char c : {'g', 'G', ' ', 'x', '/', ':', '@', '`'}) {
        EXPECT_EQ(HexDigitValue(c), -1) << c;
    }
}

}  // namespace
}  // namespace screensetup
