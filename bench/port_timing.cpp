// Timing of the paced sends and of the weight simulator on a real pseudo-terminal.
// Prints, for each frame, total send time / mandated pause time (goal <= 1.02), and the
// simulator's frame period, median and 99th percentile over 200 frames (goals <= 103 ms
// and <= 110 ms). Run: build/bench/port_timing [runs]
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

// Whole session (open, configure, paced writes, close) divided by its mandated pauses.
double SendRatio(const CommandFrame& frame, int runs) {
    std::vector<double> ratios;
    const double pause =
        std::chrono::duration<double>(TotalPause(PlanWrites(frame, LineFormat{BaudRateTable[6]})))
            .count();
    for (int run = 0; run < runs; ++run) {
        PtyReader pty;
        QtSerialPort port;
        SleepPause sleeper;
        SerialSession session(port, sleeper);
        const auto start = Clock::now();
        const SessionOutcome outcome = session.Run({pty.path(), 6, frame[3] == CMD_TEXT_MESSAGE},
                                                   [&] { return FrameOutcome::Built(frame); });
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!outcome.sent()) {
            std::fprintf(stderr, "%s\n", outcome.Describe(pty.path()).c_str());
            std::exit(1);
        }
        ratios.push_back(took / pause);
    }
    return Median(ratios);
}

class FixedPanel : public SimulatorPanel {
  public:
    int ProtocolIndex() override { return 1; }
    int ReadingIndex() override { return 2; }
    void SetRunning(bool) override {}
    void SimulationEnded(const SimulationOutcome&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const CommandFrame text = BuildCommandFrame(CMD_TEXT_MESSAGE, std::vector<std::uint8_t>(1993));
    const CommandFrame logo = BuildCommandFrame(CMD_LOGO, std::vector<std::uint8_t>(129));
    std::printf("%-34s %10s %8s\n", "measure (pseudo-terminal, 19200 baud)", "median", "goal");
    std::printf("%-34s %10.4f %8s\n", "text 2,000 B: total / pauses", SendRatio(text, runs),
                "<=1.02");
    std::printf("%-34s %10.4f %8s\n", "logo 136 B: total / pauses", SendRatio(logo, runs),
                "<=1.02");

    constexpr std::size_t kFrames = 200;
    PtyReader pty;
    FixedPanel panel;
    {
        WeightSimulator simulator(panel, [] { return std::make_unique<QtSerialPort>(); });
        simulator.Start(pty.path(), 6, kFrames);
        simulator.Wait();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Protocol 2 frames are 17 bytes: a frame has arrived when the count passes 17 * k.
    std::vector<Clock::time_point> frameTimes;
    for (const auto& [when, total] : pty.Arrivals()) {
        while (frameTimes.size() < total / 17) {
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
        return 1;
    }
    std::printf("%-34s %8.2f ms %8s\n", "simulator period, median", Median(periods), "<=103");
    std::printf("%-34s %8.2f ms %8s\n", "simulator period, p99", Percentile(periods, 0.99),
                "<=110");
    std::printf("(%zu frames)\n", frameTimes.size());
    return 0;
}
