// The three picture groups: import refusals, the radio buttons and ready flags, and the
// frames the Set buttons send after an import.
#include <gmock/gmock.h>

#include <QRadioButton>

#include "link/hex.h"
#include "tests/panel/import_window_answer.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/bmp_writer.h"

namespace screensetup::testing {
namespace {

// A white 64 x 16 picture: no dot is brighter than the picture's mean, so every bit of
// its MonoPicture is 0 and every complemented byte on the wire is FF.
QString UniformPicture(const TempDir& folder) {
    // The picture is written into the test's temporary folder under a fixed name;
    // ImportInPictureMode compares the status with "imported uniform.bmp", so renaming the file
    // breaks that check.
    const auto file =
        folder.Write("uniform.bmp", MakeBmp24(64, 16, [](int, int) { return kWhite; }));
    return QString::fromStdString(file.string());
}

class PictureTest : public PanelTest {
  public:
    // The answer is set before the click because the dialog opens during it. The outcome is in the
    // status text as soon as this returns.
    void Import(int importButton, const QString& file) {
        AnswerFileDialog(file);
        Click(importButton);
    }
    // click() also emits clicked(), which setChecked() would not, so the panel sees what a user's
    // click gives it.
    void ClickRadio(int id) { Control<QRadioButton>(id)->click(); }
};

// The rows sit on both sides of each limit: 0 and 251 are refused and 1 and 250 pass for the
// contrast, 0 and 6 against 1 and 5 for the fineness. Text is read by its leading number: "100abc"
// counts as 100, " 7" as 7, and "abc" or an empty edit as 0.
TEST_F(PictureTest, ImportChecksTheStoredEffectLevelAndAreaBeforeTheDialog) {
    const struct {
        const char* effect;
        const char* area;
        const char* refusal;  // nullptr: the dialog opens
    } cases[] = {
        {"0", "3", "contrast 0 is outside 1-250"},
        {"251", "3", "contrast 251 is outside 1-250"},
        {"-5", "3", "contrast -5 is outside 1-250"},
        {"abc", "3", "contrast 0 is outside 1-250"},
        {"100", "0", "fineness 0 is outside 1-5"},
        {"", "3", "contrast 0 is outside 1-250"},
        {"100", "6", "fineness 6 is outside 1-5"},
        {"250", "5", nullptr},
        {"1", "1", nullptr},
        {"100abc", "3", nullptr},
        {" 7", "3", nullptr},
    };
    AnswerFileDialog(QString());  // every dialog that opens is cancelled
    // fileDialogsShown() counts over the whole test, so this is a running total: it stays 0
    // through the seven refused rows and ends at 4. A dialog that opens wrongly also fails the
    // rows after it.
    int dialogs = 0;
    for (const auto& c : cases) {
        Edit(IDC_PICTURE_EFFECT)->setText(c.effect);
        Edit(IDC_PICTURE_AREA)->setText(c.area);
        panel().OnTimer();  // the import reads the values the last tick stored
        Click(IDC_IMPORT_PICTURE);
        if (c.refusal == nullptr) {
            ++dialogs;
        } else {
            EXPECT_EQ(panel().StatusText().toStdString(),
                      std::string("not imported: ") + c.refusal);
        }
        EXPECT_EQ(fileDialogsShown(), dialogs) << c.effect << " " << c.area;
    }
}

TEST_F(PictureTest, ImportUsesTheValuesTheEditsShow) {
    AnswerFileDialog(QString());
    // The area edit is left as it starts, so the second click reaches the dialog only while that
    // starting value lies within 1-5.
    Edit(IDC_PICTURE_EFFECT)->setText("0");

    // Refused at once, before a file is asked for: no clock tick has to pass first.
    Click(IDC_IMPORT_PICTURE);
    EXPECT_EQ(fileDialogsShown(), 0);
    EXPECT_EQ(panel().StatusText().toStdString(), "not imported: contrast 0 is outside 1-250");

    // The refusal above must not stick: the corrected value is taken on the next click, again
    // without a tick.
    Edit(IDC_PICTURE_EFFECT)->setText("250");
    Click(IDC_IMPORT_PICTURE);
    EXPECT_EQ(fileDialogsShown(), 1);
}

TEST_F(PictureTest, PictureRadiosAloneEnableTheirImportButton) {
    // The rows run in order on one panel. Each row that expects a disabled button follows one that
    // enabled it, so a button that never changes cannot pass.
    const struct {
        int radio;
        int importButton;
        bool enabled;
    } cases[] = {
        {IDC_LOGO_PICTURE, IDC_IMPORT_LOGO, true},
        {IDC_LOGO_MAKER, IDC_IMPORT_LOGO, false},
        {IDC_LOGO_PICTURE, IDC_IMPORT_LOGO, true},
        {IDC_LOGO_NONE, IDC_IMPORT_LOGO, false},
        {IDC_NO_SIGNAL_PICTURE, IDC_IMPORT_NO_SIGNAL, true},
        {IDC_NO_SIGNAL_WELCOME, IDC_IMPORT_NO_SIGNAL, false},
        {IDC_NO_SIGNAL_PICTURE, IDC_IMPORT_NO_SIGNAL, true},
        {IDC_NO_SIGNAL_DASHES, IDC_IMPORT_NO_SIGNAL, false},
        {IDC_NO_SIGNAL_PICTURE, IDC_IMPORT_NO_SIGNAL, true},
        {IDC_NO_SIGNAL_ZERO_KG, IDC_IMPORT_NO_SIGNAL, false},
    };
    for (const auto& c : cases) {
        ClickRadio(c.radio);
        EXPECT_EQ(Button(c.importButton)->isEnabled(), c.enabled) << c.radio;
        // The message picture has no radio buttons, so its import button must stay enabled
        // whatever the other two groups show.
        EXPECT_TRUE(Button(IDC_IMPORT_PICTURE)->isEnabled());
    }
}

struct PictureGroup {
    const char* name;
    int pictureRadio;
    int otherRadio;
    int importButton;
    int setButton;
    // The frame's first seven bytes in picture mode, and its checksum with the
    // complemented picture (128 bytes FF) and without (128 bytes 00).
    const char* head;
    // The checksum is the low byte of the sum of all bytes before it, the three FF included. For
    // the logo, FF FF FF 89 00 88 02 adds up to 410 hex, giving 10 with zero bytes; 128 times FF
    // adds 7F80 hex, giving 90.
    std::uint8_t pictureChecksum;
    std::uint8_t emptyChecksum;
};

// GoogleTest finds this overload through the struct's namespace and prints the name for a
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const PictureGroup& group, std::ostream* out) {
    *out << group.name;
}

class PictureGroups : public PictureTest, public ::testing::WithParamInterface<PictureGroup> {
  public:
    // Seven head bytes, 128 picture bytes and the checksum make 136 bytes, the 00 88 in the head's
    // fifth and sixth bytes.
    std::string WithPicture() const {
        return FormatHex(Hex(GetParam().head) + Repeat(0xFF, 128) +
                         Bytes{GetParam().pictureChecksum});
    }
    std::string WithoutPicture() const {
        return FormatHex(Hex(GetParam().head) + Repeat(0x00, 128) +
                         Bytes{GetParam().emptyChecksum});
    }
    // The radio comes first, since the import button is disabled while another mode is chosen. A
    // failed ASSERT_EQ leaves only this helper, not the test that called it.
    void ImportInPictureMode() {
        ClickRadio(GetParam().pictureRadio);
        Import(GetParam().importButton, UniformPicture(folder_));
        ASSERT_EQ(panel().StatusText().toStdString(), "imported uniform.bmp");
    }
};

TEST_P(PictureGroups, AnImportGoesOutWithOneSetOnly) {
    ImportInPictureMode();

    Click(GetParam().setButton);
    Click(GetParam().setButton);

    EXPECT_EQ(Sessions(), (std::vector<std::string>{WithPicture(), WithoutPicture()}));
    // Each 136-byte frame goes out as a write of 128 bytes and one of 8, with a pause after both,
    // so two frames give the pattern twice.
    EXPECT_EQ(Pacing(), "W128 P500 W8 P500 W128 P500 W8 P500");
}

TEST_P(PictureGroups, AnotherRadioDropsTheImport) {
    ImportInPictureMode();
    // Returning to the picture radio restores the mode byte but not the import, so the frame has
    // the picture head and zero bytes.
    ClickRadio(GetParam().otherRadio);
    ClickRadio(GetParam().pictureRadio);

    Click(GetParam().setButton);

    EXPECT_EQ(Sessions(), std::vector<std::string>{WithoutPicture()});
}

TEST_P(PictureGroups, AnImportSurvivesASetOnAPortThatCannotOpen) {
    ImportInPictureMode();

    // The failed attempt adds no session and must not use up the import; the one frame recorded
    // later still carries the picture.
    SetPortPresent(false);
    Click(GetParam().setButton);
    SetPortPresent(true);
    Click(GetParam().setButton);

    EXPECT_EQ(Sessions(), std::vector<std::string>{WithPicture()});
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PictureGroups,
    ::testing::Values(PictureGroup{"Logo", IDC_LOGO_PICTURE, IDC_LOGO_MAKER, IDC_IMPORT_LOGO,
                                   IDC_SET_LOGO, "FF FF FF 89 00 88 02", 0x90, 0x10},
                      PictureGroup{"NoSignal", IDC_NO_SIGNAL_PICTURE, IDC_NO_SIGNAL_WELCOME,
                                   IDC_IMPORT_NO_SIGNAL, IDC_SET_NO_SIGNAL, "FF FF FF 8A 00 88 03",
                                   0x92, 0x12}),
    [](const ::testing::TestParamInfo<PictureGroup>& info) {
        // The name becomes the end of the test's full name, as in
        // Panel/PictureGroups.AnotherRadioDropsTheImport/Logo, so it must be unique and made of
        // letters and digits.
        return std::string(info.param.name);
    });

TEST_F(PictureTest, LogoAndNoSignalWithoutAPictureSendTheirModeAndBlankBytes) {
    ClickRadio(IDC_NO_SIGNAL_DASHES);  // dashes

    // The logo group is left in its starting mode, which goes out as mode byte 00; dashes go out
    // as 01. Both frames keep their full 136 bytes although no picture is used.
    Click(IDC_SET_LOGO);
    Click(IDC_SET_NO_SIGNAL);

    EXPECT_EQ(Sessions(),
              (std::vector<std::string>{
                  FormatHex(Hex("FF FF FF 89 00 88 00") + Repeat(0x00, 128) + Hex("0E")),
                  FormatHex(Hex("FF FF FF 8A 00 88 01") + Repeat(0x00, 128) + Hex("10"))}));
}

TEST_F(PictureTest, MessagePictureKeepsItsImportThroughFailedImportsAndSendsItOnce) {
    Import(IDC_IMPORT_PICTURE, UniformPicture(folder_));
    // Neither a picture that needs more than 128 bytes nor a file that is no BMP replaces it.
    const auto tall = folder_.Write("tall.bmp", MakeBmp24(64, 17, [](int, int) { return kBlack; }));
    // Set before the import that needs it, like the file dialog's answer; it closes the import
    // window without accepting.
    AnswerImportWindow([](CPictureImportDlg& window) { window.reject(); });
    Import(IDC_IMPORT_PICTURE, QString::fromStdString(tall.string()));
    EXPECT_EQ(panel().StatusText().toStdString(),
              "not imported: tall.bmp is 64 × 17, larger than 64 × 16 (use Fit)");
    const auto text = folder_.Write("notes.bmp", std::string_view("not a picture"));
    Import(IDC_IMPORT_PICTURE, QString::fromStdString(text.string()));
    EXPECT_THAT(panel().StatusText().toStdString(),
                ::testing::StartsWith("not imported: notes.bmp"));

    Click(IDC_SET_PICTURE_MESSAGE);
    Click(IDC_SET_PICTURE_MESSAGE);

    // Unlike the other two groups, this one sends no zero bytes when it has no picture: the frame
    // shrinks to seven bytes and its length field to 00 07. With a picture, a 00 stands between
    // the picture and the checksum, and the length is again 136.
    EXPECT_EQ(Sessions(), (std::vector<std::string>{FormatHex(Hex("FF FF FF 82 00 88") +
                                                              Repeat(0xFF, 128) + Hex("00 87")),
                                                    "FF FF FF 82 00 07 86"}));
    EXPECT_EQ(Pacing(), "W128 P500 W8 P500 W7 P500");
}

}  // namespace
}  // namespace screensetup::testing
