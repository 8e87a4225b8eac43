// Devices that go away and simulators started and stopped without end, on real
// pseudo-terminals: clear outcomes, no crash, nothing left behind.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/command_frame.h"
#include "port/qt_serial_port.h"
#include "port/serial_session.h"
#include "simulator/indicator_frames.h"
#include "simulator/weight_simulator.h"
#include "tests/support/held_pause.h"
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

// Reads the master side on a thread so a streaming writer never fills the pty. Bytes
// that follow a mark written to the device are counted apart, so a test learns what
// came before the mark without guessing how long the reading thread lags behind.
class Drain {
  public:
    static constexpr std::string_view kMark = "--mark--";

    explicit Drain(Pty& pty) : pty_(pty), thread_([this] { Run(); }) {}
    ~Drain() {
        stop_ = true;
        thread_.join();
    }
    std::size_t bytes() const { return bytes_; }

    // Writes the mark to the device behind everything written to it so far and waits
    // until it has been read; false if it never arrives.
    bool Mark() {
        const int device = open(pty_.path().c_str(), O_WRONLY | O_NOCTTY);
        if (device < 0) {
            return false;
        }
        const bool written =
            write(device, kMark.data(), kMark.size()) == static_cast<ssize_t>(kMark.size());
        close(device);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (written && !marked_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return marked_;
    }
    // Bytes before the mark (the mark not counted), once Mark() has returned true.
    std::size_t beforeMark() const { return beforeMark_; }
    // Bytes that have come after the mark.
    std::size_t afterMark() const { return bytes_ - beforeMark_ - kMark.size(); }

  private:
    void Run() {
        while (!stop_) {
            const auto read = pty_.Read(4096, 20ms);
            if (!marked_) {
                seen_.append(read.begin(), read.end());
                if (const auto at = seen_.find(kMark); at != std::string::npos) {
                    beforeMark_ = bytes_ + at - (seen_.size() - read.size());
                    marked_ = true;
                }
                // Keep only what could still be the start of the mark.
                if (seen_.size() > kMark.size()) {
                    seen_.erase(0, seen_.size() - kMark.size());
                }
            }
            bytes_ += read.size();
        }
    }
    Pty& pty_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytes_{0};
    std::string seen_;  // the reading thread's own
    std::atomic<std::size_t> beforeMark_{0};
    std::atomic<bool> marked_{false};
    std::thread thread_;
};

// Waits until done() holds, at most 30 s, for what only a busy machine delays.
template <typename Done>
bool WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class QuietPanel : public SimulatorObserver {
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
    testing::HeldPause pause;
    SerialSession session(port, pause);
    int pausesBeforeUnplug = 0;
    std::thread unplug([&] {
        // Two pieces go out; the device goes away during the pause after the second.
        EXPECT_EQ(pty->Read(128, 30s).size(), 128u);
        pause.Release();
        EXPECT_EQ(pty->Read(128, 30s).size(), 128u);
        pausesBeforeUnplug = pause.Entered();
        pty->CloseMaster();
        pause.ReleaseAll();
    });
    const SessionOutcome outcome =
        session.Run({link.string(), 6, true}, [&] { return FrameOutcome::Built(text); });
    unplug.join();
    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::WriteFailed) << outcome.Describe(link);
    // The second piece counts once its drain has confirmed it; the device may vanish
    // before that, so at least the first piece is counted.
    EXPECT_GE(outcome.bytesWritten, 128u);
    EXPECT_LT(outcome.bytesWritten, text.size());
    EXPECT_NE(outcome.Describe(link.string()).find("failed after"), std::string::npos);
    // Noticed at the next piece, not after the whole message's 32 pauses.
    EXPECT_LE(pause.Entered(), pausesBeforeUnplug + 1);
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
    const std::size_t frameSize = BuildIndicatorFrame(0, 4)->size();
    {
        Drain drain(pty);
        WeightSimulator simulator(panel, [] { return std::make_unique<QtSerialPort>(); });
        for (int cycle = 0; cycle < 1000; ++cycle) {
            ASSERT_TRUE(simulator.Start(pty.path(), 6)) << "cycle " << cycle;
            if (cycle % 100 == 0) {
                // Now and then a run streams a while: two frames reach the screen.
                const std::size_t before = drain.bytes();
                ASSERT_TRUE(WaitUntil([&] { return drain.bytes() >= before + 2 * frameSize; }))
                    << "cycle " << cycle;
            }
            simulator.Stop();  // the next Start comes right after
        }
        simulator.Wait();
        // Everything the runs wrote is ahead of the mark; a stream that went on after its
        // stop would put frames behind it, ten a second.
        ASSERT_TRUE(drain.Mark());
        EXPECT_GT(drain.beforeMark(), 0u);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(drain.afterMark(), 0u) << "a stream went on after its stop";
    }
    EXPECT_EQ(panel.failedRuns, 0);
    EXPECT_EQ(CountEntries("/proc/self/fd"), fdsBefore);
    EXPECT_EQ(CountEntries("/proc/self/task"), threadsBefore);
}

}  // namespace
}  // namespace screensetup
