// The panel in an operator's hands: long sends that can be cancelled, the focus after a
// command, text typed into selectors and the message edit kept as typed, the chosen
// language in every status, and file dialogs that remember their folders.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "link/hex.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/message_file.h"

namespace screensetup::testing {
namespace {

std::vector<std::uint8_t> AsBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

void ActivateAndShow(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// 501 characters that no font file holds: 7 + 501 x 16 = 8,023 bytes, 63 pieces.
QString LongMessage() {
    return QString(501, u'x');
}

TEST_F(PanelTest, CancelStopsTheSendAfterThePieceOnTheLineAndClosesThePort) {
    Control<QPlainTextEdit>(IDC_MESSAGE)->setPlainText(LongMessage());
    pause_.Hold(true);
    QTimer::singleShot(0, &panel(), [this] {
        // From its first moment the send shows: the status, every button disabled, and a
        // progress line with its text.
        EXPECT_EQ(panel().StatusText().toStdString(), "sending text message to COM1…");
        for (const int id : {IDC_SET_TEXT_MESSAGE, IDC_SET_CLOCK, IDC_IMPORT_PICTURE}) {
            EXPECT_FALSE(Button(id)->isEnabled()) << id;
        }
        auto* progress = panel().findChild<QProgressDialog*>("sendProgress");
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->labelText().toStdString(), "opening COM1…");
        // Eight pieces out, the eighth pause under way: Cancel.
        for (int piece = 1; piece < 8; ++piece) {
            ASSERT_TRUE(pause_.WaitForPause(piece));
            pause_.Release();
        }
        ASSERT_TRUE(pause_.WaitForPause(8));
        progress->show();  // as after a second
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        // The piece on the line still goes: the window stays until the port is closed.
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->labelText().toStdString(), "cancelling…");
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_EQ(panel().StatusText().toStdString(), "cancelling text message…");
        QTest::keyClick(progress, Qt::Key_Escape);  // no way to hide it either
        EXPECT_TRUE(progress->isVisible());
        pause_.Release();
    });
    Click(IDC_SET_TEXT_MESSAGE);
    EXPECT_EQ(panel().findChild<QProgressDialog*>("sendProgress"), nullptr);
    // The buttons are back, each as its group has it.
    EXPECT_TRUE(Button(IDC_SET_CLOCK)->isEnabled());
    EXPECT_TRUE(Button(IDC_IMPORT_PICTURE)->isEnabled());
    EXPECT_FALSE(Button(IDC_IMPORT_LOGO)->isEnabled());  // the logo's mode takes none

    EXPECT_EQ(panel().StatusText().toStdString(),
              "text message cancelled after 1,024 of 8,023 bytes");
    ASSERT_EQ(Sessions().size(), 1u);
    EXPECT_EQ(Sessions().front(), FormatHex(Hex("FF FF FF 81 1F 57") + Repeat(0x00, 1024 - 6)));
    EXPECT_EQ(Events().back().kind, PortEvent::Kind::Close);
    EXPECT_FALSE(device_.Held());
}

TEST_F(PanelTest, ClickingDuringASendIsDiscardedNotReplayed) {
    ActivateAndShow(panel());
    Control<QPlainTextEdit>(IDC_MESSAGE)->setPlainText(LongMessage());
    pause_.Hold(true);
    QTimer::singleShot(0, &panel(), [this] {
        ASSERT_TRUE(pause_.WaitForPause(1));
        QTest::mouseClick(Button(IDC_SET_CLOCK), Qt::LeftButton);
        QTest::keyClick(Edit(IDC_SPACING), Qt::Key_Escape);  // no close either
        pause_.Release();
        for (int piece = 2; piece <= 63; ++piece) {
            ASSERT_TRUE(pause_.WaitForPause(piece));
            pause_.Release();
        }
    });
    Click(IDC_SET_TEXT_MESSAGE);
    QTest::qWait(50);  // anything replayed would arrive now

    EXPECT_EQ(Sessions().size(), 1u);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().StatusText().startsWith("text message sent (8,023 bytes) to COM1"))
        << panel().StatusText().toStdString();
    // No font files here: every character went out blank, and the status says so.
    EXPECT_TRUE(panel().StatusText().endsWith(" (501 characters in no font file, sent blank)"))
        << panel().StatusText().toStdString();
}

