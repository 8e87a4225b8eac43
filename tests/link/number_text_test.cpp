/*
 * Checks how numbers are read from typed text, how a selection index becomes a byte, and how
 * counts are written for people. Reading skips leading white space, takes one sign and stops at
 * the first character that is no digit; text without a number reads as 0. The same table drives
 * both the full integer and its byte.
 */
#include "link/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <utility>

namespace screensetup {
namespace {

// The byte is the low eight bits of the number as typed, not of the clamped integer:
// 9223372036854775808 clamps to kMax, which ends in 255, yet its byte is 0.
struct NumberCase {
    std::string_view text;
    long long integer;
    std::uint8_t byte;
};

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

// 123456789012345678901234567890 mod 256 = 34567890 mod 256 = 210 (10^8 is a multiple of 256).
const NumberCase kNumberCases[] = {
    {"", 0, 0},
    {"abc", 0, 0},
    {"+", 0, 0},
    {"- 5", 0, 0},  // the sign must touch the digits
    {"0x1F", 0, 0},
    {"42", 42, 42},
    {" \t\n 42", 42, 42},
    {"+7", 7, 7},
    {"12abc", 12, 12},
    {"1 2", 1, 1},
    {"07", 7, 7},
    {"255", 255, 255},
    {"256", 256, 0},
    {"300", 300, 44},
    {"2014", 2014, 222},
    {"-1", -1, 255},
    {"-256", -256, 0},
    {"-257", -257, 255},
    {"9223372036854775807", kMax, 255},
    {"9223372036854775808", kMax, 0},
    {"-9223372036854775808", kMin, 0},
    {"-9223372036854775809", kMin, 255},
    {"123456789012345678901234567890", kMax, 210},
    {"-123456789012345678901234567890", kMin, 46},
};

TEST(NumberText, LeadingIntegerAndItsLowByte) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingInteger(c.text), c.integer);
        EXPECT_EQ(NumberInTextByte(c.text), c.byte);
    }
}

// An index of -1, as for no selection, goes out as 0xFF.
TEST(NumberText, SelectionIndexKeepsItsLowEightBits) {
    EXPECT_EQ(SelectionByte(0), 0x00);
    EXPECT_EQ(SelectionByte(6), 0x06);
    EXPECT_EQ(SelectionByte(-1), 0xFF);
    EXPECT_EQ(SelectionByte(256), 0x00);
    EXPECT_EQ(SelectionByte(257), 0x01);
}

TEST(FormatCount, GroupsThousandsWithCommas) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},        {999, "999"},        {1000, "1,000"},        {1024, "1,024"},
        {8037, "8,037"}, {100000, "100,000"}, {1234567, "1,234,567"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(FormatCount(count), text);
    }
}

}  // namespace
}  // namespace screensetup
