/*
 * Pins the byte layout of a command frame: three FF bytes, the command code, a two-byte length,
 * the payload and a checksum. The length counts the whole frame, so it is the payload size plus
 * seven. The checksum is the low byte of the sum of everything before it.
 */
#include "link/command_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace screensetup {
namespace {

TEST(CommandFrame, LinkSettingsExampleSumsTo38F) {
    const std::vector<std::uint8_t> head = {0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00};
    // 3 * 0xFF is 0x2FD; adding 0x87, 0x09 and 0x02 gives 0x38F.
    EXPECT_EQ(FrameChecksum(head.data(), head.size()), 0x38Fu);

    const std::vector<std::uint8_t> payload = {0x02, 0x00};
    EXPECT_EQ(BuildCommandFrame(CMD_LINK_SETTINGS, payload),
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F}));
}

TEST(CommandFrame, SumThatIsAMultipleOf256EndsInZero) {
    // FF FF FF 87 00 08 sums to 0x38C; 0x74 brings it to 0x400.
    const std::vector<std::uint8_t> payload = {0x74};
    EXPECT_EQ(BuildCommandFrame(CMD_LINK_SETTINGS, payload),
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x08, 0x74, 0x00}));
}

TEST(CommandFrame, EmptyPayloadGivesSevenBytes) {
    EXPECT_EQ(BuildCommandFrame(CMD_TEXT_MESSAGE, {}),
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x07, 0x85}));
}

TEST(CommandFrame, LengthAbove255IsWrittenHighByteFirst) {
    // 320 zero bytes: 327 = 0x0147; FF FF FF 81 01 47 sums to 0x3C6.
    const std::vector<std::uint8_t> payload(320, 0x00);
    const CommandFrame frame = BuildCommandFrame(CMD_TEXT_MESSAGE, payload);
    // Stops the test on a wrong size, before the fixed indexes below could read past the end.
    ASSERT_EQ(frame.size(), 327u);
    EXPECT_EQ(frame[4], 0x01);
    EXPECT_EQ(frame[5], 0x47);
    EXPECT_EQ(frame.back(), 0xC6);
}

}  // namespace
}  // namespace screensetup
