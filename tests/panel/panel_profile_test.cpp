// Profiles in the panel: Open profile… fills the controls, Save profile… writes them back
// unchanged, and Send all puts every group's frame on the screen, the link settings last.
#include <gmock/gmock.h>

#include <QPushButton>

#include <fstream>
#include <iterator>

#include "app/control_ids.h"
#include "app/message_edit.h"
#include "link/hex.h"
#include "panel/panel_profile.h"
#include "profile/profile_frames.h"
#include "profile/profile_text.h"
#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

// Looks the profile buttons up in the panel by control name. A missing button is recorded as a
// failure with its id, yet the null pointer is still returned, so the click that follows on it
// would crash the test run.
class PanelProfileTest : public PanelTest {
  public:
    QPushButton* ProfileButton(int id) {
        auto* button = panel().findChild<QPushButton*>(ControlName(id));
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // so cannot stand in a function that returns one.
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
};

TEST_F(PanelProfileTest, OpenFillsTheControlsSaveWritesThemBackAndSendAllSendsThemInOrder) {
    ScreenProfile profile;
    profile.screenBaudIndex = 4;  // 9600
    profile.clockRule = ClockRule::Fixed;
    profile.date = "26-02-28";
    profile.time = "23:59:07";
    profile.spacing = 12;
    profile.showTime = true;
    profile.messageText = u"AB";
    profile.logo.mode = LOGO_NONE;
    // The same text serves twice: as the file to open and as the bytes that Save has to reproduce.
    const std::string text = WriteProfileText(profile);
    const auto file = folder_.Write("scale.toml", text);

    // The answer has to be in place before the click, as the click is what asks for the file name.
    AnswerFileDialog(QString::fromStdString(file.string()));
    ProfileButton(IDC_OPEN_PROFILE)->click();
    EXPECT_EQ(panel().StatusText().toStdString(), "loaded scale.toml");
    EXPECT_EQ(SelectorOf(IDC_SCREEN_BAUD)->currentText().toStdString(), "9600");
    EXPECT_EQ(Edit(IDC_SPACING)->text().toStdString(), "12");
    EXPECT_EQ(Edit(IDC_DATE)->text().toStdString(), "26-02-28");
    EXPECT_EQ(Control<MessageEdit>(IDC_MESSAGE)->MessageText().toStdString(), "AB");

    // A second file name, so the comparison below reads what Save wrote and not the file that was
    // opened.
    const auto saved = folder_ / "saved.toml";
    AnswerFileDialog(QString::fromStdString(saved.string()));
    ProfileButton(IDC_SAVE_PROFILE)->click();
    // Binary mode keeps the line endings as they are on disk.
    std::ifstream stream(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), text);

    ProfileButton(IDC_SEND_ALL)->click();
    WaitForSend(panel());
    const ProfileFrames frames = BuildProfileFrames(profile, folder_.path(), std::nullopt);
    ASSERT_TRUE(frames.built()) << frames.refusal;
    std::vector<std::string> expected;
    for (const ProfileFrame& frame : frames.frames) {
        expected.push_back(FormatHex(frame.frame));
    }
    EXPECT_EQ(Sessions(), expected);
    // The profile sets the screen to 9600, yet the eight parts go out at 600: the link settings
    // come last, so the screen listens at its old rate until then.
    EXPECT_EQ(BaudRates(), std::vector<std::uint32_t>(8, 600));
    EXPECT_THAT(panel().StatusText().toStdString(), ::testing::StartsWith("all sent (8 parts, "));
    // The next command talks at the rate the screen now listens at.
    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentText().toStdString(), "9600");
}

TEST_F(PanelProfileTest, ARefusedProfileChangesNoControl) {
    // 7 is neither the default 64 nor the file's 99, so a reset and a half-applied profile would
    // both show.
    Edit(IDC_SPACING)->setText("7");
    AnswerFileDialog(QString::fromStdString(
        folder_.Write("bad.toml", "format = 1\n[display]\nspacing = 99\n").string()));
    ProfileButton(IDC_OPEN_PROFILE)->click();
    EXPECT_THAT(panel().StatusText().toStdString(),
                ::testing::StartsWith("profile bad.toml refused: "));
    EXPECT_EQ(Edit(IDC_SPACING)->text().toStdString(), "7");
    EXPECT_TRUE(Sessions().empty());
}

}  // namespace
}  // namespace screensetup::testing
