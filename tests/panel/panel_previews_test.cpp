// The previews: each picture slot drawn as the screen will light it until its flag drops,
// and the message drawn from the font files with its frame size and missing characters.
#include <gmock/gmock.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "app/note_label.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/bmp_writer.h"
#include "text/font_file_writer.h"
#include "widgets/dot_matrix.h"

namespace screensetup::testing {
namespace {

using Dot = std::pair<int, int>;  // column, row

// The dots the widget paints lit: the pixel under each dot's centre is bright red, where
// a dark dot and the background are near black.
std::set<Dot> PaintedLitDots(DotMatrix& preview) {
    const QImage image = preview.grab().toImage();
    std::set<Dot> lit;
    for (int column = 0; column < preview.Columns(); ++column) {
        for (int row = 0; row < DotMatrix::kRows; ++row) {
            const QPointF centre = preview.DotCentre(column, row);
            const QColor colour = image.pixelColor(static_cast<int>(std::floor(centre.x())),
                                                   static_cast<int>(std::floor(centre.y())));
            if (colour.red() > 128) {
                lit.insert({column, row});
            }
        }
    }
    return lit;
}

std::set<Dot> LeftHalf() {
    std::set<Dot> dots;
    for (int column = 0; column < 32; ++column) {
        for (int row = 0; row < 16; ++row) {
            dots.insert({column, row});
        }
    }
    return dots;
}

void SendMouse(DotMatrix& matrix, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, matrix.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&matrix, &event);
}

TEST(DotMatrixTest, DotsTakeWholePixelsAndAFastDragLightsEveryDotItCrosses) {
    DotMatrix matrix(64);
    matrix.SetEditable(true);
    EXPECT_EQ(matrix.minimumSizeHint(), QSize(64 * 3, 16 * 3));
    // Room for 3.4 pixels a dot across: drawn at 3, each dot on the same pixels of its cell.
    matrix.resize(220, 60);
    matrix.show();
    const QPointF first = matrix.DotCentre(0, 0);
    EXPECT_EQ(matrix.DotCentre(1, 0).x() - first.x(), 3.0);
    EXPECT_EQ(matrix.DotCentre(0, 1).y() - first.y(), 3.0);
    EXPECT_EQ(first.x() - std::floor(first.x()), 0.5);

    // A drag along row 8 from column 2 to 61 reported every 6 pixels (two dots), and back
    // up a diagonal from there to row 0: every dot on the way is lit, and nothing else.
    QPointF at = matrix.DotCentre(2, 8);
    SendMouse(matrix, QEvent::MouseButtonPress, at);
    while (at.x() < matrix.DotCentre(61, 8).x()) {
        at.rx() = std::min(at.x() + 6, matrix.DotCentre(61, 8).x());
        SendMouse(matrix, QEvent::MouseMove, at);
    }
    SendMouse(matrix, QEvent::MouseMove, matrix.DotCentre(53, 0));
    SendMouse(matrix, QEvent::MouseButtonRelease, matrix.DotCentre(53, 0));
    std::set<Dot> expected;
    for (int column = 2; column <= 61; ++column) {
        expected.insert({column, 8});
    }
    for (int step = 1; step <= 8; ++step) {
        expected.insert({61 - step, 8 - step});
    }
    std::set<Dot> lit;
    for (int column = 0; column < 64; ++column) {
        for (int row = 0; row < 16; ++row) {
            if (matrix.IsLit(column, row)) {
                lit.insert({column, row});
            }
        }
    }
    EXPECT_EQ(lit, expected);
    EXPECT_EQ(PaintedLitDots(matrix), expected);
}

class PreviewTest : public PanelTest {
  public:
    DotMatrix& Preview(const char* name) {
        auto* preview = panel().findChild<DotMatrix*>(name);
        EXPECT_NE(preview, nullptr) << name;
        return *preview;
    }
    QString TextInfo() { return panel().findChild<NoteLabel*>("text-preview-info")->Note(); }
    void Type(const QString& text) {
        panel().findChild<QPlainTextEdit*>("1005")->setPlainText(text);
    }
    // Waits, a few seconds at most, for the text preview to show info: it waits for a
    // pause in typing first.
    ::testing::AssertionResult TextInfoBecomes(const std::string& info) {
        if (QTest::qWaitFor([&] { return TextInfo().toStdString() == info; }, 3000)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the preview says: " << TextInfo().toStdString();
    }
};

TEST_F(PreviewTest, PicturePreviewShowsTheImportAndKeepsThePictureThatWentOut) {
    // Black on the left, white on the right: the screen lights the dark half.
    const auto file = folder_.Write(
        "half.bmp", MakeBmp24(64, 16, [](int x, int) { return x < 32 ? kBlack : kWhite; }));
    const struct {
        const char* preview;
        int pictureRadio;  // 0: the message picture has none
        int importButton;
        int after;          // a radio after which it shows no picture, or the Set button
        const char* again;  // the status of a second Set with no new import
    } cases[] = {
        {"logo-preview", IDC_LOGO_PICTURE, IDC_IMPORT_LOGO, IDC_SET_LOGO,
         "logo mode picture sent without a picture: import one to send it (136 bytes to COM1)"},
        {"logo-preview", IDC_LOGO_PICTURE, IDC_IMPORT_LOGO, IDC_LOGO_MAKER, nullptr},
        {"logo-preview", IDC_LOGO_PICTURE, IDC_IMPORT_LOGO, IDC_LOGO_NONE, nullptr},
        {"no-signal-preview", IDC_NO_SIGNAL_PICTURE, IDC_IMPORT_NO_SIGNAL, IDC_SET_NO_SIGNAL,
         "no-signal screen mode picture sent without a picture: import one to send it (136 "
         "bytes to COM1)"},
        {"no-signal-preview", IDC_NO_SIGNAL_PICTURE, IDC_IMPORT_NO_SIGNAL, IDC_NO_SIGNAL_ZERO_KG,
         nullptr},
        {"picture-preview", 0, IDC_IMPORT_PICTURE, IDC_SET_PICTURE_MESSAGE,
         "picture message sent without a picture: import one to send it (7 bytes to COM1)"},
    };
    for (const char* name : {"logo-preview", "no-signal-preview", "picture-preview"}) {
        EXPECT_EQ(Preview(name).Text().toStdString(), "no picture") << name;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preview) + " then " + std::to_string(c.after));
        DotMatrix& preview = Preview(c.preview);
        if (c.pictureRadio != 0) {
            Control<QRadioButton>(c.pictureRadio)->click();
        }
        AnswerFileDialog(QString::fromStdString(file.string()));
        Click(c.importButton);

