// The settings and text Set buttons: the bytes each sends, the checks that stop a frame,
// the PC baud rate that follows the screen's, and the message text files.
#include <gmock/gmock.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <functional>

#include "link/hex.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/held_pause.h"

namespace screensetup::testing {
namespace {

struct SetCase {
    const char* name;
    std::function<void(PanelTest&)> change;  // what the operator does before the press
    int button;
    Bytes frame;
    const char* pacing;
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name;
}

std::string CommandName(int button) {
    switch (button) {
        case IDC_SET_LINK_SETTINGS:
            return "link settings";
        case IDC_SET_CLOCK:
            return "clock";
        case IDC_SET_DISPLAY_MODE:
            return "display mode";
        case IDC_SET_TEXT_MESSAGE:
            return "text message";
        case IDC_SET_PICTURE_MESSAGE:
            return "picture message";
        case IDC_SET_LOGO:
            return "logo";
        case IDC_SET_NO_SIGNAL:
            return "no-signal screen";
        default:
            return "?";
    }
}

class SetButtons : public PanelTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetButtons, SendTheFrameOfWhatTheControlsShow) {
    if (GetParam().change) {
        GetParam().change(*this);
    }

    Click(GetParam().button);

    EXPECT_EQ(Sessions(), std::vector<std::string>{FormatHex(GetParam().frame)});
    EXPECT_EQ(Pacing(), GetParam().pacing);
    const std::vector<PortEvent> events = Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].name, "COM1");
    // Only the text message holds DTR and RTS off.
    EXPECT_EQ(events[1].settings.modemLinesOff, GetParam().button == IDC_SET_TEXT_MESSAGE);
    EXPECT_EQ(BaudRates(), std::vector<std::uint32_t>{600});
    // Each outcome names its command.
    EXPECT_THAT(panel().StatusText().toStdString(),
                ::testing::StartsWith(CommandName(GetParam().button) + " sent (" +
                                      std::to_string(GetParam().frame.size()) + " bytes) to COM1"));
}

