// Start and Stop of the weight simulator: the buttons it holds, the frames it streams, the
// port it keeps busy, and a panel closed while it streams.
#include <QRadioButton>
#include <QTest>

#include <algorithm>

#include "link/hex.h"
#include "simulator/indicator_frames.h"
#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

constexpr int kHeldWhileStreaming[] = {
    IDC_START_SIMULATION, IDC_SET_TEXT_MESSAGE,    IDC_SET_LINK_SETTINGS,
    IDC_SET_CLOCK,        IDC_SET_DISPLAY_MODE,    IDC_SET_LOGO,
    IDC_SET_NO_SIGNAL,    IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE};
constexpr int kTimeoutMs = 5000;

bool EndsWith(const Bytes& bytes, const Bytes& tail) {
    return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

class SimulatorTest : public PanelTest {
  public:
    // Start, then wait for the worker to have the port and switch the buttons.
    void StartStreaming() {
        Click(IDC_START_SIMULATION);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Button(IDC_STOP_SIMULATION)->isEnabled(); },
                                    kTimeoutMs));
    }
    // Waits until the device has received a frame ending in tail after the bytes so far.
    bool Receives(const Bytes& tail) {
        const std::size_t before = device_.Received().size();
        return QTest::qWaitFor(
            [&] {
                const Bytes received = device_.Received();
                return received.size() > before && EndsWith(received, tail);
            },
            kTimeoutMs);
    }
};

TEST_F(SimulatorTest, StreamingHoldsTheSetButtonsAndThePortUntilStopped) {
    Control<QRadioButton>(IDC_LOGO_PICTURE)->click();  // enables the logo import
    // Typed just now, before any tick has stored it: the stream goes where the panel shows.
    SelectorOf(IDC_PORT)->setEditText("/dev/ttyUSB7");

    StartStreaming();

    for (const int id : kHeldWhileStreaming) {
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Button(IDC_IMPORT_LOGO)->isEnabled());  // the radios own the two imports
    EXPECT_FALSE(Button(IDC_IMPORT_NO_SIGNAL)->isEnabled());
    EXPECT_TRUE(Receives(Hex("30 30 30 2E 30 30 30 3D")));  // protocol 1, "0.000"

    // The next frame follows the selectors.
    SelectorOf(IDC_PROTOCOL)->setCurrentIndex(2);
    SelectorOf(IDC_READING)->setCurrentIndex(2);
    EXPECT_TRUE(Receives(Hex("02 24 30 20 30 30 30 31 32 33 0D 0A")));  // protocol 3, "+1.23"

    // A language change finds the port busy and relabels nothing.
    ChooseLanguage(0);
    EXPECT_EQ(panel().StatusText().toStdString(),
              "language not sent: the weight simulator is using /dev/ttyUSB7");
    EXPECT_EQ(Button(IDC_SET_LINK_SETTINGS)->text().toStdString(), "apply");

    Click(IDC_STOP_SIMULATION);
    ProcessEvents();
    for (const int id : kHeldWhileStreaming) {
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Button(IDC_STOP_SIMULATION)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !device_.Held(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return panel().StatusText().startsWith("sent ") &&
                   panel().StatusText().endsWith(" frames to /dev/ttyUSB7");
        },
        kTimeoutMs))
        << panel().StatusText().toStdString();

    Click(IDC_SET_LINK_SETTINGS);
    EXPECT_EQ(Sessions().back(), "FF FF FF 87 00 09 00 00 8D");
    EXPECT_EQ(Events().front().name, "/dev/ttyUSB7");
}

TEST_F(SimulatorTest, ATypedReadingStreamsOnlyWhenItsProtocolCarriesIt) {
    SelectorOf(IDC_READING)->setEditText("-1234.56");
    Button(IDC_START_SIMULATION)->click();
    ProcessEvents();
    EXPECT_EQ(panel().StatusText().toStdString(),
              "not started: protocol 1 shows at most 7 characters, sign and point included: "
              "-1234.56 has 8");
    EXPECT_FALSE(Button(IDC_STOP_SIMULATION)->isEnabled());
    EXPECT_TRUE(device_.Received().empty());

    SelectorOf(IDC_READING)->setEditText("-12.5");
    StartStreaming();
    EXPECT_TRUE(Receives(*BuildIndicatorFrameForReading(0, "-12.5")));
    // A fixed reading chosen while streaming takes the typed one's place.
    SelectorOf(IDC_READING)->setCurrentIndex(2);
    EXPECT_TRUE(Receives(*BuildIndicatorFrame(0, 2)));
    Click(IDC_STOP_SIMULATION);
}

TEST_F(SimulatorTest, StartOnAPortThatCannotOpenChangesNoButton) {
    SetPortPresent(false);

    Click(IDC_START_SIMULATION);

    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return panel().StatusText() == "not started: COM1: no such device"; }, kTimeoutMs))
        << panel().StatusText().toStdString();
    EXPECT_TRUE(Button(IDC_START_SIMULATION)->isEnabled());
    EXPECT_FALSE(Button(IDC_STOP_SIMULATION)->isEnabled());
    EXPECT_TRUE(Button(IDC_SET_LINK_SETTINGS)->isEnabled());
}

TEST_F(SimulatorTest, HowARunEndedIsToldInTheChosenLanguage) {
    ChooseLanguage(0);
    SetPortPresent(false);
    Click(IDC_START_SIMULATION);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return panel().StatusText() == QStringLiteral("未启动：COM1：无此设备"); },
        kTimeoutMs))
        << panel().StatusText().toStdString();

    SetPortPresent(true);
    StartStreaming();
    EXPECT_TRUE(Receives(Hex("30 30 30 2E 30 30 30 3D")));
    Click(IDC_STOP_SIMULATION);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return panel().StatusText().startsWith(QStringLiteral("已发送 ")) &&
                   panel().StatusText().endsWith(QStringLiteral(" 帧到 COM1"));
        },
        kTimeoutMs))
        << panel().StatusText().toStdString();
}

TEST_F(SimulatorTest, ClosingThePanelWhileStreamingEndsTheWorker) {
    panel().show();
    StartStreaming();

    panel().close();

    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(device_.Held());  // the worker has let go of the port by the time close returns
}

}  // namespace
}  // namespace screensetup::testing