TEST_F(PanelTest, ClosingDuringASendAsksAndCancelsOrWaits) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "wait");
        panel().show();
        Control<QPlainTextEdit>(IDC_MESSAGE)->setPlainText(LongMessage());
        Click(IDC_SET_TEXT_MESSAGE);  // sent once, so only the send is at stake
        ASSERT_TRUE(panel().isVisible());
        pause_.Hold(true);
        AnswerQuestions(cancel);
        const std::size_t sessions = Sessions().size();
        QTimer::singleShot(0, &panel(), [this, cancel] {
            ASSERT_TRUE(pause_.WaitForPause(1));
            panel().close();
            pause_.Release();
            // Waiting: the rest of the frame goes out, then the panel closes.
            for (int piece = 2; !cancel && piece <= 63; ++piece) {
                ASSERT_TRUE(pause_.WaitForPause(piece));
                pause_.Release();
            }
        });
        Click(IDC_SET_TEXT_MESSAGE);
        pause_.Hold(false);

        EXPECT_EQ(questionsAsked().back(), Question::CloseDuringSend);
        EXPECT_EQ(Sessions().size(), sessions + 1);
        EXPECT_EQ(Sessions().back().size(), FormatHex(Repeat(0, cancel ? 128 : 8023)).size());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !panel().isVisible(); }, 5000));
    }
}

TEST_F(PanelTest, TheFocusStaysOnTheButtonPressed) {
    ActivateAndShow(panel());
    for (const int id : {IDC_SET_TEXT_MESSAGE, IDC_SET_CLOCK, IDC_SET_DISPLAY_MODE}) {
        Button(id)->setFocus();
        Click(id);
        EXPECT_EQ(QApplication::focusWidget(), Button(id)) << id;
    }
    // Start disables itself: the focus goes to Stop, and back to Start after Stop.
    Button(IDC_START_SIMULATION)->setFocus();
    Click(IDC_START_SIMULATION);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button(IDC_STOP_SIMULATION)->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), Button(IDC_STOP_SIMULATION));
    Click(IDC_STOP_SIMULATION);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button(IDC_START_SIMULATION)->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), Button(IDC_START_SIMULATION));
}

TEST_F(PanelTest, SelectorsTakeTypedTextAsTyped) {
    ActivateAndShow(panel());
    const struct {
        int id;
        const char* typed;
    } cases[] = {{IDC_UNIT, "KG"}, {IDC_PC_BAUD, "1"}, {IDC_SCROLL_SPEED, "3"}};
    for (const auto& c : cases) {
        Selector* selector = SelectorOf(c.id);
        selector->setFocus();
        selector->lineEdit()->selectAll();
        QTest::keyClicks(selector->lineEdit(), c.typed);
        Edit(IDC_SPACING)->setFocus();  // leaving the selector
        EXPECT_EQ(selector->currentText().toStdString(), c.typed) << c.id;
    }
    EXPECT_EQ(SelectorOf(IDC_UNIT)->SelectionIndex(), -1);  // "KG" is no item

    // Typing a language's name and leaving sends nothing and relabels nothing.
    Selector* language = SelectorOf(IDC_LANGUAGE);
    language->setFocus();
    language->lineEdit()->selectAll();
    // Typed as an input method delivers it: one key event carrying the text.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中文"));
    QApplication::sendEvent(language->lineEdit(), &typed);
    ASSERT_EQ(language->currentText().toStdString(), "中文");
    QTest::keyClick(language->lineEdit(), Qt::Key_Tab);
    QTest::keyClick(language->lineEdit(), Qt::Key_Return);
    WaitForSend(panel());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
}

TEST_F(PanelTest, TheMessageKeepsEveryCharacterThroughLoadSaveAndSend) {
    // No-break space, a lone CR, U+2028, U+2029 and Chinese (a file holds one line).
    const std::u16string text = u"a\u00A0b\rc\u2028d\u2029e\u4E2D";
    const auto original = folder_.Write("original.txt", EncodeMessageFile(text));
    AnswerFileDialog(QString::fromStdString(original.string()));
    panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT))->trigger();

    // Typing at the end keeps what was loaded before it.
    auto* message = Control<QPlainTextEdit>(IDC_MESSAGE);
    message->moveCursor(QTextCursor::End);
    QTest::keyClicks(message, "g");

    const auto saved = folder_ / "saved.txt";
    AnswerFileDialog(QString::fromStdString(saved.string()));
    panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT))->trigger();
    // The lone CR is a line break, kept and sent as CR LF.
    const std::u16string kept = u"a\u00A0b\r\nc\u2028d\u2029e\u4E2Dg";
    EXPECT_EQ(ReadAll(saved), ReadAll(folder_.Write("expected.txt", EncodeMessageFile(kept))));

    Click(IDC_SET_TEXT_MESSAGE);  // 12 code units, each a blank cell here
    EXPECT_EQ(Sessions().back().size(), FormatHex(Repeat(0, 7 + 12 * 16)).size());
}

