#include "profile/profile_frames.h"
#include "panel/panel_profile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "picture/picture_slots.h"
#include "tests/support/temp_dir.h"
#include "tests/text/font_fixtures.h"
#include "text/glyph_font.h"

namespace screensetup {
namespace {

// A folder with glyphs for 'a' ... 'z', 5 columns each, in the first font file.
class ProfileFramesTest : public ::testing::Test {
  protected:
    ProfileFramesTest() {
        const auto font = testing::UniformFont(u'a', 26, 5, 34);
        fonts_.Write(FontFileNameTable[0], std::string(font.begin(), font.end()));
    }
    testing::TempDir fonts_;
    const ClockTexts now_{"26-12-15", "21:51:14"};
};

std::vector<ProfilePart> Parts(const ProfileFrames& built) {
    std::vector<ProfilePart> parts;
    for (const ProfileFrame& frame : built.frames) {
        parts.push_back(frame.part);
    }
    return parts;
}

TEST_F(ProfileFramesTest, StartupProfileSendsThePanelsStartupFrames) {
    const ProfileFrames built = BuildProfileFrames(StartupProfile(), fonts_.path(), now_);
    ASSERT_TRUE(built.built()) << built.refusal;
    ASSERT_EQ(built.frames.size(), kProfilePartCount);
    // Link settings last: once the screen takes them it listens at its new rate.
    EXPECT_EQ(Parts(built),
              std::vector<ProfilePart>(std::begin(kProfileSendOrder), std::end(kProfileSendOrder)));
    EXPECT_EQ(built.frames.back().part, ProfilePart::LinkSettings);
    const CommandFrame expected[] = {
        // clock 26-12-15 21:51:14
        {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 26, 12, 15, 21, 51, 14, 0x1D},
        // 2 s a screen (sent as 1), 60 s, kg, 64 dots (sent doubled), right to left
        {0xFF, 0xFF, 0xFF, 0x86, 0x00, 0x0F, 0x01, 0x02, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x16},
        // an empty message
        {0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x07, 0x85},
        // no message picture
        {0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x07, 0x86},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(built.frames[i].frame, expected[i]) << ProfilePartName(built.frames[i].part);
    }
    EXPECT_EQ(built.frames[6].frame,
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x01, 0x91}));
    EXPECT_EQ(built.frames[7].frame,
              (CommandFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x00, 0x00, 0x8D}));
    // The logo and no-signal frames: the mode, then 128 zero bytes without a picture.
    EXPECT_EQ(built.frames[4].frame.size(), 136u);
    EXPECT_EQ(built.frames[4].frame[6], LOGO_MAKER);
    EXPECT_TRUE(std::all_of(built.frames[4].frame.begin() + 7, built.frames[4].frame.end() - 1,
                            [](std::uint8_t b) { return b == 0; }));
    // Only the text message holds DTR and RTS off, as the panel's Set button does.
    for (const ProfileFrame& frame : built.frames) {
        EXPECT_EQ(frame.modemLinesOff, frame.part == ProfilePart::TextMessage);
    }
}

TEST_F(ProfileFramesTest, EveryFrameIsThePanelsForTheSameValues) {
    MonoPicture picture;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<std::uint8_t>(i * 37);
    }
    ScreenProfile p;
    p.screenBaudIndex = 4;
    p.screenParityIndex = 1;
    p.clockRule = ClockRule::Fixed;
    p.date = "27-02-28";
    p.time = "07:08:09";
    p.scrollSeconds = 6;
    p.stableDelayIndex = 4;
    p.unitIndex = 2;
    p.spacing = 17;
    p.showTime = true;
    p.directionIndex = 1;
    p.messageText = u"abc zz";
    p.pictureMessage.picture = picture;
    p.logo = {LOGO_PICTURE, 100, 3, picture};
    p.noSignal = {NO_SIGNAL_PICTURE, 100, 3, std::nullopt};
    p.languageIndex = 0;

    // What the panel's Set buttons build from these values: a slot holding an import is
    // ready, an empty one is not.
    const PictureSlot imported{picture, true};
    DisplayModeValues mode;
    mode.scrollSpeedText = "6";
    mode.stableDelayIndex = 4;
    mode.unitIndex = 2;
    mode.spacingText = "17";
    mode.showTime = true;
    mode.directionIndex = 1;
    const CommandFrame panel[] = {
        BuildSetClockFrame("27-02-28", "07:08:09").frame,
        BuildDisplayModeFrame(mode).frame,
        BuildTextMessageFrame(u"abc zz", fonts_.path()).outcome.frame,
        BuildPictureMessageFrame(imported),
        BuildLogoFrame(LOGO_PICTURE, imported),
        BuildNoSignalFrame(NO_SIGNAL_PICTURE, PictureSlot{}),
        BuildLanguageFrame(0),
        BuildLinkSettingsFrame(4, 1),
    };
    const ProfileFrames built = BuildProfileFrames(p, fonts_.path(), now_);
    ASSERT_TRUE(built.built()) << built.refusal;
    ASSERT_EQ(built.frames.size(), std::size(panel));
    for (std::size_t i = 0; i < std::size(panel); ++i) {
        EXPECT_FALSE(panel[i].empty());
        EXPECT_EQ(built.frames[i].frame, panel[i]) << ProfilePartName(built.frames[i].part);
    }
    EXPECT_EQ(built.text.missingGlyphs, 1u);  // the space

    // The message as the dots a screen received sends the same frame as its text.
    const CommandFrame& text = built.frames[2].frame;
    p.messageColumns = std::vector<std::uint8_t>(text.begin() + kFrameHeaderSize, text.end() - 1);
    p.messageText.clear();
    EXPECT_EQ(BuildProfileFrames(p, fonts_.path(), now_).frames[2].frame, text);
}

TEST_F(ProfileFramesTest, PcTimeClockIsTakenAtSending) {
    const ScreenProfile p = StartupProfile();
    EXPECT_EQ(BuildProfileClockFrame(p, ClockTexts{"30-01-02", "03:04:05"}).frame,
              BuildSetClockFrame("30-01-02", "03:04:05").frame);
    EXPECT_EQ(BuildProfileClockFrame(p, std::nullopt).refusal,
              "the PC's clock cannot be read as a local time");
}

TEST_F(ProfileFramesTest, ARefusedPartRefusesTheWholeProfile) {
    ScreenProfile p;
    p.clockRule = ClockRule::Fixed;
    p.date = "26-04-31";
    p.time = "10:00:00";
    const ProfileFrames built = BuildProfileFrames(p, fonts_.path(), now_);
    EXPECT_FALSE(built.built());
    EXPECT_EQ(built.refusal, "clock: day 31 is not in month 4");
    EXPECT_TRUE(built.frames.empty());
}

}  // namespace
}  // namespace screensetup
