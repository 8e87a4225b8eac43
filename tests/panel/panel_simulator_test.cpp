// Start and Stop of the weight simulator: the buttons it holds, the frames it streams, the
// port it keeps busy, and a panel closed while it streams.
#include <QRadioButton>
#include <QTest>

#include <algorithm>

#include "link/hex.h"
#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

constexpr int kHeldWhileStreaming[] = {1022, 1020, 1017, 1018, 1019, 1036, 1037, 1021, 1091};
constexpr int kTimeoutMs = 5000;

bool EndsWith(const Bytes& bytes, const Bytes& tail) {
    return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

class SimulatorTest : public PanelTest {
  public:
    // Start, then wait for the worker to have the port and switch the buttons.
    void StartStreaming() {
        Click(1022);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Button(1024)->isEnabled(); }, kTimeoutMs));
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
    Control<QRadioButton>(1079)->click();  // enables the logo import
    // Typed just now, before any tick has stored it: the stream goes where the panel shows.
    SelectorOf(1001)->setEditText("/dev/ttyUSB7");

    StartStreaming();

    for (const int id : kHeldWhileStreaming) {
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Button(1080)->isEnabled());  // the radios own the two imports
    EXPECT_FALSE(Button(1087)->isEnabled());
    EXPECT_TRUE(Receives(Hex("30 30 30 2E 30 30 30 3D")));  // protocol 1, "0.000"

    // The next frame follows the selectors.
    SelectorOf(1026)->setCurrentIndex(2);
    SelectorOf(1029)->setCurrentIndex(2);
    EXPECT_TRUE(Receives(Hex("02 24 30 20 30 30 30 31 32 33 0D 0A")));  // protocol 3, "+1.23"

    // A language change finds the port busy and relabels nothing.
    SelectorOf(1113)->setCurrentIndex(0);
    EXPECT_EQ(panel().StatusText().toStdString(), "not sent: /dev/ttyUSB7 is busy");
    EXPECT_EQ(Button(1017)->text().toStdString(), "apply");

    Click(1024);
    ProcessEvents();
    for (const int id : kHeldWhileStreaming) {
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Button(1024)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !device_.Held(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return panel().StatusText().startsWith("sent ") &&
                   panel().StatusText().endsWith(" frames to /dev/ttyUSB7");
        },
        kTimeoutMs))
        << panel().StatusText().toStdString();

    Click(1017);
    EXPECT_EQ(Sessions().back(), "FF FF FF 87 00 09 00 00 8D");
    EXPECT_EQ(Events().front().name, "/dev/ttyUSB7");
}

TEST_F(SimulatorTest, StartOnAPortThatCannotOpenChangesNoButton) {
    SetPortPresent(false);

    Click(1022);

    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return panel().StatusText() == "not started: COM1: no such device"; }, kTimeoutMs))
        << panel().StatusText().toStdString();
    EXPECT_TRUE(Button(1022)->isEnabled());
    EXPECT_FALSE(Button(1024)->isEnabled());
    EXPECT_TRUE(Button(1017)->isEnabled());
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