TEST_F(PanelTest, TypedLineBreaksPastedLineEndsAndLongMessagesSurviveSaveAndLoad) {
    ActivateAndShow(panel());
    auto* message = Control<QPlainTextEdit>(IDC_MESSAGE);
    QAction* save = panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT));
    QAction* load = panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT));
    const std::string mark = "[screensetup message: every line below]\r\n";
    const auto saveAndReload = [&](const char* name) {
        const auto file = folder_ / name;
        AnswerFileDialog(QString::fromStdString(file.string()));
        save->trigger();
        const auto bytes = ReadAll(file);
        message->setPlainText("zzz");
        load->trigger();
        return bytes;
    };

    // Typed AB, Enter, CD: the file holds both lines, and they load back.
    message->setFocus();
    QTest::keyClicks(message, "AB");
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, "CD");
    EXPECT_EQ(saveAndReload("typed.txt"), AsBytes(mark + "AB\r\nCD\r\n"));
    EXPECT_EQ(message->toPlainText().toStdString(), "AB\nCD");
    // Saved again after the load: the same bytes.
    EXPECT_EQ(saveAndReload("again.txt"), AsBytes(mark + "AB\r\nCD\r\n"));

    // Pasted at the end: a lone CR and a lone LF are line breaks as any other, CR LF.
    message->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("1\r2\n3\r\n4"));
    message->paste();
    EXPECT_EQ(saveAndReload("pasted.txt"), AsBytes(mark + "AB\r\nCD1\r\n2\r\n3\r\n4\r\n"));

    // Longer than one line of a file held: every character comes back.
    const std::string longText(500, 'x');
    message->setPlainText(QString::fromStdString(longText));
    EXPECT_EQ(saveAndReload("long.txt"), AsBytes(mark + longText + "\r\n"));
    EXPECT_EQ(message->toPlainText().toStdString(), longText);
}

TEST_F(PanelTest, StatusAndQuestionsSpeakTheChosenLanguage) {
    ChooseLanguage(0);
    EXPECT_EQ(panel().StatusText().toStdString(), "语言已发送（8 字节）到 COM1");
    Edit(IDC_SPACING)->setText("300");
    Click(IDC_SET_DISPLAY_MODE);
    EXPECT_EQ(panel().StatusText().toStdString(), "显示模式未发送：间隔 300 不在 0～64 之间");
    SetPortPresent(false);
    Click(IDC_SET_CLOCK);
    EXPECT_EQ(panel().StatusText().toStdString(), "时间未发送：COM1：无此设备");
}

TEST_F(PanelTest, ALanguageChangeKeepsTextTypedIntoASelector) {
    SelectorOf(IDC_STABLE_DELAY)->setEditText("6");
    SelectorOf(IDC_UNIT)->setCurrentIndex(0);
    ChooseLanguage(0);
    EXPECT_EQ(SelectorOf(IDC_STABLE_DELAY)->currentText().toStdString(), "6");
    EXPECT_EQ(SelectorOf(IDC_UNIT)->currentText().toStdString(), "吨");  // a choice follows
    Click(IDC_SET_DISPLAY_MODE);  // "6" is no item: sent as no selection, as before
    EXPECT_EQ(Sessions().back(), "FF FF FF 86 00 0F 01 FF 00 80 00 00 00 00 12");
}

TEST_F(PanelTest, FileDialogsStartInTheFolderLastUsedForTheirKind) {
    const TempDir pictures;
    const TempDir messages;
    EXPECT_TRUE(fileDialogFolder().isEmpty());

    AnswerFileDialog(QString::fromStdString((messages / "m.txt").string()));
    panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT))->trigger();
    AnswerFileDialog(QString::fromStdString((pictures / "p.bmp").string()));
    Click(IDC_IMPORT_PICTURE);
    EXPECT_TRUE(fileDialogFolder().isEmpty());  // the first picture dialog: no folder yet

    AnswerFileDialog(QString());  // cancelled: the folder stays
    panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT))->trigger();
    EXPECT_EQ(fileDialogFolder().toStdString(), messages.path().string());
    Click(IDC_IMPORT_PICTURE);
    EXPECT_EQ(fileDialogFolder().toStdString(), pictures.path().string());
}

}  // namespace
}  // namespace screensetup::testing
