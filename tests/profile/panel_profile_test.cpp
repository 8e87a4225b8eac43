/*
 * Checks how the panel's values become a ScreenProfile: startup values give the default profile,
 * edited ones reach their profile fields, and unusable ones give a refusal text. The tests of
 * ProfileFromPanel start from StartupValues, so each expected result spells out only what was
 * changed.
 */
#include "panel/panel_profile.h"

#include <gtest/gtest.h>

namespace screensetup {
namespace {

TEST(PanelProfile, StartupProfileIsThePanelModelsStartupValues) {
    EXPECT_EQ(StartupProfile(), ScreenProfile{});
    for (const int language : {kLanguageChinese, kLanguageEnglish}) {
        const ProfileReadOutcome made = ProfileFromPanel(StartupValues(language));
        ASSERT_TRUE(made.read()) << made.refusal;
        // Apart from the language, the startup values must equal ScreenProfile's own defaults,
        // whichever language the panel starts in.
        ScreenProfile expected;
        expected.languageIndex = language;
        EXPECT_EQ(made.profile, expected);
    }
}

TEST(PanelProfile, TakesEveryGroupOfThePanel) {
    PanelValues values = StartupValues();
    // The profile keeps list positions, not the shown text: item 5 comes back as screenBaudIndex
    // 5.
    values.link.screenBaud = ChosenItem(SelectorItems(SelectorId::ScreenBaud, 1), 5);
    values.link.screenParity = ChosenItem(SelectorItems(SelectorId::ScreenParity, 1), 2);
    values.displayMode.scrollSpeed = TypedSelection({}, "9");
    values.displayMode.spacing = "12";
    values.displayMode.showDate = true;
    values.message.text = u"鲜鱼";
    values.logo.mode = LOGO_PICTURE;
    values.logo.picture.contrast = "7";
    MonoPicture picture{};
    picture[3] = 0x5A;
    values.logo.picture.slot = {picture, true};
    values.noSignal.picture.slot = {picture, false};  // sent already: nothing to keep

    const ProfileReadOutcome made = ProfileFromPanel(values);
    ASSERT_TRUE(made.read()) << made.refusal;
    ScreenProfile expected;
    expected.screenBaudIndex = 5;
    expected.screenParityIndex = 2;
    expected.scrollSeconds = 9;
    expected.spacing = 12;
    expected.showDate = true;
    expected.messageText = u"鲜鱼";
    // The 7 is the typed contrast; the 3 is set nowhere above, so it has to come through from the
    // startup values.
    expected.logo = {LOGO_PICTURE, 7, 3, picture};
    EXPECT_EQ(made.profile, expected);
}

TEST(PanelProfile, RefusesValuesAProfileCannotHold) {
    const struct {
        // A typed rate has no list position, so "38400" arrives as -1, outside 0-6.
        void (*change)(PanelValues&);
        const char* reason;
    } cases[] = {
        {[](PanelValues& v) { v.link.screenBaud = TypedSelection({}, "38400"); },
         "link.baud -1 is outside 0-6"},
        {[](PanelValues& v) { v.displayMode.spacing = "abc"; },
         "display mode: scroll speed and spacing must be whole numbers"},
        {[](PanelValues& v) { v.displayMode.spacing = "65"; },
         "display.spacing 65 is outside 0-64"},
        {[](PanelValues& v) { v.pictureMessage.fineness = "0"; },
         "picture.fineness 0 is outside 1-5"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one case's bad value cannot cause the next one's refusal.
        PanelValues values = StartupValues();
        c.change(values);
        const ProfileReadOutcome made = ProfileFromPanel(values);
        EXPECT_EQ(made.refusal, c.reason);
    }
}

}  // namespace
}  // namespace screensetup
