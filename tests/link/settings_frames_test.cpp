/*
 * Checks the frames that carry settings: link, language, clock and display mode. Link and language
 * frames are built straight from selection indexes. Clock and display mode start from typed text,
 * so they return an outcome holding either a frame or the reason for refusing. Text is split and
 * read as numbers first, then checked against its range, and put into bytes last; the expected
 * frames include the checksum.
 */
#include "link/settings_frames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>

namespace screensetup {
namespace {

// The checksum byte, summed here independently of the frame builder.
bool ChecksumHolds(const CommandFrame& frame) {
    // An empty frame, such as a refused outcome holds, has no last byte to compare; back() on it
    // would be undefined.
    if (frame.empty()) {
        return false;
    }
    // The unsigned start value makes the sum run in full width; only the comparison cuts it to a
    // byte.
    const unsigned sum = std::accumulate(frame.begin(), frame.end() - 1, 0u);
    return frame.back() == (sum & 0xFFu);
}

// The header and length sum to 0x38D, so indexes 4 and 2 bring the sum to 0x393 and the last byte
// to 0x93.
TEST(LinkSettingsFrame, CarriesBaudAndParityIndexes) {
    struct Case {
        int baud;
        int parity;
        CommandFrame expected;
    };
    const Case cases[] = {
        {0, 0, {0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x00, 0x00, 0x8D}},
        {4, 2, {0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x04, 0x02, 0x93}},
        // no selection: 0x38D + 2 * 0xFF = 0x58B
        {-1, -1, {0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0xFF, 0xFF, 0x8B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << "/" << c.parity);
        EXPECT_EQ(BuildLinkSettingsFrame(c.baud, c.parity), c.expected);
    }
}

TEST(LanguageFrame, CarriesTheLanguageIndex) {
    EXPECT_EQ(BuildLanguageFrame(0),
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x00, 0x90}));
    EXPECT_EQ(BuildLanguageFrame(1),
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x01, 0x91}));
}

// Splitting comes before reading, so a '-' is a separator and cannot make a number negative. In "
// 8 - 5x- +3" the pieces are " 8 ", " 5x" and " +3", which read as 8, 5 and 3.
TEST(SplitClockText, TakesTheFirstThreeNumbersBetweenSeparators) {
    struct Case {
        std::string_view text;
        // Values are already cut to a byte here: 300 becomes 44 and 2014 becomes 222. Text that
        // needs a range check must therefore be checked on the uncut number, as the refusals of
        // the clock frame expect.
        std::array<std::uint8_t, 3> values;
    };
    const Case cases[] = {
        {"14-05-06", {14, 5, 6}},       {"12:30:45", {12, 30, 45}},
        {"14:05-06", {14, 5, 6}},        // both separators count in both texts
        {"14--05-06", {14, 5, 6}},       // a run of separators is one
        {"-:14-05-06", {14, 5, 6}},      // leading separators are skipped, "-" is no sign
        {"14-05-06-99:7", {14, 5, 6}},   // further pieces are ignored
        {" 8 - 5x- +3", {8, 5, 3}},      // each piece is read as a number in a text
        {"300-2014-256", {44, 222, 0}},  // low eight bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ClockFields fields = SplitClockText(c.text);
        EXPECT_TRUE(fields.complete);
        EXPECT_EQ(fields.values, c.values);
    }
}

// A piece without digits makes the clock incomplete instead of counting as 0, although
// LeadingInteger gives 0 for such text. A trailing separator, as in "14-05-", adds no third piece.
TEST(SplitClockText, FewerThanThreeNumbersIsIncomplete) {
    for (std::string_view text :
         {"", "---", "14", "14-05", "14-05-", "14--05:", "14-ab-06", "14- -06", "14-+-06"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SplitClockText(text).complete);
    }
}

// The payload is year, month, day, hour, minute and second as plain binary bytes, so 14 is 0x0E
// and 45 is 0x2D. With the header and the length of 13 the sum is 0x402, which leaves 0x02.
const CommandFrame kClock140506At123045 = {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x0E,
                                           0x05, 0x06, 0x0C, 0x1E, 0x2D, 0x02};

