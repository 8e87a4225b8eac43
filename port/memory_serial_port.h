// A serial device in memory for tests. Ports opened on it record what a session does
// (open, line settings, every write, close) in the device's log, and a RecordingPause
// adds its pauses to the same log without sleeping, so a test reads the whole exchange
// in order. The device can be told to fail the way real ones do.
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
    enum class Kind { Open, Configure, Write, Pause, Close };

    Kind kind = Kind::Open;
    std::string name;                    // Open: the name asked for
    LineSettings settings;               // Configure
    std::vector<std::uint8_t> bytes;     // Write: the bytes that reached the device
    std::chrono::milliseconds pause{0};  // Pause
    bool failed = false;                 // Open, Configure or Write returned an error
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
    void Close();
    void RecordPause(std::chrono::milliseconds duration);

    mutable std::mutex mutex_;
    std::vector<PortEvent> events_;
    bool held_ = false;
    PortErrorKind openError_ = PortErrorKind::None;
    bool configureFails_ = false;
    std::optional<std::size_t> writeBudget_;
    PortErrorKind writeError_ = PortErrorKind::WriteFailed;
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
    void Close() override;
    bool IsOpen() const override { return open_; }

  private:
    MemoryDevice& device_;
    std::string name_;
    bool open_ = false;
};

// Records each pause in the device's log and returns at once.
class RecordingPause : public Pause {
  public:
    explicit RecordingPause(MemoryDevice& device) : device_(device) {}
    void Sleep(std::chrono::milliseconds duration) override { device_.RecordPause(duration); }

  private:
    MemoryDevice& device_;
};

}  // namespace screensetup
