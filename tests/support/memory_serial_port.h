// A serial device in memory for tests. Ports opened on it record what a session does
// (open, line settings, every write and drain, close) in the device's log, and a
// RecordingPause adds its waits to the same log without sleeping, so a test reads the
// whole exchange in order. The device keeps the time the RecordingPause tells: it moves
// only by the waits and by a drain that is told to take time. The device can be told to
// fail the way real ones do.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "port/serial_port.h"

namespace screensetup {

struct PortEvent {
    // LineWait: the wait for a piece's line time to run out after its drain.
    enum class Kind { Open, Configure, Write, Drain, LineWait, Pause, Close };

    Kind kind = Kind::Open;
    std::string name;                    // Open: the name asked for
    LineSettings settings;               // Configure
    std::vector<std::uint8_t> bytes;     // Write: the bytes that reached the device
    std::chrono::milliseconds pause{0};  // Pause
    std::chrono::microseconds wait{0};   // LineWait
    bool failed = false;                 // Open, Configure, Write or Drain returned an error
};

// The device behind the ports; safe to share between threads.
class MemoryDevice {
  public:
    // Every open fails with kind (NotFound, Busy, PermissionDenied, ...).
    void FailOpen(PortErrorKind kind);
    // Applying line settings fails.
    void FailConfigure();
    // The device takes count more bytes; the write that crosses that mark delivers what
    // fits and fails with kind, and so does every write after it.
    void FailWritesAfter(std::size_t count, PortErrorKind kind = PortErrorKind::WriteFailed);
    // Every drain fails with kind.
    void FailDrain(PortErrorKind kind);
    // Every drain takes duration of the device's time, as a slow line does.
    void SetDrainTime(std::chrono::microseconds duration);

    // The device's time: it starts at the clock's epoch and moves only by the
    // RecordingPause's waits and by drains.
    Pause::Clock::time_point Now() const;
    std::vector<PortEvent> Events() const;
    // Every byte that reached the device, in order.
    std::vector<std::uint8_t> Received() const;
    bool Held() const;  // a port has it open

  private:
    friend class MemorySerialPort;
    friend class RecordingPause;

    PortError Open(const std::string& name);
    PortError Configure(const std::string& name, const LineSettings& settings);
    PortError Write(const std::string& name, std::span<const std::uint8_t> bytes);
    PortError Drain(const std::string& name);
    void Close();
    void RecordPause(std::chrono::milliseconds duration);
    void RecordWaitUntil(Pause::Clock::time_point when);

    mutable std::mutex mutex_;
    std::vector<PortEvent> events_;
    bool held_ = false;
    PortErrorKind openError_ = PortErrorKind::None;
    bool configureFails_ = false;
    std::optional<std::size_t> writeBudget_;
    PortErrorKind writeError_ = PortErrorKind::WriteFailed;
    PortErrorKind drainError_ = PortErrorKind::None;
    std::chrono::microseconds drainTime_{0};
    Pause::Clock::time_point now_{};
};

// A port on a MemoryDevice. Like the real one it opens without sharing: a second port
// finds the device busy while the first holds it.
class MemorySerialPort : public SerialPort {
  public:
    explicit MemorySerialPort(MemoryDevice& device) : device_(device) {}
    ~MemorySerialPort() override { Close(); }

    PortError Open(const std::string& name) override;
    PortError Configure(const LineSettings& settings) override;
    PortError Write(std::span<const std::uint8_t> bytes) override;
    PortError Drain() override;
    void Close() override;
    bool IsOpen() const override { return open_; }

  private:
    MemoryDevice& device_;
    std::string name_;
    bool open_ = false;
};

// Runs on the device's time: records each pause and each wait for a line time in the
// device's log, moves the device's time on by it, and returns at once.
class RecordingPause : public Pause {
  public:
    explicit RecordingPause(MemoryDevice& device) : device_(device) {}
    void Sleep(std::chrono::milliseconds duration) override { device_.RecordPause(duration); }
    // A stop already requested skips the pause; one requested meanwhile (by another
    // thread) shows after it.
    bool SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) override {
        if (stop.stop_requested()) {
            return false;
        }
        Sleep(duration);
        return !stop.stop_requested();
    }
    Clock::time_point Now() override { return device_.Now(); }
    void SleepUntil(Clock::time_point when) override { device_.RecordWaitUntil(when); }

  private:
    MemoryDevice& device_;
};

}  // namespace screensetup
