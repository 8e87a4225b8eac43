/*
 * Checks how received frames build up a screen profile. Each frame passes through a decoder, and
 * the resulting event goes to Take, which reports whether the profile changed. Both tests start
 * from the startup profile and finish by comparing the whole profile, so a stray change to another
 * field fails too.
 */
#include "tools/virtual-screen/state_profile.h"

#include <gtest/gtest.h>

#include "link/settings_frames.h"
#include "panel/panel_profile.h"
#include "picture/picture_slots.h"

namespace screensetup::virtual_screen {
namespace {

// A count other than one is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; an empty result then yields a default event instead of reading front() of
// nothing.
DecodedEvent Received(const CommandFrame& frame) {
    FrameDecoder decoder;
    std::vector<DecodedEvent> events = decoder.Feed(frame);
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? DecodedEvent{} : events.front();
}

TEST(ReceivedProfile, TakesWhatTheFramesSay) {
    ReceivedProfile state;
    EXPECT_EQ(state.profile(), StartupProfile());

    MonoPicture picture;
    picture.fill(0xFF);
    picture[10] = 0x00;  // column 5, rows 0-7 lit
    EXPECT_TRUE(state.Take(Received(BuildLinkSettingsFrame(3, 1))));
    EXPECT_TRUE(state.Take(Received(BuildSetClockFrame("26-02-03", "04:05:06").frame)));
    EXPECT_TRUE(state.Take(Received(BuildLanguageFrame(0))));
    EXPECT_TRUE(state.Take(Received(BuildLogoFrame(LOGO_PICTURE, PictureSlot{picture, true}))));
    EXPECT_TRUE(state.Take(Received(BuildCommandFrame(CMD_TEXT_MESSAGE, {{0x01, 0x80}}))));
    // The same values again change nothing.
    EXPECT_FALSE(state.Take(Received(BuildLanguageFrame(0))));

    ScreenProfile expected;
    expected.screenBaudIndex = 3;
    expected.screenParityIndex = 1;
    expected.clockRule = ClockRule::Fixed;
    expected.date = "26-02-03";
    expected.time = "04:05:06";
    expected.languageIndex = 0;
    expected.logo.mode = LOGO_PICTURE;
    expected.logo.picture = picture;
    expected.messageColumns = std::vector<std::uint8_t>{0x01, 0x80};
    EXPECT_EQ(state.profile(), expected);
}

TEST(ReceivedProfile, LeavesAPartAsItWasForWhatAProfileCannotHold) {
    ReceivedProfile state;
    CommandFrame badChecksum = BuildLanguageFrame(0);
    // Language 0 is accepted in the test above, so only the flipped checksum bit can explain the
    // refusal here.
    badChecksum.back() ^= 0x01;
    const CommandFrame cases[] = {
        badChecksum,
        BuildLinkSettingsFrame(7, 0),  // 38,400 baud: not an item of the panel's selector
        BuildLanguageFrame(2),
        BuildLogoFrame(3, PictureSlot{}),
        BuildNoSignalFrame(4, PictureSlot{}),
    };
    // One state takes all the cases in turn, so the final comparison covers every refusal.
    for (const CommandFrame& frame : cases) {
        EXPECT_FALSE(state.Take(Received(frame)));
    }
    EXPECT_EQ(state.profile(), StartupProfile());
}

}  // namespace
}  // namespace screensetup::virtual_screen