        EXPECT_TRUE(preview.Text().isEmpty());
        EXPECT_TRUE(preview.Note().isEmpty());
        preview.resize(preview.sizeHint());
        EXPECT_EQ(PaintedLitDots(preview), LeftHalf());

        if (c.again == nullptr) {
            Control<QRadioButton>(c.after)->click();
            EXPECT_EQ(preview.Text().toStdString(), "no picture");
            EXPECT_TRUE(PaintedLitDots(preview).empty());
            continue;
        }
        // Sent: the preview keeps the picture, marked, also after a Set with no import,
        // whose status says what the screen received.
        for (int set = 0; set < 2; ++set) {
            Click(c.after);
            EXPECT_TRUE(preview.Text().isEmpty());
            EXPECT_EQ(preview.Note().toStdString(), "sent");
            EXPECT_EQ(preview.toolTip().toStdString(), "sent");
            EXPECT_EQ(PaintedLitDots(preview), LeftHalf());
        }
        EXPECT_EQ(panel().StatusText().toStdString(), c.again);
    }
}

TEST_F(PreviewTest, PictureRadioKeepsTheImportShown) {
    const auto file = folder_.Write(
        "black.bmp", MakeBmp24(64, 16, [](int x, int) { return x == 0 ? kBlack : kWhite; }));
    Control<QRadioButton>(IDC_LOGO_PICTURE)->click();
    AnswerFileDialog(QString::fromStdString(file.string()));
    Click(IDC_IMPORT_LOGO);
    Control<QRadioButton>(IDC_LOGO_PICTURE)->click();  // the chosen radio again keeps the flag

    EXPECT_TRUE(Preview("logo-preview").Text().isEmpty());
}

// A font file holding "a" (2 columns) and "b" (3 columns), column bytes as the frame
// carries them: rows 0-7 in the first byte, row 0 in its lowest bit.
void WriteFontAb(const TempDir& folder) {
    const std::vector<GlyphColumns> glyphs = {
        {{0x01, 0x00, 0x00, 0x80}},              // a: (0, 0) and (1, 15)
        {{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}},  // b: its first column whole, then (2, 8)
    };
    folder.Write(FontFileNameTable[0], BuildFontFile(u'a', glyphs, 8));
}

