#include "link/pacing.h"

#include <gtest/gtest.h>

namespace screensetup {
namespace {

using std::chrono::milliseconds;

// Pacing looks only at the command code and the length.
CommandFrame FrameOf(std::uint8_t code, std::size_t size) {
    CommandFrame frame(size, 0x00);
    if (size > 3) {
        frame[3] = code;
    }
    return frame;
}

TEST(PlanWrites, PiecesAndPausesPerCommand) {
    struct Case {
        std::uint8_t code;
        std::size_t size;
        PiecePlan expected;
    };
    const milliseconds none{0};
    const milliseconds text{200};
    const milliseconds picture{500};
    const Case cases[] = {
        {CMD_DISPLAY_MODE, 15, {{0, 15, none}}},
        {CMD_LINK_SETTINGS, 9, {{0, 9, none}}},
        {CMD_SET_CLOCK, 13, {{0, 13, none}}},
        {CMD_LANGUAGE, 8, {{0, 8, milliseconds{500}}}},
        {CMD_TEXT_MESSAGE, 7, {{0, 7, text}}},
        {CMD_TEXT_MESSAGE, 129, {{0, 128, text}, {128, 1, text}}},
        {CMD_TEXT_MESSAGE, 327, {{0, 128, text}, {128, 128, text}, {256, 71, text}}},
        // never an empty last piece, should a frame ever come out even
        {CMD_TEXT_MESSAGE, 256, {{0, 128, text}, {128, 128, text}}},
        {CMD_PICTURE_MESSAGE, 7, {{0, 7, picture}}},
        {CMD_PICTURE_MESSAGE, 136, {{0, 128, picture}, {128, 8, picture}}},
        {CMD_LOGO, 136, {{0, 128, picture}, {128, 8, picture}}},
        {CMD_NO_SIGNAL, 136, {{0, 128, picture}, {128, 8, picture}}},
        {0x99, 40, {{0, 40, none}}},  // unknown code
        {0x00, 3, {{0, 3, none}}},    // too short to carry a code
        {0x00, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.code} << std::dec << " " << c.size);
        EXPECT_EQ(PlanWrites(FrameOf(c.code, c.size)), c.expected);
    }
}

TEST(TotalPause, AddsThePausesOfAPlan) {
    EXPECT_EQ(TotalPause(PlanWrites(FrameOf(CMD_TEXT_MESSAGE, 327))), milliseconds{600});
    EXPECT_EQ(TotalPause(PlanWrites(FrameOf(CMD_LOGO, 136))), milliseconds{1000});
    EXPECT_EQ(TotalPause(PlanWrites(FrameOf(CMD_SET_CLOCK, 13))), milliseconds{0});
    EXPECT_EQ(TotalPause({}), milliseconds{0});
}

}  // namespace
}  // namespace screensetup
