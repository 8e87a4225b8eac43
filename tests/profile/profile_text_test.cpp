/*
 * Checks the text form of a screen profile in both directions: what WriteProfileText writes,
 * ReadProfileText must read back to an equal profile, and a text that breaks a rule must be
 * refused with the reason. Two helpers supply the data, a picture drawn by formula and a profile
 * with values far from the defaults. A profile holds dots as packed bits while the text shows them
 * as rows of '#' and '.', so some tests compare the two forms.
 */
#include "profile/profile_text.h"
#include "panel/panel_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/picture_dots.h"

namespace screensetup {
namespace {

// A picture whose lit dots are a frame around its edge and a diagonal.
MonoPicture FramedPicture() {
    MonoPicture picture;
    // In a MonoPicture a set bit is a dark dot, so the picture starts all dark and lighting a dot
    // clears its bit.
    picture.fill(0xFF);
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            const bool lit =
                row == 0 || row == 15 || column == 0 || column == 63 || column == row * 4;
            if (lit) {
                // Each column takes two bytes, the first for rows 0-7 and the second for rows
                // 8-15, with the top row in the lowest bit. The dot at column 40, row 10 is bit 2
                // of byte 81, cleared with the mask 0xFB.
                picture[static_cast<std::size_t>(2 * column + (row >= 8))] &=
                    static_cast<std::uint8_t>(~(1u << (row % 8)));
            }
        }
    }
    return picture;
}

// Every value away from its start-up value.
ScreenProfile EveryValueChanged() {
    ScreenProfile p;
    p.screenBaudIndex = 6;
    p.screenParityIndex = 2;
    p.clockRule = ClockRule::Fixed;
    p.date = "26-02-28";
    p.time = "23:59:07";
    p.scrollSeconds = 255;
    p.stableDelayIndex = 5;
    p.unitIndex = 0;
    p.spacing = 0;
    p.showDate = p.showTime = p.showCalendar = true;
    p.directionIndex = 1;
    // The text holds what a TOML string has to escape or encode with care: quotes, a backslash, CR
    // LF, a tab, Chinese and a character that takes a surrogate pair. messageColumns stays unset,
    // since a message holds text or dots, not both.
    p.messageText = u"Fresh \"fish\" \\ 鲜鱼\r\nline two\t😀";
    // Contrast and fineness sit at the ends of their ranges, 1-250 and 1-5. The picture section
    // has no mode key, so the 0 here survives the round trip only if reading leaves the same
    // value.
    p.pictureMessage = {0, 1, 5, FramedPicture()};
    p.logo = {LOGO_PICTURE, 250, 1, FramedPicture()};
    p.noSignal = {NO_SIGNAL_ZERO_KG, 7, 2, std::nullopt};
    p.languageIndex = 0;
    return p;
}

TEST(ProfileText, ReadsBackWhatItWrites) {
    for (const ScreenProfile& profile : {StartupProfile(), EveryValueChanged()}) {
        const std::string text = WriteProfileText(profile);
        const ProfileReadOutcome read = ReadProfileText(text);
        ASSERT_TRUE(read.read()) << read.refusal << "\n" << text;
        EXPECT_EQ(read.profile, profile) << text;
        // Writing the profile again has to give the same text, so saving what was read leaves a
        // written file unchanged.
        EXPECT_EQ(WriteProfileText(read.profile), text);
    }
}

TEST(ProfileText, StartupProfileIsThePanelsStartupValues) {
    const ScreenProfile p = StartupProfile();
    // The panel starts on the first item of the screen's baud (600) and parity selectors,
    // the PC's time, 2 s a screen, 60 s, kg, 64 dots, right to left, no check box, the
    // maker's logo, the welcome text, effect 100 and area 3, empty slots, English.
    EXPECT_EQ(p.screenBaudIndex, 0);
    EXPECT_EQ(p.screenParityIndex, 0);
    EXPECT_EQ(p.clockRule, ClockRule::PcTime);
    EXPECT_EQ(p.scrollSeconds, 2);
    EXPECT_EQ(p.stableDelayIndex, 2);
    EXPECT_EQ(p.unitIndex, 1);
    EXPECT_EQ(p.spacing, 64);
    EXPECT_FALSE(p.showDate || p.showTime || p.showCalendar);
    EXPECT_EQ(p.directionIndex, 0);
    EXPECT_TRUE(p.messageText.empty());
    EXPECT_FALSE(p.messageColumns);
    for (const ProfilePicture* picture : {&p.pictureMessage, &p.logo, &p.noSignal}) {
        EXPECT_EQ(picture->contrast, 100);
        EXPECT_EQ(picture->fineness, 3);
        EXPECT_FALSE(picture->picture);
    }
    EXPECT_EQ(p.logo.mode, LOGO_MAKER);
    EXPECT_EQ(p.noSignal.mode, NO_SIGNAL_WELCOME);
    EXPECT_EQ(p.languageIndex, 1);
}

TEST(ProfileText, PicturesAreRowsOfDotsAPersonCanRead) {
    ScreenProfile profile;
    profile.logo = {LOGO_PICTURE, 100, 3, FramedPicture()};
    const std::string text = WriteProfileText(profile);
    const std::string rows = DrawPictureDots(FramedPicture());
    EXPECT_NE(text.find("dots = \"\"\"\n" + rows + "\"\"\""), std::string::npos) << text;
    EXPECT_EQ(rows.substr(0, 65), std::string(64, '#') + "\n");
    // A row is 64 dots and a newline, so row 1 starts at 65; it has the left edge, the diagonal at
    // column 4 and the right edge.
    EXPECT_EQ(rows.substr(65, 65), "#...#" + std::string(58, '.') + "#\n");
}

