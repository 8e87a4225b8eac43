// The port layer on real pseudo-terminals: the test holds the master side and reads what
// a session or the simulator writes to the slave device by its path.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "link/command_frame.h"
#include "port/qt_serial_port.h"
#include "port/serial_session.h"
#include "simulator/weight_simulator.h"
#include "tests/support/pty.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

using testing::Pty;

// Initialising this variable registers the environment before main runs, so the application object
// is set up ahead of the first test. GoogleTest takes ownership of the pointer and deletes it.
const auto* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new testing::QtApplication<QCoreApplication>);

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// QSerialPort is at home with an application object, as in the front ends.

FrameBuilder Sends(CommandFrame frame) {
    // The builder owns its copy of the frame, so it does not depend on the caller's variable and
    // can be called more than once.
    return [frame = std::move(frame)] { return FrameOutcome::Built(frame); };
}

TEST(PtyPort, TheOtherSideReadsExactlyTheFramesASessionSends) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const CommandFrame clock = {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x0E,
                                0x05, 0x06, 0x0C, 0x1E, 0x2D, 0x02};
    // 320 payload bytes, the length of a text message of twenty missing glyphs; the
    // preamble value 0xFF also turns up inside it.
    Bytes payload(320);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // 13 is odd, so the 320 bytes run through all 256 values; 0xFF comes at i = 98, where 98 x
        // 13 + 5 = 1279 = 4 x 256 + 255.
        payload[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    const CommandFrame text = BuildCommandFrame(CMD_TEXT_MESSAGE, payload);
    ASSERT_EQ(text.size(), 327u);

    QtSerialPort port;
    SleepPause pause;
    SerialSession session(port, pause);
    const SessionOutcome clockSent = session.Run({pty.path(), 0, false}, Sends(clock));
    EXPECT_TRUE(clockSent.sent()) << clockSent.Describe(pty.path());
    EXPECT_EQ(pty.Read(clock.size()), clock);

    // The same session and port serve a second run, so the first must have left the port ready to
    // be opened again.
    const SessionOutcome textSent = session.Run({pty.path(), 4, true}, Sends(text));
    EXPECT_TRUE(textSent.sent()) << textSent.Describe(pty.path());
    EXPECT_EQ(pty.Read(text.size()), text);
    EXPECT_TRUE(pty.Read(1, 100ms).empty()) << "nothing more than the frames";
    EXPECT_FALSE(port.IsOpen());
}

TEST(PtyPort, ACancelFromAnotherThreadStopsAfterThePieceOnTheLineAndFreesThePort) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const CommandFrame text = BuildCommandFrame(CMD_TEXT_MESSAGE, Bytes(320, 0x5A));
    QtSerialPort port;
    SleepPause pause;
    SerialSession session(port, pause);
    std::stop_source cancel;
    Bytes received;
    // At 600 baud each 128-byte piece holds the line for 2.13 s: the stop comes while the
    // first one is still on it.
    std::thread farSide([&] {
        // Having read 128 bytes proves that the first piece was written before the stop is
        // requested. The pseudo-terminal hands them over at once, well before the 2.13 s are up.
        received = pty.Read(128, 10s);
        cancel.request_stop();
    });

    const SessionOutcome outcome =
        session.Run({pty.path(), 0, true}, Sends(text), {}, cancel.get_token());
    // The join comes before received is touched here, as the other thread writes to it without a
    // lock.
    farSide.join();

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Cancelled) << outcome.Describe(pty.path());
    // The frame has 327 bytes, in pieces of 128, 128 and 71. Together the three checks allow only
    // 128 or 256: whole pieces, at least the first and not all of them.
    EXPECT_EQ(outcome.bytesWritten % 128, 0u);
    EXPECT_GE(outcome.bytesWritten, 128u);
    EXPECT_LT(outcome.bytesWritten, text.size());
    // Picks up a second piece that may have gone out before the stop was noticed, so that what
    // arrived can be compared with the count reported.
    const Bytes rest = pty.Read(text.size(), 300ms);
    received.insert(received.end(), rest.begin(), rest.end());
    EXPECT_EQ(received, Bytes(text.begin(),
                              text.begin() + static_cast<std::ptrdiff_t>(outcome.bytesWritten)));
    EXPECT_FALSE(port.IsOpen());
    QtSerialPort next;
    EXPECT_FALSE(next.Open(pty.path())) << "the port was closed and its lock released";
}

