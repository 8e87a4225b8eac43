// The weight simulator: a worker thread that stands in for a weighing indicator. It
// opens the port once, then writes the frame of the current protocol and
// reading, waits until it has gone out (drained, and at least its line time since the
// write began), pauses 100 ms, and repeats until stopped. At 600 baud an 8-byte frame
// adds 133 ms to the period; at 38,400 baud it stays about 100 ms.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "port/serial_port.h"

namespace screensetup {

// How one run ended.
struct SimulationOutcome {
    enum class End {
        Refused,        // no PC baud rate chosen; the port was not opened
        NotOpened,      // the port could not be opened; nothing sent
        NotConfigured,  // the line settings could not be applied; nothing sent
        Stopped,        // stopped, or the requested number of frames went out
        WriteFailed,    // a write failed (the device vanished, say); the stream ended there
    };
    End end = End::Stopped;
    PortError error;      // for NotOpened, NotConfigured and WriteFailed
    std::string refusal;  // for Refused
    std::size_t framesSent = 0;

    // One line for a status bar or stderr: "sent 42 frames to /dev/ttyUSB0",
    // "not started: /dev/ttyUSB0 is busy", "failed after 42 frames: <port error>".
    std::string Describe(const std::string& portName) const;
};

// What a run reads and whom it tells: the reading it streams and the run's start and
// end. The worker calls these from its own thread, and SetRunning(false) also comes
// from the thread that calls Stop(). An implementation must not wait for the thread that
// calls Stop() or Shutdown(): keep the two indexes where the worker can read them, and
// hand the changes on in the order they arrive, also when called on that thread. It must
// not call back into the WeightSimulator either.
class SimulatorObserver {
  public:
    virtual ~SimulatorObserver() = default;

    // The protocol and the reading to stream now; -1 when none is chosen.
    virtual int ProtocolIndex() = 0;
    virtual int ReadingIndex() = 0;
    // A reading typed instead of chosen ("-12.5"), streamed in place of ReadingIndex()'s
    // when not empty; a reading the protocol cannot carry sends nothing (see
    // reading_limits.h for the refusal to show beforehand).
    virtual std::string TypedReading() { return {}; }
    // true when a run starts and false when it ends. Each true is followed by exactly
    // one false, unless Shutdown() cuts the run off.
    virtual void SetRunning(bool running) = 0;
    // Once per run, when its worker ends (never after Shutdown()).
    virtual void SimulationEnded(const SimulationOutcome& outcome) = 0;
};

class WeightSimulator {
  public:
    static constexpr std::chrono::milliseconds kFramePause{100};

    // framePause, when given, is the clock the frames are timed on and takes the place of
    // the wait between frames (tests record them instead of sleeping). Without it the
    // worker runs on the steady clock and waits on its own, and Stop() cuts the wait
    // between frames short; a frame on the line always goes out whole.
    WeightSimulator(SimulatorObserver& observer, PortFactory makePort, Pause* framePause = nullptr);
    ~WeightSimulator();  // Shutdown()

    WeightSimulator(const WeightSimulator&) = delete;
    WeightSimulator& operator=(const WeightSimulator&) = delete;

    // Starts a run on portName at BaudRateTable[pcBaudIndex]; frameLimit > 0 ends it
    // after that many frames. Waits for a stopped run's worker to end first (at most one
    // write). Returns false, starting nothing, while a run streams unstopped or after
    // Shutdown().
    bool Start(const std::string& portName, int pcBaudIndex, std::size_t frameLimit = 0);
    // Asks the current run to stop and returns at once; the observer hears
    // back before it returns, while the worker ends after its current write.
    void Stop();
    // Blocks until the current run's worker has ended (by Stop(), its frame limit or an
    // error).
    void Wait();
    // Stops and joins the worker; the observer hears nothing more from it. Safe to repeat.
    void Shutdown();

  private:
    struct Run;

    void Work(std::shared_ptr<Run> run, std::string portName, int pcBaudIndex,
              std::size_t frameLimit);
    SimulationOutcome Stream(Run& run, const std::string& portName, int pcBaudIndex,
                             std::size_t frameLimit);
    // Writes frame and waits until it has gone out.
    PortError Transmit(SerialPort& port, std::span<const std::uint8_t> frame,
                       const LineFormat& format);
    void WaitBetweenFrames(Run& run);
    void Finish(Run& run, const SimulationOutcome& outcome);

    SimulatorObserver& observer_;
    PortFactory makePort_;
    Pause* framePause_;
    SleepPause steadyClock_;  // times the frames without a framePause

    std::mutex control_;  // serialises Start, Stop, Wait and Shutdown
    std::shared_ptr<Run> run_;
    std::thread worker_;
    bool shutDown_ = false;
};

}  // namespace screensetup