TEST(ProfileText, MessageDotsReadBackAsColumns) {
    // Message columns also take two bytes each, but here a set bit is a lit dot, the opposite of a
    // MonoPicture. Six bytes make three columns.
    ScreenProfile profile;
    // Column 0 lights rows 0 and 8, column 1 row 15, column 2 nothing.
    profile.messageColumns = std::vector<std::uint8_t>{0x01, 0x01, 0x00, 0x80, 0x00, 0x00};
    const std::string text = WriteProfileText(profile);
    EXPECT_NE(text.find("dots = \"\"\"\n#..\n...\n"), std::string::npos) << text;
    const ProfileReadOutcome read = ReadProfileText(text);
    ASSERT_TRUE(read.read()) << read.refusal;
    EXPECT_EQ(read.profile, profile);
}

TEST(ProfileText, KeysLeftOutKeepTheirStartupValues) {
    const ProfileReadOutcome read =
        ReadProfileText("format = 1\n[display]\nspacing = 10\n[logo]\nmode = \"none\"\n");
    ASSERT_TRUE(read.read()) << read.refusal;
    // The expected profile starts from the struct's own defaults, so these have to agree with what
    // the reader fills in for a missing key.
    ScreenProfile expected;
    expected.spacing = 10;
    expected.logo.mode = LOGO_NONE;
    EXPECT_EQ(read.profile, expected);
}

TEST(ProfileText, RefusesWithTheReason) {
    const std::string dotsRow = std::string(64, '.') + "\n";
    std::string fifteenRows;
    for (int i = 0; i < 15; ++i) {
        fifteenRows += dotsRow;
    }
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"format = 2\n",
         "line 1: written in profile format 2 by a newer version; this one "
         "reads format 1"},
        {"language = \"English\"\n", "not a screen profile: no format = 1 line"},
        {"format = 0\n", "line 1: format 0 is outside 1-1"},
        {"format = 1\ncolour = \"red\"\n", "line 2: unknown key colour"},
        {"format = 1\n[display]\nspeed = 3\n", "line 3: unknown key display.speed"},
        {"format = 1\n[display]\nspacing = 65\n", "line 3: display.spacing 65 is outside 0-64"},
        {"format = 1\n[display]\nscroll_seconds = 0\n",
         "line 3: display.scroll_seconds 0 is outside 1-255"},
        {"format = 1\n[display]\nspacing = \"64\"\n",
         "line 3: display.spacing must be a whole number"},
        {"format = 1\n[display]\nshow_date = 1\n",
         "line 3: display.show_date must be true or false"},
        {"format = 1\n[display]\nunit = \"lb\"\n",
         "line 3: display.unit \"lb\" is not one of t, kg, none"},
        {"format = 1\n[link]\nbaud = 38400\n",
         "line 3: link.baud \"38400\" is not one of 600, 1200, 2400, 4800, 9600, 14400, 19200"},
        {"format = 1\n[logo]\ncontrast = 251\n", "line 3: logo.contrast 251 is outside 1-250"},
        {"format = 1\n[picture]\nfineness = 6\n", "line 3: picture.fineness 6 is outside 1-5"},
        {"format = 1\n[picture]\nmode = \"picture\"\n", "line 3: unknown key picture.mode"},
        {"format = 1\n[clock]\nrule = \"fixed\"\ndate = \"26-04-31\"\ntime = \"10:00:00\"\n",
         "line 4: clock: day 31 is not in month 4"},
        {"format = 1\n[clock]\nrule = \"fixed\"\ndate = \"26-04-30\"\n",
         "line 3: clock.rule = \"fixed\" needs clock.date and clock.time"},
        {"format = 1\n[clock]\ndate = \"26-04-30\"\n",
         "line 3: clock.date and clock.time go with rule = \"fixed\""},
        {"format = 1\n[logo]\ndots = \"\"\"\n" + fifteenRows + "\"\"\"\n",
         "line 3: logo.dots has 15 rows, not 16"},
        {"format = 1\n[logo]\ndots = \"\"\"\n" + fifteenRows + "#\n\"\"\"\n",
         "line 3: logo.dots row 16 has 1 dots, not 64"},
        {"format = 1\n[logo]\ndots = \"\"\"\n" + fifteenRows + std::string(64, 'x') + "\n\"\"\"\n",
         "line 3: logo.dots row 16 holds a character other than '#' (lit) and '.' (dark)"},
        {"format = 1\n[message]\ntext = \"a\"\ndots = \"\"\n",
         "line 4: message holds text or dots, not both"},
        {"format = 1\ndisplay = 3\n", "line 2: display must be a table ([display])"},
    };
    for (const Case& c : cases) {
        const ProfileReadOutcome read = ReadProfileText(c.text);
        EXPECT_FALSE(read.read()) << c.text;
        EXPECT_EQ(read.refusal, c.reason) << c.text;
        // A refused text gives back a default profile, so values read before the fault do not
        // reach the caller.
        EXPECT_EQ(read.profile, ScreenProfile{}) << c.text;
    }
}

TEST(ProfileText, ATomlSyntaxErrorNamesItsLine) {
    const ProfileReadOutcome read = ReadProfileText("format = 1\n[display\n");
    EXPECT_FALSE(read.read());
    EXPECT_TRUE(read.refusal.starts_with("line 2: ")) << read.refusal;
}

}  // namespace
}  // namespace screensetup
