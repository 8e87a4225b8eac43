// Timing of the paced sends and of the weight simulator on a real pseudo-terminal, whose
// far side reads everything at once: pacing there comes from the line-time floor alone.
// Prints, for the logo (136 B) and a 2,000-byte text at 600, 9,600 and 38,400 baud, the
// whole session's time / (line time + pauses), median of the runs (goal <= 1.02); the
// simulator's frame period at 38,400 baud, median and 99th percentile over 200 frames
// (goals <= 103 ms and <= 110 ms); and at 600 baud, median against line time + 100 ms
// (goal within 3 ms). Run: build/bench/port_timing [runs]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/command_frame.h"
#include "link/pacing.h"
#include "port/qt_serial_port.h"
#include "port/serial_session.h"
#include "simulator/weight_simulator.h"
#include "tests/support/test_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace screensetup;

// The master side of a pty, drained on a thread so writes never stall on a full buffer;
// records when each byte count was reached.
class PtyReader {
  public:
    PtyReader() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        path_ = name;
        thread_ = std::thread([this] { Drain(); });
    }
    ~PtyReader() {
        stop_ = true;
        thread_.join();
        close(master_);
        close(slave_);
    }
    const std::string& path() const { return path_; }
    // Arrival times of each chunk read, with the running byte count.
    std::vector<std::pair<Clock::time_point, std::size_t>> Arrivals() {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

  private:
    void Drain() {
        std::size_t total = 0;
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 20) != 1) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0) {
                total += static_cast<std::size_t>(got);
                std::lock_guard lock(mutex_);
                arrivals_.emplace_back(Clock::now(), total);
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::size_t>> arrivals_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Whole session (open, configure, paced writes, close) divided by the time the plan
// needs: the line time of every piece and every pause.
double SendRatio(const CommandFrame& frame, int baudIndex, int runs) {
    const PiecePlan plan =
        PlanWrites(frame, LineFormat{BaudRateTable[static_cast<std::size_t>(baudIndex)]});
    const double planned = std::chrono::duration<double>(TotalLineTime(plan)).count() +
                           std::chrono::duration<double>(TotalPause(plan)).count();
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        PtyReader pty;
        QtSerialPort port;
        SleepPause sleeper;
        SerialSession session(port, sleeper);
        const auto start = Clock::now();
        const SessionOutcome outcome =
            session.Run({pty.path(), baudIndex, frame[3] == CMD_TEXT_MESSAGE},
                        [&] { return FrameOutcome::Built(frame); });
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!outcome.sent()) {
            std::fprintf(stderr, "%s\n", outcome.Describe(pty.path()).c_str());
            std::exit(1);
        }
        ratios.push_back(took / planned);
    }
    return Median(ratios);
}

// Protocol 1 with "-123": 8-byte frames.
class FixedPanel : public SimulatorObserver {
  public:
    int ProtocolIndex() override { return 0; }
    int ReadingIndex() override { return 3; }
    void SetRunning(bool) override {}
    void SimulationEnded(const SimulationOutcome&) override {}
};
constexpr std::size_t kIndicatorFrame = 8;

// The simulator's frame periods in ms as the far side receives the frames.
std::vector<double> SimulatorPeriods(int baudIndex, std::size_t frames) {
    PtyReader pty;
    FixedPanel panel;
    {
        WeightSimulator simulator(panel, [] { return std::make_unique<QtSerialPort>(); });
        simulator.Start(pty.path(), baudIndex, frames);
        simulator.Wait();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A frame has arrived when the count passes 8 * k.
    std::vector<Clock::time_point> frameTimes;
    for (const auto& [when, total] : pty.Arrivals()) {
        while (frameTimes.size() < total / kIndicatorFrame) {
            frameTimes.push_back(when);
        }
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < frameTimes.size(); ++i) {
        periods.push_back(
            std::chrono::duration<double, std::milli>(frameTimes[i] - frameTimes[i - 1]).count());
    }
    if (periods.empty()) {
        std::fprintf(stderr, "the simulator sent nothing\n");
        std::exit(1);
    }
    return periods;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const CommandFrame text = BuildCommandFrame(CMD_TEXT_MESSAGE, std::vector<std::uint8_t>(1993));
    const CommandFrame logo = BuildCommandFrame(CMD_LOGO, std::vector<std::uint8_t>(129));
    std::printf("%-46s %10s %8s\n", "measure (pseudo-terminal)", "median", "goal");
    const struct {
        int index;
        const char* name;
    } rates[] = {{0, "600"}, {4, "9,600"}, {7, "38,400"}};
    for (const auto& rate : rates) {
        const std::string logoName =
            std::string("logo 136 B, ") + rate.name + " baud: total / (line + pauses)";
        const std::string textName =
            std::string("text 2,000 B, ") + rate.name + " baud: total / (line + pauses)";
        std::printf("%-46s %10.4f %8s\n", logoName.c_str(), SendRatio(logo, rate.index, runs),
                    "<=1.02");
        std::printf("%-46s %10.4f %8s\n", textName.c_str(), SendRatio(text, rate.index, runs),
                    "<=1.02");
    }

    const std::vector<double> fast = SimulatorPeriods(7, 200);
    std::printf("%-46s %7.2f ms %8s\n", "simulator period, 38,400 baud, median", Median(fast),
                "<=103");
    std::printf("%-46s %7.2f ms %8s\n", "simulator period, 38,400 baud, p99",
                Percentile(fast, 0.99), "<=110");
    const double slowPlanned =
        100.0 + std::chrono::duration<double, std::milli>(LineTime(kIndicatorFrame, {600})).count();
    const std::vector<double> slow = SimulatorPeriods(0, 40);
    const std::string slowGoal = "" + std::to_string(static_cast<int>(slowPlanned + 0.5)) + "+-3";
    std::printf("%-46s %7.2f ms %8s\n", "simulator period, 600 baud, 8 B, median", Median(slow),
                slowGoal.c_str());
    std::printf("%-46s %7.2f ms\n", "  minus (line time + 100 ms)", Median(slow) - slowPlanned);
    return 0;
}
