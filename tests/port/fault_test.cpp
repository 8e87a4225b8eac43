// Devices that go away and simulators started and stopped without end, on real
// pseudo-terminals: clear outcomes, no crash, nothing left behind.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/command_frame.h"
#include "port/qt_serial_port.h"
#include "port/serial_session.h"
#include "simulator/weight_simulator.h"
#include "tests/support/pty.h"
#include "tests/support/qt_application.h"

namespace screensetup {
namespace {

using namespace std::chrono_literals;
using testing::Pty;

const auto* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new testing::QtApplication<QCoreApplication>);

std::size_t CountEntries(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// Reads the master side on a thread so a streaming writer never fills the pty.
class Drain {
  public:
    explicit Drain(Pty& pty) : pty_(pty), thread_([this] { Run(); }) {}
    ~Drain() {
        stop_ = true;
        thread_.join();
    }
    std::size_t bytes() const { return bytes_; }

  private:
    void Run() {
        while (!stop_) {
            bytes_ += pty_.Read(4096, 20ms).size();
        }
    }
    Pty& pty_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytes_{0};
    std::thread thread_;
};

class QuietPanel : public SimulatorPanel {
  public:
    int ProtocolIndex() override { return 0; }
    int ReadingIndex() override { return 4; }
    void SetRunning(bool) override {}
    void SimulationEnded(const SimulationOutcome& outcome) override {
        if (outcome.end != SimulationOutcome::End::Stopped) {
            ++failedRuns;
        }
    }
    std::atomic<int> failedRuns{0};
};

TEST(PortFaults, ALongTextMessageInterruptedByUnpluggingEndsClearlyAndTheNextSendWorks) {
    const auto link =
        std::filesystem::temp_directory_path() / ("screensetup-unplug-" + std::to_string(getpid()));
    std::filesystem::remove(link);
    auto pty = std::make_unique<Pty>();
    ASSERT_TRUE(pty->ok());
    std::filesystem::create_symlink(pty->path(), link);

    // 4,001 bytes: 31 pieces of 128 and the rest, each followed by 200 ms.
    const CommandFrame text =
        BuildCommandFrame(CMD_TEXT_MESSAGE, std::vector<std::uint8_t>(3994, 0x5A));
    QtSerialPort port;
    SleepPause pause;
    SerialSession session(port, pause);
    std::chrono::steady_clock::time_point unpluggedAt;
    std::thread unplug([&] {
        ASSERT_EQ(pty->Read(256).size(), 256u);  // two pieces have gone out
        unpluggedAt = std::chrono::steady_clock::now();
        pty->CloseMaster();
    });
    const SessionOutcome outcome =
        session.Run({link.string(), 6, true}, [&] { return FrameOutcome::Built(text); });
    const auto noticedAfter = std::chrono::steady_clock::now() - unpluggedAt;
    unplug.join();
    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::WriteFailed) << outcome.Describe(link);
    EXPECT_GE(outcome.bytesWritten, 256u);
    EXPECT_LT(outcome.bytesWritten, text.size());
    EXPECT_NE(outcome.Describe(link.string()).find("failed after"), std::string::npos);
    EXPECT_LT(noticedAfter, 2s);  // at the next piece, not after the whole message
    EXPECT_FALSE(port.IsOpen());

    // The device comes back under the same name.
    pty = std::make_unique<Pty>();
    ASSERT_TRUE(pty->ok());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty->path(), link);
    const CommandFrame language = {0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x01, 0x91};
    const SessionOutcome again =
        session.Run({link.string(), 0, false}, [&] { return FrameOutcome::Built(language); });
    EXPECT_TRUE(again.sent()) << again.Describe(link.string());
    EXPECT_EQ(pty->Read(language.size()), language);
    std::filesystem::remove(link);
}

TEST(PortFaults, AThousandStartsAndStopsLoseNoStopAndLeaveNothingBehind) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    QuietPanel panel;
    const std::size_t fdsBefore = CountEntries("/proc/self/fd");
    const std::size_t threadsBefore = CountEntries("/proc/self/task");
    {
        Drain drain(pty);
        WeightSimulator simulator(panel, [] { return std::make_unique<QtSerialPort>(); });
        for (int cycle = 0; cycle < 1000; ++cycle) {
            ASSERT_TRUE(simulator.Start(pty.path(), 6)) << "cycle " << cycle;
            if (cycle % 100 == 0) {
                std::this_thread::sleep_for(120ms);  // now and then a run streams a while
            }
            simulator.Stop();  // the next Start comes right after
        }
        simulator.Wait();
        const std::size_t settled = drain.bytes();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(drain.bytes(), settled) << "a stream went on after its stop";
        EXPECT_GT(settled, 0u);
    }
    EXPECT_EQ(panel.failedRuns, 0);
    EXPECT_EQ(CountEntries("/proc/self/fd"), fdsBefore);
    EXPECT_EQ(CountEntries("/proc/self/task"), threadsBefore);
}

}  // namespace
}  // namespace screensetup