TEST_F(PreviewTest, TextPreviewDrawsTheFrameAndCountsWhatNoFontFileHolds) {
    WriteFontAb(folder_);
    // a at columns 0-1, blank 2; b at 3-5, blank 6; then a blank cell of 8 columns for
    // each missing character.
    std::set<Dot> ab = {{0, 0}, {1, 15}, {5, 8}};
    for (int row = 0; row < 16; ++row) {
        ab.insert({3, row});
    }
    const struct {
        const char* text;
        const char* info;
        std::set<Dot> lit;
        int columns;  // the message's columns, before the strip's screen width
    } cases[] = {
        {"", "frame of 7 bytes", {}, 0},
        {"ab", "frame of 21 bytes", ab, 7},
        {"ab中", "frame of 37 bytes, 1 character in no font file", ab, 15},
        {"中文字", "frame of 55 bytes, 3 characters in no font file", {}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Type(QString::fromUtf8(c.text));
        ASSERT_TRUE(TextInfoBecomes(c.info));
        DotMatrix& strip = Preview("text-preview");
        EXPECT_EQ(strip.Columns(), std::max(64, c.columns));
        EXPECT_EQ(PaintedLitDots(strip), c.lit);
    }
}

TEST_F(PreviewTest, AnUnusableGlyphIsNamedInThePreviewAndAfterASendInBothLanguages) {
    // The file holds "a", but ends inside its record.
    std::vector<std::uint8_t> font = BuildFontFile(u'a', {{{0x01, 0x00}}}, 8);
    font.resize(font.size() - 4);
    folder_.Write(FontFileNameTable[0], font);
    Type("a中");
    ASSERT_TRUE(
        TextInfoBecomes("frame of 39 bytes, 1 character in no font file, 1 character "
                        "with an unusable glyph in TrueType01.txt"));
    EXPECT_TRUE(panel()
                    .findChild<QLabel*>("text-preview-info")
                    ->toolTip()
                    .endsWith("\nU+0061 in TrueType01.txt: its record does not lie whole inside "
                              "the file"));
    Click(IDC_SET_TEXT_MESSAGE);
    EXPECT_TRUE(
        panel().StatusText().endsWith(" (1 character in no font file, 1 character with "
                                      "an unusable glyph in TrueType01.txt, sent blank)"))
        << panel().StatusText().toStdString();

    panel().ShowLanguage(0);
    EXPECT_EQ(
        TextInfo().toStdString(),
        "帧长 39 字节，1 个字符不在任何字库文件中，1 个字符的字模在 TrueType01.txt 中无法使用");
    Click(IDC_SET_TEXT_MESSAGE);
    EXPECT_TRUE(panel().StatusText().endsWith(
        "（1 个字符不在任何字库文件中，1 个字符的字模在 TrueType01.txt 中无法使用，以空白发送）"))
        << panel().StatusText().toStdString();
}

TEST_F(PreviewTest, TextPreviewWaitsForAPauseInTypingAndFollowsALoadedMessage) {
    WriteFontAb(folder_);
    Type("ab");
    EXPECT_EQ(TextInfo().toStdString(), "frame of 7 bytes");  // still the empty message
    EXPECT_TRUE(TextInfoBecomes("frame of 21 bytes"));

    const auto file = folder_.Write("message.txt", std::string_view("a\r\n"));
    AnswerFileDialog(QString::fromStdString(file.string()));
    panel().OnLoadMessageText();
    EXPECT_TRUE(TextInfoBecomes("frame of 13 bytes"));
}

TEST_F(PreviewTest, TextPreviewTellsWhyAMessageCannotBeSent) {
    // 4,096 blank cells of 16 bytes and the frame's 7: one cell too many.
    Type(QString(4096, QLatin1Char('x')));
    ASSERT_TRUE(
        TextInfoBecomes("not sendable: message needs 65,543 bytes; a frame holds at most 65,535"));
    EXPECT_TRUE(PaintedLitDots(Preview("text-preview")).empty());
}

TEST_F(PreviewTest, PreviewCaptionsFollowTheLanguage) {
    panel().ShowLanguage(0);
    EXPECT_EQ(Preview("logo-preview").Text().toStdString(), "无图片");
    EXPECT_EQ(TextInfo().toStdString(), "帧长 7 字节");
    panel().ShowLanguage(1);
    EXPECT_EQ(Preview("logo-preview").Text().toStdString(), "no picture");
}

}  // namespace
}  // namespace screensetup::testing