// Either separator works in either text, so three spellings of one clock must give the same frame.
// The leap days show that the two-digit year is taken as 2000 plus the number.
TEST(SetClockFrame, AcceptedClocks) {
    struct Case {
        std::string_view date;
        std::string_view time;
        CommandFrame expected;
    };
    const Case cases[] = {
        {"14-05-06", "12:30:45", kClock140506At123045},
        {"14:05:06", "12-30-45", kClock140506At123045},
        {"14--05-06", "12:30:45", kClock140506At123045},
        {"16-02-29",
         "23:59:59",
         {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x10, 0x02, 0x1D, 0x17, 0x3B, 0x3B, 0x4E}},
        // 2000 is a leap year; FF FF FF 88 00 0D 00 02 1D sums to 0x3B1.
        {"00-02-29",
         "00:00:00",
         {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x00, 0x02, 0x1D, 0x00, 0x00, 0x00, 0xB1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.time);
        const FrameOutcome outcome = BuildSetClockFrame(c.date, c.time);
        EXPECT_TRUE(outcome.built()) << outcome.refusal;
        EXPECT_EQ(outcome.frame, c.expected);
    }
}

// Two wordings tell two checks apart. A number that fits a byte but is too large "exceeds" its
// limit, as 100 does for the year; one that does not fit is reported with the whole range, as 2014
// is. A day that its month lacks names the month, and for 29 February the year as well.
TEST(SetClockFrame, OutOfRangeFieldsAreRefusedWithTheReason) {
    struct Case {
        std::string_view date;
        std::string_view time;
        std::string_view refusal;
    };
    // The row with twenty nines expects the largest long long in its reason, because reading
    // clamps the number before the range check reports it.
    const Case cases[] = {
        {"14-04-31", "12:30:45", "day 31 is not in month 4"},
        {"15-02-29", "12:30:45", "day 29 is not in month 2 of 2015"},
        {"14-05-00", "12:30:45", "day 0 is not in month 5"},
        {"14-12-32", "12:30:45", "day 32 is not in month 12"},
        {"14-00-10", "12:30:45", "month 0 is not 1-12"},
        {"14-13-10", "12:30:45", "month 13 is not 1-12"},
        {"100-01-01", "12:30:45", "year 100 exceeds 99"},
        {"2014-05-06", "12:30:45", "year 2014 is not 0-99"},
        {"14-05-06", "24:00:00", "hour 24 exceeds 23"},
        {"14-05-06", "12:60:00", "minute 60 exceeds 59"},
        {"14-05-06", "12:00:60", "second 60 exceeds 59"},
        {"14-05", "12:30:45", "the date needs three numbers"},
        {"14-ab-06", "12:30:45", "the date needs three numbers"},
        {"14-05-06", "12:30", "the time needs three numbers"},
        // Numbers that do not fit a byte are refused, not taken as their low eight bits
        // (300 would go out as year 44, 256 as year 0).
        {"300-01-01", "12:30:45", "year 300 is not 0-99"},
        {"256-01-01", "12:30:45", "year 256 is not 0-99"},
        {"14-269-06", "12:30:45", "month 269 is not 1-12"},
        {"14-05-257", "12:30:45", "day 257 is not 1-31"},
        {"14-05-06", "280:00:00", "hour 280 is not 0-23"},
        {"14-05-06", "12:316:00", "minute 316 is not 0-59"},
        {"14-05-06", "12:00:99999999999999999999", "second 9223372036854775807 is not 0-59"},
        {"14-05-06", "", "the time needs three numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.time);
        const FrameOutcome outcome = BuildSetClockFrame(c.date, c.time);
        EXPECT_FALSE(outcome.built());
        // A refusal leaves the frame empty, so there are no half-built bytes for a caller to send.
        EXPECT_TRUE(outcome.frame.empty());
        EXPECT_EQ(outcome.refusal, c.refusal);
    }
}

// The default payload is speed 2 sent as 01, delay index 2, unit index 1, spacing 64 sent as 0x80,
// then three clear check boxes and direction index 0. A changed default shows up here as a changed
// byte.
TEST(DisplayModeFrame, StartUpValues) {
    const FrameOutcome outcome = BuildDisplayModeFrame(DisplayModeValues{});
    // The bytes are compared only once a frame exists; otherwise the reason for the refusal is
    // printed.
    ASSERT_TRUE(outcome.built()) << outcome.refusal;
    EXPECT_EQ(outcome.frame, (CommandFrame{0xFF, 0xFF, 0xFF, 0x86, 0x00, 0x0F, 0x01, 0x02, 0x01,
                                           0x80, 0x00, 0x00, 0x00, 0x00, 0x16}));
}

// The byte is twice the number, so 64 goes out as 0x80. Text without a number reads as 0 and is
// accepted.
TEST(DisplayModeFrame, SpacingIsSentDoubledUpTo64) {
    struct Case {
        std::string_view spacing;
        std::uint8_t byte;
    };
    const Case cases[] = {{"0", 0x00}, {"1", 0x02}, {"64", 0x80}, {"abc", 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        DisplayModeValues values;
        values.spacingText = std::string(c.spacing);
        const FrameOutcome outcome = BuildDisplayModeFrame(values);
        ASSERT_TRUE(outcome.built()) << outcome.refusal;
        // Spacing is the fourth payload byte, at index 9 after the six header bytes.
        EXPECT_EQ(outcome.frame[9], c.byte);
        EXPECT_TRUE(ChecksumHolds(outcome.frame));
    }
}

// The limit applies before doubling; without it 128 would double to 256 and go out as 0. As with
// the clock, a number that fits a byte gets the "exceeds" wording and any other gets the range.
TEST(DisplayModeFrame, SpacingAbove64IsRefused) {
    struct Case {
        std::string_view spacing;
        std::string_view refusal;
    };
    const Case cases[] = {{"65", "spacing 65 exceeds 64"},
                          {"255", "spacing 255 exceeds 64"},
                          // 300 would wrap to 44 dots, -1 to 255
                          {"300", "spacing 300 is not 0-64"},
                          {"256", "spacing 256 is not 0-64"},
                          {"-1", "spacing -1 is not 0-64"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        DisplayModeValues values;
        values.spacingText = std::string(c.spacing);
        const FrameOutcome outcome = BuildDisplayModeFrame(values);
        EXPECT_FALSE(outcome.built());
        EXPECT_TRUE(outcome.frame.empty());
        EXPECT_EQ(outcome.refusal, c.refusal);
    }
}

// The subtraction wraps within a byte: "0" and empty text both read as 0 and are sent as 0xFF, not
// refused.
TEST(DisplayModeFrame, ScrollSpeedIsTheNumberMinusOne) {
    struct Case {
        std::string_view speed;
        std::uint8_t byte;
    };
    const Case cases[] = {{"2", 0x01}, {"6", 0x05}, {"1", 0x00},
                          {"0", 0xFF}, {"", 0xFF},  {"255", 0xFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        DisplayModeValues values;
        values.scrollSpeedText = std::string(c.speed);
        const FrameOutcome outcome = BuildDisplayModeFrame(values);
        ASSERT_TRUE(outcome.built()) << outcome.refusal;
        EXPECT_EQ(outcome.frame[6], c.byte);
        EXPECT_TRUE(ChecksumHolds(outcome.frame));
    }
}

// The range is checked on the number as typed, before one is taken off. Cut to a byte first, 257
// would become 1 and go out as 0, the same as speed 1.
TEST(DisplayModeFrame, ScrollSpeedThatDoesNotFitAByteIsRefused) {
    for (const auto& [speed, refusal] : {std::pair{"300", "scroll speed 300 is not 0-255"},
                                         std::pair{"257", "scroll speed 257 is not 0-255"},
                                         std::pair{"-1", "scroll speed -1 is not 0-255"}}) {
        SCOPED_TRACE(speed);
        DisplayModeValues values;
        values.scrollSpeedText = speed;
        const FrameOutcome outcome = BuildDisplayModeFrame(values);
        EXPECT_FALSE(outcome.built());
        EXPECT_EQ(outcome.refusal, refusal);
    }
}

// After the speed at index 6 come the delay at 7, the unit at 8 and the spacing at 9; the three
// check boxes take 10 to 12 and the direction 13. Different values for delay and unit would reveal
// a swap.
TEST(DisplayModeFrame, CheckBoxesAndSelectionsHaveTheirOwnBytes) {
    DisplayModeValues values;
    values.showDate = true;
    FrameOutcome outcome = BuildDisplayModeFrame(values);
    ASSERT_TRUE(outcome.built());
    EXPECT_EQ(outcome.frame[10], 1);
    EXPECT_EQ(outcome.frame[11], 0);
    EXPECT_EQ(outcome.frame[12], 0);

    // Resetting to the defaults clears the date box, so index 10 must return to 0 in the next
    // frame.
    values = {};
    values.showTime = true;
    values.showCalendar = true;
    values.stableDelayIndex = 5;
    values.unitIndex = 2;
    values.directionIndex = 1;
    outcome = BuildDisplayModeFrame(values);
    ASSERT_TRUE(outcome.built());
    // FF FF FF 86 00 0F 01 05 02 80 00 01 01 01 sums to 0x41D.
    EXPECT_EQ(outcome.frame, (CommandFrame{0xFF, 0xFF, 0xFF, 0x86, 0x00, 0x0F, 0x01, 0x05, 0x02,
                                           0x80, 0x00, 0x01, 0x01, 0x01, 0x1D}));
}

// Unlike a number out of range, a missing selection is no reason to refuse: -1 is sent as its low
// eight bits.
TEST(DisplayModeFrame, SelectorsWithoutAnItemGiveFF) {
    DisplayModeValues values;
    values.stableDelayIndex = -1;
    values.unitIndex = -1;
    values.directionIndex = -1;
    const FrameOutcome outcome = BuildDisplayModeFrame(values);
    ASSERT_TRUE(outcome.built());
    EXPECT_EQ(outcome.frame[7], 0xFF);
    EXPECT_EQ(outcome.frame[8], 0xFF);
    EXPECT_EQ(outcome.frame[13], 0xFF);
    // Three 0xFF bytes push the sum further past one byte, so the checksum is checked again here.
    EXPECT_TRUE(ChecksumHolds(outcome.frame));
}

}  // namespace
}  // namespace screensetup