TEST(PtyPort, TurningModemLinesOffIsNoReasonToRefuseAPseudoTerminal) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPort port;
    // Open returns a PortError, which is false on success.
    ASSERT_FALSE(port.Open(pty.path()));
    const PortError error = port.Configure({9600, true});
    EXPECT_FALSE(error) << error.message;
}

TEST(PtyPort, AHeldPortIsBusyForASecondOpenAlsoThroughALink) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    testing::TempDir dir;
    const std::string link = (dir / "screen").string();
    // The link gives the same device a second name, so a lock that went by the typed name would
    // let both opens through.
    std::filesystem::create_symlink(pty.path(), link);

    QtSerialPort holder;
    ASSERT_FALSE(holder.Open(pty.path()));
    for (const std::string& name : {pty.path(), link}) {
        QtSerialPort second;
        const PortError error = second.Open(name);
        // The link must be refused like the device itself, with the message starting with the name
        // that was used.
        EXPECT_EQ(error.kind, PortErrorKind::Busy) << name;
        // The holder is named after "is busy": the lock file and its process.
        EXPECT_TRUE(error.message.starts_with(name + " is busy")) << error.message;
        EXPECT_FALSE(second.IsOpen());
    }

    holder.Close();
    QtSerialPort next;
    EXPECT_FALSE(next.Open(link)) << "the port is free again once closed";
}

TEST(PtyPort, AMissingDeviceIsNamedAsTyped) {
    testing::TempDir dir;
    const std::string missing = (dir / "no-screen-here").string();
    QtSerialPort port;
    const PortError error = port.Open(missing);
    EXPECT_EQ(error.kind, PortErrorKind::NotFound);
    EXPECT_EQ(error.message, missing + ": no such device");
    EXPECT_FALSE(port.IsOpen());
}

// Hands the outcome of a run from the simulator's worker to the waiting test; mutex_ guards
// outcome_. The fixed indexes make every frame the same, which lets the test compare the stream
// byte for byte.
class RecordingPanel : public SimulatorObserver {
  public:
    int ProtocolIndex() override { return 0; }
    int ReadingIndex() override { return 0; }
    void SetRunning(bool) override {}
    void SimulationEnded(const SimulationOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
        ended_.notify_all();
    }
    std::optional<SimulationOutcome> WaitForEnd(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before waiting, so an end reported earlier is not missed, and a
        // spurious wake-up does not count as one. When the limit passes first, the result is
        // empty.
        ended_.wait_for(lock, limit, [&] { return outcome_.has_value(); });
        return outcome_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<SimulationOutcome> outcome_;
};

TEST(PtyPort, TheSimulatorEndsPromptlyWithAClearErrorWhenTheOtherSideGoesAway) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    RecordingPanel panel;
    // Declared after the panel, so it is destroyed first and never outlives the observer it refers
    // to.
    WeightSimulator simulator(panel, [] { return std::make_unique<QtSerialPort>(); });
    ASSERT_TRUE(simulator.Start(pty.path(), 6));

    const Bytes zero = {0x30, 0x30, 0x30, 0x2E, 0x30, 0x30, 0x30, 0x3D};  // "000.000="
    Bytes twoFrames = zero;
    twoFrames.insert(twoFrames.end(), zero.begin(), zero.end());
    // Two whole frames show that the stream is running, so the failure that follows comes from a
    // write to an open port and not from the start.
    EXPECT_EQ(pty.Read(twoFrames.size()), twoFrames);

    pty.CloseMaster();
    // The worker notices the loss when it next uses the port, so the test waits for its report
    // instead of checking at once.
    const std::optional<SimulationOutcome> outcome = panel.WaitForEnd(2s);
    ASSERT_TRUE(outcome.has_value()) << "the worker is still running";
    EXPECT_EQ(outcome->end, SimulationOutcome::End::WriteFailed);
    EXPECT_EQ(outcome->error.kind, PortErrorKind::DeviceLost);
    EXPECT_EQ(outcome->error.message, pty.path() + ": the device was disconnected");
}

}  // namespace
}  // namespace screensetup
