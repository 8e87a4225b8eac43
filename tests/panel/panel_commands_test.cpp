// The settings and text Set buttons: the bytes each sends, the checks that stop a frame,
// the PC baud rate that follows the screen's, and the message text files.
#include <gmock/gmock.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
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
    EXPECT_EQ(events[1].settings.modemLinesOff, GetParam().button == 1020);
    EXPECT_EQ(BaudRates(), std::vector<std::uint32_t>{600});
    EXPECT_THAT(panel().StatusText().toStdString(),
                ::testing::StartsWith("sent " + std::to_string(GetParam().frame.size()) +
                                      " bytes to COM1"));
}

void SetTexts(PanelTest& test, int dateOrTime, const char* text) {
    test.Edit(dateOrTime)->setText(text);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, SetButtons,
    ::testing::Values(
        SetCase{"LinkDefaults", {}, 1017, Hex("FF FF FF 87 00 09 00 00 8D"), "W9"},
        SetCase{"Link9600None",
                [](PanelTest& t) {
                    t.SelectorOf(1003)->setCurrentIndex(4);
                    t.SelectorOf(1011)->setCurrentIndex(2);
                },
                1017, Hex("FF FF FF 87 00 09 04 02 93"), "W9"},
        SetCase{"ClockTyped",
                [](PanelTest& t) {
                    SetTexts(t, 1014, "14-05-06");
                    SetTexts(t, 1013, "12:30:45");
                },
                1018, Hex("FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"), "W13"},
        SetCase{"ClockLeapDay",
                [](PanelTest& t) {
                    SetTexts(t, 1014, "16-02-29");
                    SetTexts(t, 1013, "23:59:59");
                },
                1018, Hex("FF FF FF 88 00 0D 10 02 1D 17 3B 3B 4E"), "W13"},
        SetCase{"ClockSeparatorsSwapped",
                [](PanelTest& t) {
                    SetTexts(t, 1014, "14:05:06");
                    SetTexts(t, 1013, "12-30-45");
                },
                1018, Hex("FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"), "W13"},
        SetCase{
            "ModeDefaults", {}, 1019, Hex("FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16"), "W15"},
        SetCase{"ModeShowDateOnly",
                [](PanelTest& t) { t.Control<QCheckBox>(1027)->setChecked(true); }, 1019,
                Hex("FF FF FF 86 00 0F 01 02 01 80 01 00 00 00 17"), "W15"},
        SetCase{"ModeSpacing300", [](PanelTest& t) { t.Edit(1032)->setText("300"); }, 1019,
                Hex("FF FF FF 86 00 0F 01 02 01 58 00 00 00 00 EE"), "W15"},
        SetCase{"ModeSpacing0", [](PanelTest& t) { t.Edit(1032)->setText("0"); }, 1019,
                Hex("FF FF FF 86 00 0F 01 02 01 00 00 00 00 00 96"), "W15"},
        SetCase{"ModeSelectionsAndATypedUnit",
                [](PanelTest& t) {
                    t.SelectorOf(1010)->setCurrentIndex(2);  // "4" seconds a screen
                    t.SelectorOf(1031)->setCurrentIndex(5);  // always
                    t.SelectorOf(1025)->setEditText("lb");   // typed: no item
                    t.SelectorOf(1030)->setCurrentIndex(1);  // left to right
                },
                1019, Hex("FF FF FF 86 00 0F 03 05 FF 80 00 00 00 01 1A"), "W15"},
        SetCase{"EmptyMessage", {}, 1020, Hex("FF FF FF 81 00 07 85"), "W7 P200"},
        // A line break is CR LF: two characters, each a blank cell of 16 bytes here.
        SetCase{"MessageWithALineBreak",
                [](PanelTest& t) { t.Control<QPlainTextEdit>(1005)->setPlainText("ab\ncd"); }, 1020,
                Hex("FF FF FF 81 00 67") + Repeat(0x00, 96) + Hex("E5"), "W103 P200"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    std::function<void(PanelTest&)> change;
    int button;
    const char* status;
};

TEST_F(PanelTest, OutOfRangeValuesOpenAndCloseThePortAndSendNothing) {
    const RefusalCase cases[] = {
        {[](PanelTest& t) { SetTexts(t, 1014, "14-04-31"); }, 1018,
         "not sent: day 31 is not in month 4"},
        {[](PanelTest& t) { SetTexts(t, 1014, "2014-05-06"); }, 1018,
         "not sent: year 222 exceeds 99"},
        {[](PanelTest& t) { SetTexts(t, 1013, "24:00:00"); }, 1018, "not sent: hour 24 exceeds 23"},
        {[](PanelTest& t) { t.Edit(1032)->setText("65"); }, 1019,
         "not sent: spacing 65 exceeds 64"},
    };
    std::size_t sessions = 0;
    for (const RefusalCase& refusal : cases) {
        refusal.change(*this);
        Click(refusal.button);
        EXPECT_EQ(Sessions().size(), ++sessions) << refusal.status;
        EXPECT_EQ(Sessions().back(), "") << refusal.status;
        EXPECT_EQ(panel().StatusText().toStdString(), refusal.status);
        // Back to values that pass, for the next case.
        SetTexts(*this, 1014, "14-05-06");
        SetTexts(*this, 1013, "12:30:45");
        Edit(1032)->setText("64");
    }
}

TEST_F(PanelTest, PcBaudFollowsTheScreenBaudForTheNextSession) {
    SelectorOf(1003)->setCurrentIndex(4);  // 9600

    Click(1017);
    Click(1019);

    EXPECT_EQ(SelectorOf(1002)->currentText().toStdString(), "9600");
    // The link settings go out at the rate chosen before the press, the next at 9600.
    EXPECT_EQ(BaudRates(), (std::vector<std::uint32_t>{600, 9600}));
    EXPECT_EQ(Sessions().front(), "FF FF FF 87 00 09 04 00 91");
}

TEST_F(PanelTest, PcBaudKeepsItsItemWhenThePortCannotOpen) {
    SetPortPresent(false);
    SelectorOf(1002)->setCurrentIndex(1);
    SelectorOf(1003)->setCurrentIndex(4);

    Click(1017);

    EXPECT_EQ(SelectorOf(1002)->currentText().toStdString(), "1200");
    EXPECT_EQ(panel().StatusText().toStdString(), "not sent: COM1: no such device");
}

TEST_F(PanelTest, TypedScreenBaudSends0xFFAndLeavesThePcBaudWithoutAnItem) {
    SelectorOf(1003)->setEditText("57600");

    Click(1017);
    Click(1019);

    EXPECT_EQ(Sessions(), std::vector<std::string>{"FF FF FF 87 00 09 FF 00 8C"});
    EXPECT_EQ(SelectorOf(1002)->SelectionIndex(), -1);
    EXPECT_EQ(panel().StatusText().toStdString(), "not sent: no PC baud rate chosen");
}

TEST_F(PanelTest, MessageTextSavesAndLoadsThroughItsCommands) {
    auto* edit = Control<QPlainTextEdit>(1005);
    QAction* save = panel().findChild<QAction*>("1033");
    QAction* load = panel().findChild<QAction*>("1034");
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
    Edit(1032)->setText("12");  // typed since the last tick; the load leaves it
    load->trigger();
    EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
    EXPECT_EQ(Edit(1032)->text().toStdString(), "12");
    EXPECT_EQ(panel().StatusText().toStdString(), "loaded message.txt");

    const auto empty = folder_.Write("empty.txt", std::string_view());
    AnswerFileDialog(QString::fromStdString(empty.string()));
    load->trigger();
    EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
    EXPECT_EQ(panel().StatusText().toStdString(),
              "not loaded: empty.txt cannot be read or is empty");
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
    CScreenSetupDlg panel(std::move(setup));
    panel.show();

    // Timers still run while the panel waits for the send. The pause after the first
    // piece ends at once; the one after the last is held until the progress window has
    // appeared (a send still running after 1 s shows it) with the whole frame counted.
    // Then the panel is closed, and only then is the pause let go.
    QString progress;
    bool shownDuringSend = false;
    bool openUntilTheSendEnds = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &panel, [&] {
        if (pause.Entered() == 1) {
            pause.Release();
        }
        const auto* window = panel.findChild<QDialog*>("sendProgress");
        if (pause.Entered() < 2 || window == nullptr || !window->isVisible()) {
            return;
        }
        progress = window->findChild<QLabel*>()->text();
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
    panel.findChild<QPushButton*>("1036")->click();  // 128 bytes, pause, 8 bytes, pause

    EXPECT_TRUE(shownDuringSend) << progress.toStdString();
    EXPECT_TRUE(openUntilTheSendEnds);
    EXPECT_EQ(pause.Entered(), 2);
    EXPECT_EQ(device.Received(), Hex("FF FF FF 89 00 88 00") + Repeat(0x00, 128) + Hex("0E"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 5000));
}

}  // namespace
}  // namespace screensetup::testing
