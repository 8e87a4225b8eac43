/*
 * Checks how long a frame occupies the serial line and how it is cut into pieces with pauses.
 * LineTime turns a byte count and a line format into microseconds; PlanWrites looks up the command
 * code, splits the frame and gives each piece its offset, length, pause and line time. The two
 * totals then add up such a plan.
 */
#include "link/pacing.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

namespace screensetup {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Pacing looks only at the command code and the length.
CommandFrame FrameOf(std::uint8_t code, std::size_t size) {
    CommandFrame frame(size, 0x00);
    // The code sits after the three FF bytes, at index 3. A shorter frame has no such byte, and
    // writing it would run past the end.
    if (size > 3) {
        frame[3] = code;
    }
    return frame;
}

// The time is bytes times bits per character divided by the rate, rounded up to a whole
// microsecond. One byte of ten bits at 9600 baud takes 1041.67, so 1042 is expected. With 8 data
// bits, parity and two stop bits a character has 12 bits, so 100 of them at 1200 baud take one
// second.
TEST(LineTime, CountsEveryBitOfEveryCharacterAndNeverRoundsDown) {
    struct Case {
        std::size_t bytes;
        LineFormat format;
        microseconds expected;
    };
    const Case cases[] = {
        // 8N1: ten bits a character
        {128, {600}, microseconds{2'133'334}},  // 2.1333… s, rounded up
        {8, {600}, microseconds{133'334}},
        {8037, {600}, microseconds{133'950'000}},
        {128, {38400}, microseconds{33'334}},
        {1, {9600}, microseconds{1'042}},
        // parity and stop bits count, whatever the parity
        {100, {1200, 8, Parity::Even, StopBits::Two}, microseconds{1'000'000}},
        {100, {1200, 8, Parity::Space, StopBits::Two}, microseconds{1'000'000}},
        {96, {9600, 7, Parity::Odd, StopBits::One}, microseconds{100'000}},
        // 1 + 5 + 1.5 = 7.5 bits
        {4, {300, 5, Parity::None, StopBits::OneAndHalf}, microseconds{100'000}},
        {0, {600}, microseconds{0}},
        {128, {0}, microseconds{0}},  // no rate: no line time to wait for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes at " << c.format.baudRate);
        EXPECT_EQ(LineTime(c.bytes, c.format), c.expected);
    }
}

TEST(PlanWrites, PiecesPausesAndLineTimesPerCommand) {
    struct Case {
        std::uint8_t code;
        std::size_t size;
        PiecePlan expected;
    };
    const milliseconds none{0};
    const milliseconds text{200};
    // Picture, logo and no-signal frames share this pause. Every piece carries its pause, the last
    // one included.
    const milliseconds picture{500};
    // line times at 600 baud, 8N1
    const microseconds full{2'133'334};  // 128 bytes
    // Borrows LineTime for the expected values, so a row using it tests the split and the pause;
    // the arithmetic itself is pinned by the LineTime test above.
    const auto bytes = [](std::size_t count) { return LineTime(count, {600}); };
    const Case cases[] = {
        {CMD_DISPLAY_MODE, 15, {{0, 15, none, microseconds{250'000}}}},
        {CMD_LINK_SETTINGS, 9, {{0, 9, none, microseconds{150'000}}}},
        {CMD_SET_CLOCK, 13, {{0, 13, none, bytes(13)}}},
        {CMD_LANGUAGE, 8, {{0, 8, milliseconds{500}, bytes(8)}}},
        {CMD_TEXT_MESSAGE, 7, {{0, 7, text, bytes(7)}}},
        {CMD_TEXT_MESSAGE, 129, {{0, 128, text, full}, {128, 1, text, bytes(1)}}},
        {CMD_TEXT_MESSAGE,
         327,
         {{0, 128, text, full}, {128, 128, text, full}, {256, 71, text, bytes(71)}}},
        // never an empty last piece, should a frame ever come out even
        {CMD_TEXT_MESSAGE, 256, {{0, 128, text, full}, {128, 128, text, full}}},
        {CMD_PICTURE_MESSAGE, 7, {{0, 7, picture, bytes(7)}}},
        {CMD_PICTURE_MESSAGE, 136, {{0, 128, picture, full}, {128, 8, picture, bytes(8)}}},
        {CMD_LOGO, 136, {{0, 128, picture, full}, {128, 8, picture, bytes(8)}}},
        {CMD_NO_SIGNAL, 136, {{0, 128, picture, full}, {128, 8, picture, bytes(8)}}},
        {0x99, 40, {{0, 40, none, bytes(40)}}},           // unknown code
        {0x00, 3, {{0, 3, none, microseconds{50'000}}}},  // too short to carry a code
        {0x00, 0, {}},
    };
    for (const Case& c : cases) {
        // The code is widened to int because a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << std::hex << int{c.code} << std::dec << " " << c.size);
        EXPECT_EQ(PlanWrites(FrameOf(c.code, c.size), {600}), c.expected);
    }
}

TEST(PlanWrites, LineTimesFollowTheRateAndTotalsAddUp) {
    const PiecePlan logo = PlanWrites(FrameOf(CMD_LOGO, 136), {38400});
    ASSERT_EQ(logo.size(), 2u);
    EXPECT_EQ(logo[0].lineTime, microseconds{33'334});
    EXPECT_EQ(logo[1].lineTime, microseconds{2'084});
    // Rounding happens per piece: 33334 + 2084 is 35418, while 136 bytes timed in one go would
    // round up to 35417.
    EXPECT_EQ(TotalLineTime(logo), microseconds{35'418});
    EXPECT_EQ(TotalPause(logo), milliseconds{1000});

    const PiecePlan text = PlanWrites(FrameOf(CMD_TEXT_MESSAGE, 327), {600});
    EXPECT_EQ(TotalPause(text), milliseconds{600});
    EXPECT_EQ(TotalLineTime(text), microseconds{2 * 2'133'334 + 1'183'334});
    EXPECT_EQ(TotalPause(PlanWrites(FrameOf(CMD_SET_CLOCK, 13), {600})), milliseconds{0});
    EXPECT_EQ(TotalPause({}), milliseconds{0});
    EXPECT_EQ(TotalLineTime({}), microseconds{0});
}

}  // namespace
}  // namespace screensetup
