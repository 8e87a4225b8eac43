#include "simulator/weight_simulator.h"

#include <condition_variable>
#include <stop_token>
#include <utility>

#include "link/command_frame.h"
#include "simulator/indicator_frames.h"

namespace screensetup {

// The state one run shares between its worker and the thread that controls it. Each run
// has its own, so a Start that follows a Stop can never clear the stop its predecessor
// has not seen yet.
struct WeightSimulator::Run {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopRequested = false;
    bool observerRunning = false;  // SetRunning(true) went out and was not yet undone
    bool silenced = false;         // Shutdown(): no more calls to the observer
    bool ended = false;
    // Requested with stopRequested: ends the port's own waits (a connect, a negotiation).
    std::stop_source portStop;

    bool StopRequested() {
        std::lock_guard lock(mutex);
        return stopRequested;
    }
};

namespace {

// "1 frame", "2 frames".
std::string Frames(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

}  // namespace

std::string SimulationOutcome::Describe(const std::string& portName) const {
    switch (end) {
        case End::Stopped:
            return "sent " + Frames(framesSent) + " to " + portName;
        case End::WriteFailed:
            return "failed after " + Frames(framesSent) + ": " + error.message;
        case End::Refused:
            return "not started: " + refusal;
        case End::NotOpened:
        case End::NotConfigured:
            break;
    }
    // A name that names no port is the operator's slip, said as it is.
    if (error.kind == PortErrorKind::BadName) {
        return error.message;
    }
    return "not started: " + error.message;
}

WeightSimulator::WeightSimulator(SimulatorObserver& observer, PortFactory makePort,
                                 Pause* framePause)
    : observer_(observer), makePort_(std::move(makePort)), framePause_(framePause) {}

WeightSimulator::~WeightSimulator() {
    Shutdown();
}

bool WeightSimulator::Start(const std::string& portName, int pcBaudIndex, std::size_t frameLimit) {
    std::lock_guard control(control_);
    if (shutDown_) {
        return false;
    }
    if (run_) {
        std::lock_guard lock(run_->mutex);
        if (!run_->stopRequested && !run_->ended) {
            return false;
        }
    }
    // The previous worker has been told to stop or has ended, so this returns after at
    // most its current write; until then it still holds the port.
    if (worker_.joinable()) {
        worker_.join();
    }
    run_ = std::make_shared<Run>();
    worker_ = std::thread(&WeightSimulator::Work, this, run_, portName, pcBaudIndex, frameLimit);
    return true;
}

void WeightSimulator::Stop() {
    std::lock_guard control(control_);
    if (!run_) {
        return;
    }
    std::lock_guard lock(run_->mutex);
    run_->stopRequested = true;
    run_->portStop.request_stop();
    run_->changed.notify_all();
    if (run_->observerRunning && !run_->silenced) {
        run_->observerRunning = false;
        observer_.SetRunning(false);
    }
}

void WeightSimulator::Wait() {
    std::shared_ptr<Run> run;
    {
        std::lock_guard control(control_);
        run = run_;
    }
    if (run) {
        // Not a join: Stop() must stay callable from another thread meanwhile.
        std::unique_lock lock(run->mutex);
        run->changed.wait(lock, [&] { return run->ended; });
    }
}

void WeightSimulator::Shutdown() {
    std::lock_guard control(control_);
    shutDown_ = true;
    if (run_) {
        std::lock_guard lock(run_->mutex);
        run_->stopRequested = true;
        run_->portStop.request_stop();
        run_->silenced = true;
        run_->changed.notify_all();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void WeightSimulator::Work(std::shared_ptr<Run> run, std::string portName, int pcBaudIndex,
                           std::size_t frameLimit) {
    Finish(*run, Stream(*run, portName, pcBaudIndex, frameLimit));
}

SimulationOutcome WeightSimulator::Stream(Run& run, const std::string& portName, int pcBaudIndex,
                                          std::size_t frameLimit) {
    SimulationOutcome outcome;
    if (pcBaudIndex < 0 || static_cast<std::size_t>(pcBaudIndex) >= BaudRateTable.size()) {
        outcome.end = SimulationOutcome::End::Refused;
        outcome.refusal = "no PC baud rate chosen";
        return outcome;
    }
    std::unique_ptr<SerialPort> port = makePort_ ? makePort_() : nullptr;
    if (!port) {
        outcome.end = SimulationOutcome::End::NotOpened;
        outcome.error = MakePortError(PortErrorKind::Other, portName, "no port to open");
        return outcome;
    }
    // A stop while the port still waits on others ends the run before its first frame.
    port->CancelOn(run.portStop.get_token());
    if (PortError error = port->Open(portName)) {
        port->Close();
        if (run.StopRequested()) {
            return outcome;  // stopped, with no frame sent
        }
        outcome.end = SimulationOutcome::End::NotOpened;
        outcome.error = std::move(error);
        return outcome;
    }
    // Applied once: a baud change takes effect with the next run.
    const LineSettings settings{BaudRateTable[static_cast<std::size_t>(pcBaudIndex)], false};
    if (PortError error = port->Configure(settings)) {
        port->Close();
        if (run.StopRequested()) {
            return outcome;
        }
        outcome.end = SimulationOutcome::End::NotConfigured;
        outcome.error = std::move(error);
        return outcome;
    }

    {
        // Under the run's lock, so a Stop() that comes meanwhile either sees the buttons
        // switched and switches them back, or is seen here and the stream never starts.
        std::lock_guard lock(run.mutex);
        if (!run.stopRequested) {
            run.observerRunning = true;
            observer_.SetRunning(true);
        }
    }

    while (!run.StopRequested()) {
        // Read afresh every pass: a change of reading shows in the very next frame.
        const int protocol = observer_.ProtocolIndex();
        const int reading = observer_.ReadingIndex();
        const std::string typed = observer_.TypedReading();
        // A selector without a current item has no frame; this pass sends nothing.
        if (const auto frame = typed.empty() ? BuildIndicatorFrame(protocol, reading)
                                             : BuildIndicatorFrameForReading(protocol, typed)) {
            if (PortError error = Transmit(*port, *frame, settings.Format())) {
                // A stop ends a write the line does not take: the run stopped.
                if (run.StopRequested()) {
                    break;
                }
                outcome.end = SimulationOutcome::End::WriteFailed;
                outcome.error = std::move(error);
                break;
            }
            ++outcome.framesSent;
            if (frameLimit != 0 && outcome.framesSent >= frameLimit) {
                break;
            }
        }
        WaitBetweenFrames(run);
    }
    port->Close();
    return outcome;
}

PortError WeightSimulator::Transmit(SerialPort& port, std::span<const std::uint8_t> frame,
                                    const LineFormat& format) {
    Pause& clock = framePause_ != nullptr ? *framePause_ : steadyClock_;
    const Pause::Clock::time_point began = clock.Now();
    if (PortError error = port.Write(frame)) {
        return error;
    }
    if (PortError error = port.Drain()) {
        return error;
    }
    const std::chrono::microseconds lineTime = LineTime(frame.size(), format);
    clock.SleepUntil(began + lineTime);
    port.PieceTransmitted({frame, began, lineTime, kFramePause});
    return {};
}

void WeightSimulator::WaitBetweenFrames(Run& run) {
    if (framePause_ != nullptr) {
        framePause_->Sleep(kFramePause);
        return;
    }
    std::unique_lock lock(run.mutex);
    run.changed.wait_for(lock, kFramePause, [&] { return run.stopRequested; });
}

void WeightSimulator::Finish(Run& run, const SimulationOutcome& outcome) {
    std::lock_guard lock(run.mutex);
    if (!run.silenced) {
        if (run.observerRunning) {
            observer_.SetRunning(false);
        }
        observer_.SimulationEnded(outcome);
    }
    run.observerRunning = false;
    run.ended = true;
    run.changed.notify_all();
}

}  // namespace screensetup
