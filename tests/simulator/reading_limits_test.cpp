/*
 * Checks how a typed reading becomes the frame of one of three indicator protocols. A reading has
 * to keep to the form and the length its protocol allows; one that does is built into a frame that
 * the decoder must read back, and one that does not gives a reason and no frame.
 */
#include "simulator/reading_limits.h"

#include <gtest/gtest.h>

#include "simulator/indicator_frames.h"

namespace screensetup {
namespace {

TEST(TypedReading, TheFixedReadingsGiveTheSameFrames) {
    for (int protocol = 0; protocol < kIndicatorProtocolCount; ++protocol) {
        for (int reading = 0; reading < kIndicatorReadingCount; ++reading) {
            const std::string_view text = IndicatorReadingTable[static_cast<std::size_t>(reading)];
            EXPECT_EQ(BuildIndicatorFrameForReading(protocol, text),
                      BuildIndicatorFrame(protocol, reading))
                << protocol << " " << text;
        }
    }
}

TEST(TypedReading, EveryProtocolReadsBackWhatItCarries) {
    // Several values sit exactly on a limit: -123456 and 0.00001 have the 7 characters of index 0,
    // and 999999 and 0.12345 the 6 digits of index 1. A leading plus is accepted but not shown.
    const struct {
        int protocol;
        const char* typed;
        const char* read;  // as the screen shows it
    } cases[] = {
        {0, "-12.5", "-12.5"},     {0, "+3.25", "3.25"},      {0, "-123456", "-123456"},
        {0, "1234567", "1234567"}, {0, "0.00001", "0.00001"}, {1, "-12.5", "-12.5"},
        {1, "999999", "999999"},   {1, "0.12345", "0.12345"}, {2, "7", "7"},
        {2, "-0.5", "-0.5"},       {2, "+42.001", "42.001"},
    };
    for (const auto& c : cases) {
        const auto frame = BuildIndicatorFrameForReading(c.protocol, c.typed);
        ASSERT_TRUE(frame) << c.protocol << " " << c.typed;
        const auto read = DecodeIndicatorFrame(*frame);
        ASSERT_TRUE(read) << c.protocol << " " << c.typed;
        // The builder counts protocols from 0, the decoder from 1.
        EXPECT_EQ(read->protocol, c.protocol + 1);
        EXPECT_EQ(read->text, c.read) << c.protocol << " " << c.typed;
    }
}

TEST(TypedReading, RefusalNamesTheProtocolsLimit) {
    // Index 0 counts characters, so -1234.56 is too long at 8 although it has 6 digits; the other
    // two count digits alone, so -0.000001 has 7. The reasons number protocols from 1, except the
    // last, which repeats the index it was given.
    const struct {
        int protocol;
        const char* typed;
        const char* reason;
    } cases[] = {
        {0, "-1234.56",
         "protocol 1 shows at most 7 characters, sign and point included: "
         "-1234.56 has 8"},
        {0, "12345678",
         "protocol 1 shows at most 7 characters, sign and point included: "
         "12345678 has 8"},
        {1, "1234567", "protocol 2 carries at most 6 digits: 1234567 has 7"},
        {2, "-0.000001", "protocol 3 carries at most 6 digits: -0.000001 has 7"},
        {0, "12a", "not a reading: \"12a\" (a sign, digits and at most one decimal point)"},
        {1, "", "not a reading: \"\" (a sign, digits and at most one decimal point)"},
        {1, "1.", "not a reading: \"1.\" (a sign, digits and at most one decimal point)"},
        {2, ".5", "not a reading: \".5\" (a sign, digits and at most one decimal point)"},
        {2, "1.2.3", "not a reading: \"1.2.3\" (a sign, digits and at most one decimal point)"},
        {3, "1", "no indicator protocol 3 (0-2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndicatorReadingRefusal(c.protocol, c.typed), c.reason);
        EXPECT_FALSE(BuildIndicatorFrameForReading(c.protocol, c.typed));
    }
}

}  // namespace
}  // namespace screensetup
