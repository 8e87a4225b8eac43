// Pictures of any kind into the panel's slots: the import window for a picture that does
// not fit, refusals in the panel's language, and dots by hand in the previews.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

#include "link/hex.h"
#include "picture/picture_dots.h"
#include "tests/panel/import_window_answer.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/bmp_writer.h"
#include "widgets/dot_matrix.h"

namespace screensetup::testing {
namespace {

// 64 x 16: the left half black (lit on the screen), the right half white.
Rgb HalfBlack(int x, int) {
    return x < 32 ? kBlack : kWhite;
}

// The message picture frame carrying a picture whose left columns are lit.
std::string LeftHalfLitFrame() {
    // Two bytes make a column of 16 dots, so 32 lit columns are 64 bytes of FF. The last byte is
    // the low byte of the sum of those before it, in hex 407 for the head plus 3FC0 for the lit
    // columns: 43C7, hence C7.
    return FormatHex(Hex("FF FF FF 82 00 88") + Repeat(0xFF, 64) + Repeat(0x00, 64) + Hex("00 C7"));
}

class PictureImportTest : public PanelTest {
  public:
    QString Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        return QString::fromStdString(folder_.Write(name, bytes).string());
    }
    // The file is set before the click because the chooser answers during it. Where an import
    // window is expected, AnswerImportWindow has to be called earlier still, since the modal
    // window holds up this call until it closes.
    void Import(int importButton, const QString& file) {
        AnswerFileDialog(file);
        Click(importButton);
    }
    DotMatrix& Preview(const char* name) {
        auto* preview = panel().findChild<DotMatrix*>(name);
        EXPECT_NE(preview, nullptr) << name;
        return *preview;
    }
    // Sends the event straight to the preview, aimed at the middle of a dot. A release reports no
    // button as held, because Qt gives the state after the event.
    void Mouse(DotMatrix& preview, QEvent::Type type, int column, int row) {
        const QPointF at = preview.DotCentre(column, row);
        QMouseEvent event(type, at, preview.mapToGlobal(at),
                          type == QEvent::MouseButtonRelease ? Qt::LeftButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&preview, &event);
    }
};

// Follows the two numbers both ways: 40 and 2 typed in the panel must appear in the window, and
// 120 and 4 set there must come back into the panel's fields once it is accepted.
TEST_F(PictureImportTest, ALargePictureOpensTheImportWindowWhichFitsItAndWritesBackItsValues) {
    Edit(1096)->setText("40");
    Edit(1097)->setText("2");
    panel().OnTimer();
    // Dividing by 4 draws each dot as 4 x 4 pixels: x 127 gives 31, black, and x 128 gives 32,
    // white. Fitted to 64 x 16, the edge falls between two columns, so the expected frame is
    // exact.
    const QString large = Write(
        "large.bmp", MakeBmp24(256, 64, [](int x, int y) { return HalfBlack(x / 4, y / 4); }));
    bool fitOffered = false;
    int contrastShown = 0;
    int finenessShown = 0;
    AnswerImportWindow([&](CPictureImportDlg& window) {
        fitOffered = window.findChild<QCheckBox*>("fit")->isChecked();
        contrastShown = window.findChild<QSpinBox*>("contrast")->value();
        finenessShown = window.findChild<QSpinBox*>("fineness")->value();
        window.findChild<QSpinBox*>("contrast")->setValue(120);
        window.findChild<QSpinBox*>("fineness")->setValue(4);
        window.accept();
    });
    Import(1091, large);

    EXPECT_TRUE(fitOffered);
    EXPECT_EQ(contrastShown, 40);
    EXPECT_EQ(finenessShown, 2);
    EXPECT_EQ(Edit(1096)->text().toStdString(), "120");
    EXPECT_EQ(Edit(1097)->text().toStdString(), "4");
    EXPECT_EQ(panel().StatusText().toStdString(), "imported large.bmp");
    Click(1021);
    EXPECT_EQ(Sessions(), std::vector<std::string>{LeftHalfLitFrame()});
}

TEST_F(PictureImportTest, InvertInTheImportWindowSwapsTheDots) {
    const QString large = Write(
        "large.bmp", MakeBmp24(128, 32, [](int x, int y) { return HalfBlack(x / 2, y / 2); }));
    AnswerImportWindow([](CPictureImportDlg& window) {
        window.findChild<QCheckBox*>("invert")->setChecked(true);
        window.accept();
    });
    Import(1091, large);
    Click(1021);
    // The two halves trade places, but the sum adds the same bytes in another order, so it is C7
    // again.
    EXPECT_EQ(Sessions(),
              std::vector<std::string>{FormatHex(Hex("FF FF FF 82 00 88") + Repeat(0x00, 64) +
                                                 Repeat(0xFF, 64) + Hex("00 C7"))});
}

TEST_F(PictureImportTest, RefusalsSayWhyInThePanelsLanguage) {
    std::vector<std::uint8_t> cut = MakeBmp24(64, 16, HalfBlack);
    // The whole file is 54 bytes of headers and 16 rows of 192 bytes, 3126 in all, so the cut at
    // 3000 falls within the last row of pixels.
    cut.resize(3000);
    const QString words = Write("words.png", std::vector<std::uint8_t>{'a', 'b', 'c'});
    const QString cutFile = Write("cut.bmp", cut);
    Import(1091, words);
    EXPECT_EQ(panel().StatusText().toStdString(), "not imported: words.png is not a picture file");
    Import(1091, cutFile);
    EXPECT_EQ(panel().StatusText().toStdString(),
              "not imported: cut.bmp is cut short (at byte 3000/3126)");

    panel().ShowLanguage(kLanguageChinese);
    // The same file as before, so that only the language differs between the two texts.
    Import(1091, words);
    EXPECT_EQ(panel().StatusText().toStdString(), "未导入：words.png 不是图片文件");
    Import(1091, QString::fromStdString((folder_ / "absent.gif").string()));
    EXPECT_EQ(panel().StatusText().toStdString(), "未导入：absent.gif 不存在或无法读取");
    // A value out of range is named as the core words it, after the Chinese lead.
    Edit(IDC_PICTURE_EFFECT)->setText("0");
    panel().OnTimer();
    // The chooser would still answer absent.gif, yet the status names the contrast: the value is
    // refused ahead of the file.
    Click(IDC_IMPORT_PICTURE);
    EXPECT_EQ(panel().StatusText().toStdString(), "未导入：contrast 0 is outside 1-250");
}

// The drag lights columns 0, 1 and 2 of row 0 and the second press darkens column 1, so 0 and 2
// stay lit. The frame then shows that the slot, not just the preview, holds the drawing.
TEST_F(PictureImportTest, DotsByHandFollowIntoTheSlot) {
    DotMatrix& preview = Preview("picture-preview");
    preview.resize(64 * 4, 16 * 4);
    // A click on "no picture" starts a dark picture; dragging lights the dots passed.
    Mouse(preview, QEvent::MouseButtonPress, 0, 0);
    Mouse(preview, QEvent::MouseMove, 1, 0);
    Mouse(preview, QEvent::MouseMove, 2, 0);
    Mouse(preview, QEvent::MouseButtonRelease, 2, 0);
    // Clicking a lit dot darkens it again.
    Mouse(preview, QEvent::MouseButtonPress, 1, 0);
    Mouse(preview, QEvent::MouseButtonRelease, 1, 0);
    EXPECT_TRUE(preview.IsLit(0, 0));
    EXPECT_FALSE(preview.IsLit(1, 0));
    EXPECT_TRUE(preview.IsLit(2, 0));

    Click(1021);
    // Lit dots are 1 bits on the wire: columns 0 and 2, row 0.
    Bytes payload = Repeat(0x00, 128);
    // Column c starts at byte 2 * c and row 0 is the lowest bit of its first byte, so column 2 is
    // byte 4.
    payload[0] = 0x01;
    payload[4] = 0x01;
    const Bytes head = Hex("FF FF FF 82 00 88") + payload + Hex("00");
    // Adds up modulo 256, as the frame's last byte does: hex 407 for the head and 2 for the two
    // dots make 409, so 09.
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : head) {
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    EXPECT_EQ(Sessions(), std::vector<std::string>{FormatHex(head + Bytes{sum})});
}

TEST_F(PictureImportTest, ALogoIsDrawnOnlyWithItsPictureMode) {
    DotMatrix& logo = Preview("logo-preview");
    logo.resize(64 * 4, 16 * 4);
    Mouse(logo, QEvent::MouseButtonPress, 5, 5);
    Mouse(logo, QEvent::MouseButtonRelease, 5, 5);
    EXPECT_FALSE(logo.IsLit(5, 5));  // the maker's logo is chosen: nothing to draw on
    // The menu is a temporary that lives to the end of this expression, so its action is read
    // before it is destroyed.
    EXPECT_FALSE(
        panel().CreatePictureMenu(SlotKind::Logo)->findChild<QAction*>("invert")->isEnabled());
}

TEST_F(PictureImportTest, ContextMenuClearsInvertsAndSavesABmpThatImportsAgain) {
    // Builds a new menu for each action, which is triggered while that menu still exists.
    // ASSERT_NE needs a function returning void and leaves only this lambda when it fails.
    const auto menuAction = [this](const char* name) {
        std::unique_ptr<QMenu> menu = panel().CreatePictureMenu(SlotKind::Message);
        QAction* action = menu->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    // At 64 x 16 the picture fits the slot as it is, so no answer for an import window is queued.
    Import(1091, Write("half.bmp", MakeBmp24(64, 16, HalfBlack)));
    const QString saved = QString::fromStdString((folder_ / "saved.bmp").string());
    AnswerFileDialog(saved);
    menuAction("save");
    EXPECT_EQ(panel().StatusText().toStdString(), "saved saved.bmp");

    menuAction("invert");
    EXPECT_FALSE(Preview("picture-preview").IsLit(0, 0));
    EXPECT_TRUE(Preview("picture-preview").IsLit(63, 0));
    menuAction("clear");
    EXPECT_FALSE(Preview("picture-preview").IsLit(63, 0));

    AnswerFileDialog(saved);
    menuAction("import");  // loads the saved file again: the left half lit
    // The left half is lit again although the slot was inverted and cleared since, so the picture
    // can only have come from the saved file.
    Click(1021);
    EXPECT_EQ(Sessions(), std::vector<std::string>{LeftHalfLitFrame()});
}

}  // namespace
}  // namespace screensetup::testing
