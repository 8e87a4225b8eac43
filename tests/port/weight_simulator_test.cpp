/*
 * Runs the weight simulator, whose worker thread streams indicator frames to a port until it is
 * stopped, reaches a frame limit or fails. A fake panel supplies the selection before each frame
 * and records the button switches and outcomes it is told about. The port is an in-memory device,
 * and most tests inject a pause that records, blocks or yields, which decides how far the worker
 * gets before the test acts. Wait has to come before the checks on a finished run, because the
 * outcome arrives from the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "simulator/weight_simulator.h"
#include "tests/support/memory_serial_port.h"

namespace screensetup {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Kind = PortEvent::Kind;
using End = SimulationOutcome::End;

constexpr const char* kPort = "/dev/ttyUSB0";

// Indicator frames as the weighing indicators send them.
const Bytes kProtocol1Zero = {0x30, 0x30, 0x30, 0x2E, 0x30, 0x30, 0x30, 0x3D};
const Bytes kProtocol1Minus123 = {0x33, 0x32, 0x31, 0x30, 0x30, 0x30, 0x2D, 0x3D};
// 17 bytes, which at ten bits each and 9,600 baud gives the line wait of 17,709 µs expected below.
const Bytes kProtocol2Minus123 = {0x02, 0x2A, 0x33, 0x20, 0x30, 0x30, 0x30, 0x31, 0x32,
                                  0x33, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x0D};
const Bytes kProtocol3Plus123 = {0x02, 0x24, 0x30, 0x20, 0x30, 0x30,
                                 0x30, 0x31, 0x32, 0x33, 0x0D, 0x0A};

// Used from two threads at once: the worker reads the selection and reports, while the test
// changes and reads. The selections are therefore atomic, and the two lists share a mutex whose
// condition variable wakes a waiting test.
class FakePanel : public SimulatorObserver {
  public:
    // Indexes of the panel's current items; -1 means that nothing is selected.
    std::atomic<int> protocol{0};
    std::atomic<int> reading{0};

    int ProtocolIndex() override { return protocol; }
    int ReadingIndex() override { return reading; }
    void SetRunning(bool running) override {
        std::lock_guard lock(mutex_);
        running_.push_back(running);
        changed_.notify_all();
    }
    void SimulationEnded(const SimulationOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        outcomes_.push_back(outcome);
        changed_.notify_all();
    }

    std::vector<bool> Running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }
    std::vector<SimulationOutcome> Outcomes() const {
        std::lock_guard lock(mutex_);
        return outcomes_;
    }
    // Waits until the buttons are in their running state, that is until a run has
    // switched them and nobody has switched them back yet. The limit is generous: a fault
    // fails the test instead of hanging it.
    bool WaitUntilRunning() {
        // Looks at the latest switch, not at whether one ever happened. After earlier runs the
        // list ends in false, so this waits for the new run and is not satisfied by an old one.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return !running_.empty() && running_.back(); });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> running_;
    std::vector<SimulationOutcome> outcomes_;
};

// Records each wait between frames on the device, then lets the test act (change the
// panel's selection, say) before the next frame.
class ScriptedPause : public Pause {
  public:
    ScriptedPause(MemoryDevice& device, std::function<void(int)> afterPause)
        : record_(device), afterPause_(std::move(afterPause)) {}
    void Sleep(std::chrono::milliseconds duration) override {
        record_.Sleep(duration);
        afterPause_(++count_);
    }
    // Forwarded together with SleepUntil, so that deadlines are computed and waited for on the
    // device's clock and line waits are recorded. Neither counts as a pause for the script.
    Clock::time_point Now() override { return record_.Now(); }
    void SleepUntil(Clock::time_point when) override { record_.SleepUntil(when); }

  private:
    RecordingPause record_;
    std::function<void(int)> afterPause_;
    int count_ = 0;
};

// Holds the worker in its wait between frames until the test lets it go.
class GatePause : public Pause {
  public:
    void Sleep(std::chrono::milliseconds) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, so Open can take it. There is no time limit: a test must
        // call Open before it waits for the worker. The gate stays open afterwards, and later
        // sleeps return at once.
        changed_.wait(lock, [&] { return open_; });
    }
    void SleepUntil(Clock::time_point) override {}
    bool WaitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return entered_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Barely waits, so runs stream flat out.
class YieldPause : public Pause {
  public:
    void Sleep(std::chrono::milliseconds) override { std::this_thread::yield(); }
    void SleepUntil(Clock::time_point) override {}
};

// Hands out a new port on each call, all on the same device. The device is captured by reference
// and has to outlive the simulator, so the tests declare it first.
PortFactory PortsOn(MemoryDevice& device) {
    return [&device] { return std::make_unique<MemorySerialPort>(device); };
}

std::vector<Kind> KindsOf(const std::vector<PortEvent>& events) {
    std::vector<Kind> kinds;
    for (const PortEvent& event : events) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

// The script runs inside the pause, between two frames: after the first the reading changes, after
// the second the protocol. The third argument of Start limits the run to three frames, so there
// are two pauses.
TEST(WeightSimulator, StreamsThePanelsChoiceReadAfreshBeforeEveryFrame) {
    MemoryDevice device;
    FakePanel panel;
    ScriptedPause pause(device, [&](int count) {
        if (count == 1) {
            panel.reading = 3;  // "-123"
        } else if (count == 2) {
            panel.protocol = 1;
        }
    });
    WeightSimulator simulator(panel, PortsOn(device), &pause);

    ASSERT_TRUE(simulator.Start(kPort, 4, 3));
    simulator.Wait();

    // The checks below index this list by position, so its kinds are asserted first and a mismatch
    // ends the test.
    const std::vector<PortEvent> events = device.Events();
    // Each frame drained and held for its line time at 9,600 baud (8 bytes: 8,334 µs),
    // then 100 ms; none after the last of the three.
    ASSERT_EQ(
        KindsOf(events),
        (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Write, Kind::Drain, Kind::LineWait,
                           Kind::Pause, Kind::Write, Kind::Drain, Kind::LineWait, Kind::Pause,
                           Kind::Write, Kind::Drain, Kind::LineWait, Kind::Close}));
    EXPECT_EQ(events[0].name, kPort);
    EXPECT_EQ(events[1].settings.baudRate, 9600u);
    EXPECT_FALSE(events[1].settings.modemLinesOff);
    EXPECT_EQ(events[2].bytes, kProtocol1Zero);
    EXPECT_EQ(events[4].wait, 8334us);
    EXPECT_EQ(events[5].pause, 100ms);
    EXPECT_EQ(events[6].bytes, kProtocol1Minus123);
    EXPECT_EQ(events[10].bytes, kProtocol2Minus123);
    EXPECT_EQ(events[12].wait, 17709us);

    EXPECT_EQ(panel.Running(), (std::vector<bool>{true, false}));
    const std::vector<SimulationOutcome> outcomes = panel.Outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    // Reaching the frame limit ends a run as Stopped, the same as a call to Stop.
    EXPECT_EQ(outcomes[0].end, End::Stopped);
    EXPECT_EQ(outcomes[0].Describe(kPort), "sent 3 frames to /dev/ttyUSB0");
}

// The limit of two counts frames sent, not passes. Pass 1 sends; pass 2 has no protocol and pass 3
// no reading, so both just pause; pass 4 sends the second frame and ends the run. That is why
// three pauses stand in a row between the two writes.
TEST(WeightSimulator, APassWithoutACurrentItemSendsNothingAndWaitsAsUsual) {
    MemoryDevice device;
    FakePanel panel;
    ScriptedPause pause(device, [&](int count) {
        if (count == 1) {
            panel.protocol = -1;
        } else if (count == 2) {
            panel.protocol = 2;
            panel.reading = -1;
        } else if (count == 3) {
            panel.reading = 2;  // "+1.23"
        }
    });
    WeightSimulator simulator(panel, PortsOn(device), &pause);

    ASSERT_TRUE(simulator.Start(kPort, 0, 2));
    simulator.Wait();

    // At 600 baud the 8-byte frame adds its 133 ms on the line before the 100 ms pause.
    const std::vector<PortEvent> events = device.Events();
    ASSERT_EQ(KindsOf(events),
              (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Write, Kind::Drain,
                                 Kind::LineWait, Kind::Pause, Kind::Pause, Kind::Pause, Kind::Write,
                                 Kind::Drain, Kind::LineWait, Kind::Close}));
    EXPECT_EQ(events[2].bytes, kProtocol1Zero);
    EXPECT_EQ(events[4].wait, 133334us);
    EXPECT_EQ(events[8].bytes, kProtocol3Plus123);
    EXPECT_EQ(events[10].wait, 200000us);
}

// Start returns true in all four cases: it reports that a run was begun, and the failure arrives
// later through SimulationEnded. Without a baud rate the port is not even opened, so the event
// list is empty.
TEST(WeightSimulator, ARunThatCannotSetUpThePortLeavesThePanelAsItWas) {
    const struct {
        const char* what;
        std::function<void(MemoryDevice&)> prepare;
        int baudIndex;
        End end;
        std::vector<Kind> events;
        const char* described;
    } cases[] = {
        {"port busy",
         [](MemoryDevice& d) { d.FailOpen(PortErrorKind::Busy); },
         0,
         End::NotOpened,
         {Kind::Open},
         "not started: /dev/ttyUSB0 is busy"},
        {"port absent",
         [](MemoryDevice& d) { d.FailOpen(PortErrorKind::NotFound); },
         0,
         End::NotOpened,
         {Kind::Open},
         "not started: /dev/ttyUSB0: no such device"},
        {"settings refused",
         [](MemoryDevice& d) { d.FailConfigure(); },
         0,
         End::NotConfigured,
         {Kind::Open, Kind::Configure, Kind::Close},
         "not started: /dev/ttyUSB0: the device refuses the line settings"},
        {"no baud rate chosen",
         [](MemoryDevice&) {},
         -1,
         End::Refused,
         {},
         "not started: no PC baud rate chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice device;
        c.prepare(device);
        FakePanel panel;
        YieldPause pause;
        WeightSimulator simulator(panel, PortsOn(device), &pause);

        ASSERT_TRUE(simulator.Start(kPort, c.baudIndex));
        simulator.Wait();

        // The buttons are switched once the port is configured, so a run that fails earlier has
        // nothing to switch back.
        EXPECT_TRUE(panel.Running().empty());
        EXPECT_EQ(KindsOf(device.Events()), c.events);
        EXPECT_TRUE(device.Received().empty());
        const std::vector<SimulationOutcome> outcomes = panel.Outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].end, c.end);
        EXPECT_EQ(outcomes[0].Describe(kPort), c.described);
    }
}

TEST(WeightSimulator, AWriteErrorEndsTheRunAndSwitchesThePanelBack) {
    MemoryDevice device;
    // Room for two whole frames, 16 bytes; the third fails, and the outcome counts two.
    device.FailWritesAfter(2 * kProtocol1Zero.size(), PortErrorKind::DeviceLost);
    FakePanel panel;
    YieldPause pause;
    WeightSimulator simulator(panel, PortsOn(device), &pause);

    ASSERT_TRUE(simulator.Start(kPort, 0));
    simulator.Wait();

    EXPECT_EQ(panel.Running(), (std::vector<bool>{true, false}));
    const std::vector<SimulationOutcome> outcomes = panel.Outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].end, End::WriteFailed);
    EXPECT_EQ(outcomes[0].framesSent, 2u);
    EXPECT_EQ(outcomes[0].Describe(kPort),
              "failed after 2 frames: /dev/ttyUSB0: the device was disconnected");
    EXPECT_EQ(device.Events().back().kind, Kind::Close);
    EXPECT_FALSE(device.Held());
}

// The gate keeps the worker in its first pause, so the test can look at the moment between the
// request to stop and the end of the run.
TEST(WeightSimulator, StopSwitchesTheButtonsBackAtOnceWhileTheWorkerStillHoldsThePort) {
    MemoryDevice device;
    FakePanel panel;
    GatePause pause;
    WeightSimulator simulator(panel, PortsOn(device), &pause);

    ASSERT_TRUE(simulator.Start(kPort, 0));
    ASSERT_TRUE(pause.WaitUntilEntered());  // one frame out, the worker waiting
    EXPECT_FALSE(simulator.Start(kPort, 0)) << "a run that streams is not started twice";

    // Stop returns without waiting for the worker: the buttons are already back while the device
    // is still held. The port is released and the outcome reported once the worker leaves its
    // pause.
    simulator.Stop();
    EXPECT_EQ(panel.Running(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(device.Held());

    pause.Open();
    simulator.Wait();
    EXPECT_FALSE(device.Held());
    // The worker must not switch the buttons a second time on its way out.
    EXPECT_EQ(panel.Running(), (std::vector<bool>{true, false}));
    const std::vector<SimulationOutcome> outcomes = panel.Outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].end, End::Stopped);
    EXPECT_EQ(outcomes[0].framesSent, 1u);
}

// Each Start follows the previous Stop without a Wait, so it has to let the old worker finish
// before the port is opened again. If it did not, a run would end as NotOpened, or a stop meant
// for the old run would be lost.
TEST(WeightSimulator, AStartRightAfterAStopNeverLosesThatStop) {
    MemoryDevice device;
    FakePanel panel;
    YieldPause pause;
    WeightSimulator simulator(panel, PortsOn(device), &pause);
    constexpr int kRuns = 300;

    for (int run = 0; run < kRuns; ++run) {
        ASSERT_TRUE(simulator.Start(kPort, 0)) << run;
        // Half the stops come once the stream is under way, half while it may still be
        // opening the port.
        if (run % 2 == 0) {
            ASSERT_TRUE(panel.WaitUntilRunning()) << run;
        }
        simulator.Stop();
    }
    simulator.Wait();

    // A lost stop would leave a worker streaming: the next run would find the port busy
    // (or Start would wait for it forever).
    const std::vector<SimulationOutcome> outcomes = panel.Outcomes();
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kRuns));
    for (const SimulationOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.end, End::Stopped) << outcome.Describe(kPort);
    }
    // Every run that switched the buttons switched them back, in order.
    const std::vector<bool> running = panel.Running();
    // The 150 even runs wait for the buttons and so add two switches each, at least 300 in total.
    // An odd run may be stopped before it switches them and then adds none, so the exact number
    // varies, but it stays even and alternates from true.
    ASSERT_GE(running.size(), static_cast<std::size_t>(kRuns));
    ASSERT_EQ(running.size() % 2, 0u);
    for (std::size_t i = 0; i < running.size(); ++i) {
        EXPECT_EQ(running[i], i % 2 == 0) << i;
    }
    EXPECT_FALSE(device.Held());
}

// No pause is passed, so the simulator uses its own and the time is measured on the real clock.
// Waiting until the buttons are switched makes sure that the shutdown hits a streaming run.
TEST(WeightSimulator, ShutdownWhileStreamingStopsTheWorkerWithoutAWordToThePanel) {
    MemoryDevice device;
    FakePanel panel;
    auto simulator = std::make_unique<WeightSimulator>(panel, PortsOn(device));

    ASSERT_TRUE(simulator->Start(kPort, 6));
    ASSERT_TRUE(panel.WaitUntilRunning());
    const auto before = std::chrono::steady_clock::now();
    simulator->Shutdown();
    // A generous bound: the worker must not be left to finish a long wait or hang.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);

    EXPECT_FALSE(device.Held());
    EXPECT_EQ(device.Events().back().kind, Kind::Close);
    // Unlike Stop, Shutdown neither switches the buttons back nor reports an outcome, and a later
    // Start is refused.
    EXPECT_EQ(panel.Running(), (std::vector<bool>{true}));
    EXPECT_TRUE(panel.Outcomes().empty());
    EXPECT_FALSE(simulator->Start(kPort, 6));
    // The destructor must cope with a simulator that is already shut down and must stay silent
    // towards the panel too.
    simulator.reset();  // a second shutdown in the destructor
    EXPECT_TRUE(panel.Outcomes().empty());
}

}  // namespace
}  // namespace screensetup