void SetTexts(PanelTest& test, int dateOrTime, const char* text) {
    test.Edit(dateOrTime)->setText(text);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, SetButtons,
    ::testing::Values(
        SetCase{"LinkDefaults", {}, IDC_SET_LINK_SETTINGS, Hex("FF FF FF 87 00 09 00 00 8D"), "W9"},
        SetCase{"Link9600None",
                [](PanelTest& t) {
                    t.SelectorOf(IDC_SCREEN_BAUD)->setCurrentIndex(4);
                    t.SelectorOf(IDC_SCREEN_PARITY)->setCurrentIndex(2);
                },
                IDC_SET_LINK_SETTINGS, Hex("FF FF FF 87 00 09 04 02 93"), "W9"},
        SetCase{"ClockTyped",
                [](PanelTest& t) {
                    SetTexts(t, IDC_DATE, "14-05-06");
                    SetTexts(t, IDC_TIME, "12:30:45");
                },
                IDC_SET_CLOCK, Hex("FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"), "W13"},
        SetCase{"ClockLeapDay",
                [](PanelTest& t) {
                    SetTexts(t, IDC_DATE, "16-02-29");
                    SetTexts(t, IDC_TIME, "23:59:59");
                },
                IDC_SET_CLOCK, Hex("FF FF FF 88 00 0D 10 02 1D 17 3B 3B 4E"), "W13"},
        SetCase{"ClockSeparatorsSwapped",
                [](PanelTest& t) {
                    SetTexts(t, IDC_DATE, "14:05:06");
                    SetTexts(t, IDC_TIME, "12-30-45");
                },
                IDC_SET_CLOCK, Hex("FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"), "W13"},
        SetCase{"ModeDefaults",
                {},
                IDC_SET_DISPLAY_MODE,
                Hex("FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16"),
                "W15"},
        SetCase{"ModeShowDateOnly",
                [](PanelTest& t) { t.Control<QCheckBox>(IDC_SHOW_DATE)->setChecked(true); },
                IDC_SET_DISPLAY_MODE, Hex("FF FF FF 86 00 0F 01 02 01 80 01 00 00 00 17"), "W15"},
        SetCase{"ModeSpacing0", [](PanelTest& t) { t.Edit(IDC_SPACING)->setText("0"); },
                IDC_SET_DISPLAY_MODE, Hex("FF FF FF 86 00 0F 01 02 01 00 00 00 00 00 96"), "W15"},
        SetCase{"ModeSelectionsAndATypedUnit",
                [](PanelTest& t) {
                    t.SelectorOf(IDC_SCROLL_SPEED)->setCurrentIndex(2);  // "4" seconds a screen
                    t.SelectorOf(IDC_STABLE_DELAY)->setCurrentIndex(5);  // always
                    t.SelectorOf(IDC_UNIT)->setEditText("lb");           // typed: no item
                    t.SelectorOf(IDC_DIRECTION)->setCurrentIndex(1);     // left to right
                },
                IDC_SET_DISPLAY_MODE, Hex("FF FF FF 86 00 0F 03 05 FF 80 00 00 00 01 1A"), "W15"},
        SetCase{"EmptyMessage", {}, IDC_SET_TEXT_MESSAGE, Hex("FF FF FF 81 00 07 85"), "W7 P200"},
        // A line break is CR LF: two characters, each a blank cell of 16 bytes here.
        SetCase{
            "MessageWithALineBreak",
            [](PanelTest& t) { t.Control<QPlainTextEdit>(IDC_MESSAGE)->setPlainText("ab\ncd"); },
            IDC_SET_TEXT_MESSAGE, Hex("FF FF FF 81 00 67") + Repeat(0x00, 96) + Hex("E5"),
            "W103 P200"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    std::function<void(PanelTest&)> change;
    int button;
    const char* status;
};

TEST_F(PanelTest, OutOfRangeValuesOpenAndCloseThePortAndSendNothing) {
    const RefusalCase cases[] = {
        {[](PanelTest& t) { SetTexts(t, IDC_DATE, "14-04-31"); }, IDC_SET_CLOCK,
         "clock not sent: day 31 is not in month 4"},
        {[](PanelTest& t) { SetTexts(t, IDC_DATE, "2014-05-06"); }, IDC_SET_CLOCK,
         "clock not sent: year 2014 is not 0-99"},
        {[](PanelTest& t) { SetTexts(t, IDC_DATE, "300-01-01"); }, IDC_SET_CLOCK,
         "clock not sent: year 300 is not 0-99"},
        {[](PanelTest& t) { SetTexts(t, IDC_TIME, "24:00:00"); }, IDC_SET_CLOCK,
         "clock not sent: hour 24 exceeds 23"},
        {[](PanelTest& t) { t.Edit(IDC_SPACING)->setText("65"); }, IDC_SET_DISPLAY_MODE,
         "display mode not sent: spacing 65 exceeds 64"},
        // 300 used to go out as 44 dots
        {[](PanelTest& t) { t.Edit(IDC_SPACING)->setText("300"); }, IDC_SET_DISPLAY_MODE,
         "display mode not sent: spacing 300 is not 0-64"},
    };
    std::size_t sessions = 0;
    for (const RefusalCase& refusal : cases) {
        refusal.change(*this);
        Click(refusal.button);
        EXPECT_EQ(Sessions().size(), ++sessions) << refusal.status;
        EXPECT_EQ(Sessions().back(), "") << refusal.status;
        EXPECT_EQ(panel().StatusText().toStdString(), refusal.status);
        // Back to values that pass, for the next case.
        SetTexts(*this, IDC_DATE, "14-05-06");
        SetTexts(*this, IDC_TIME, "12:30:45");
        Edit(IDC_SPACING)->setText("64");
    }
}

TEST_F(PanelTest, PcBaudFollowsTheScreenBaudForTheNextSession) {
    SelectorOf(IDC_SCREEN_BAUD)->setCurrentIndex(4);  // 9600

    Click(IDC_SET_LINK_SETTINGS);
    Click(IDC_SET_DISPLAY_MODE);

    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentText().toStdString(), "9600");
    // The link settings go out at the rate chosen before the press, the next at 9600.
    EXPECT_EQ(BaudRates(), (std::vector<std::uint32_t>{600, 9600}));
    EXPECT_EQ(Sessions().front(), "FF FF FF 87 00 09 04 00 91");
}

TEST_F(PanelTest, PcBaudKeepsItsItemWhenThePortCannotOpen) {
    SetPortPresent(false);
    SelectorOf(IDC_PC_BAUD)->setCurrentIndex(1);
    SelectorOf(IDC_SCREEN_BAUD)->setCurrentIndex(4);

    Click(IDC_SET_LINK_SETTINGS);

    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentText().toStdString(), "1200");
    EXPECT_EQ(panel().StatusText().toStdString(), "link settings not sent: COM1: no such device");
}

TEST_F(PanelTest, TypedScreenBaudIsRefusedAndThePcKeepsItsRate) {
    // A rate the screen does not know would cut it off: nothing goes out, and the PC
    // stays at its rate, so the next command still reaches the screen.
    SelectorOf(IDC_SCREEN_BAUD)->setEditText("57600");

    Click(IDC_SET_LINK_SETTINGS);
    EXPECT_EQ(panel().StatusText().toStdString(),
              "link settings not sent: the screen's baud rate \"57600\" is not one of its list");
    Click(IDC_SET_DISPLAY_MODE);

    EXPECT_EQ(Sessions(),
              (std::vector<std::string>{"", "FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16"}));
    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentText().toStdString(), "600");

    // Typed exactly as an item, the rate counts as that item.
    SelectorOf(IDC_SCREEN_BAUD)->setEditText("9600");
    Click(IDC_SET_LINK_SETTINGS);
    EXPECT_EQ(Sessions().back(), "FF FF FF 87 00 09 04 00 91");
    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentText().toStdString(), "9600");
}

TEST_F(PanelTest, MessageTextSavesAndLoadsThroughItsCommands) {
    auto* edit = Control<QPlainTextEdit>(IDC_MESSAGE);
    QAction* save = panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT));
    QAction* load = panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(load->shortcut(), QKeySequence("Ctrl+O"));

    // No tick comes between typing and saving: the edit is what gets saved.
    edit->setPlainText("abc");
    const auto file = folder_ / "message.txt";
    AnswerFileDialog(QString::fromStdString(file.string()));
    save->trigger();
    EXPECT_EQ(ReadAll(file), Hex("61 62 63 0D 0A"));
    EXPECT_EQ(panel().StatusText().toStdString(), "saved message.txt");

    edit->setPlainText("zzz");
    Edit(IDC_SPACING)->setText("12");  // typed since the last tick; the load leaves it
    load->trigger();
    EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
    EXPECT_EQ(Edit(IDC_SPACING)->text().toStdString(), "12");
    EXPECT_EQ(panel().StatusText().toStdString(), "loaded message.txt");

    const auto empty = folder_.Write("empty.txt", std::string_view());
    AnswerFileDialog(QString::fromStdString(empty.string()));
    load->trigger();
    EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
    EXPECT_EQ(panel().StatusText().toStdString(), "cannot read or write empty.txt");
    EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace screensetup::testing

namespace screensetup::testing {
namespace {

TEST(PanelSend, ALongSendShowsItsProgressAndAClosingWaitsForIt) {
    MemoryDevice device;
    HeldPause pause;
    PanelSetup setup;
    setup.makePort = [&device] { return std::make_unique<MemorySerialPort>(device); };
    setup.pause = &pause;
    std::vector<Question> asked;
    setup.ask = [&asked](Question question, QWidget*, const QString&) {
        asked.push_back(question);
        return false;  // wait for the send, then close
    };
    CScreenSetupDlg panel(std::move(setup));
    panel.show();

    // Timers still run while the panel waits for the send. The pause after the first
    // piece ends at once; the one after the last is held until the progress window has
    // appeared (a send still running after 1 s shows it) with the whole frame counted.
    // Then the panel is closed, and only then is the pause let go.
    QString progress;
    bool shownDuringSend = false;
    bool openUntilTheSendEnds = false;
    bool firstLetGo = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &panel, [&] {
        // Only once: the count stays at 1 until the second piece is out, and on a slow
        // machine the timer fires again before then.
        if (!firstLetGo && pause.Entered() == 1) {
            firstLetGo = true;
            pause.Release();
        }
        const auto* window = panel.findChild<QProgressDialog*>("sendProgress");
        if (pause.Entered() < 2 || window == nullptr || !window->isVisible()) {
            return;
        }
        progress = window->labelText();
        if (progress.toStdString() != "sent 136 of 136 bytes") {
            return;  // the count of the last piece is still on its way
        }
        watch.stop();
        shownDuringSend = true;
        panel.close();
        openUntilTheSendEnds = panel.isVisible();
        pause.Release();
    });
    watch.start();
    // A send that never gets that far fails the checks below rather than hanging.
    QTimer::singleShot(60000, &panel, [&] { pause.ReleaseAll(); });
    panel.findChild<QPushButton*>(ControlName(IDC_SET_LOGO))->click();  // 128, pause, 8, pause
    WaitForSend(panel);

    EXPECT_TRUE(shownDuringSend) << progress.toStdString();
    EXPECT_TRUE(openUntilTheSendEnds);
    EXPECT_EQ(pause.Entered(), 2);
    EXPECT_EQ(asked, std::vector<Question>{Question::CloseDuringSend});
    EXPECT_EQ(device.Received().size(), 136u);  // waited for: the whole frame went out
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 5000));
}

}  // namespace
}  // namespace screensetup::testing
