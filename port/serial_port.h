// The port layer's view of a serial device: open by name without sharing, apply line
// settings, write, close. Front ends and the weight simulator talk to the screen only
// through this interface, so tests run against an in-memory port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "link/pacing.h"

namespace screensetup {

enum class PortErrorKind {
    None,
    BadName,           // the name names no port: "tcp://scale" without a port number
    NotFound,          // no such device
    Busy,              // held by another program or by the running simulator
    PermissionDenied,  // the user may not open the device
    Unsupported,       // the device refuses a line setting
    WriteFailed,       // a write did not complete
    DeviceLost,        // the device vanished while open (USB unplug, pty closed)
    Other,
};

struct PortError {
    PortErrorKind kind = PortErrorKind::None;
    std::string message;  // one line for the operator, naming the device
    // Trying again a little later may succeed: the port is busy, or nothing listened at a
    // network address that is known.
    bool passing = false;

    explicit operator bool() const { return kind != PortErrorKind::None; }
};

// Line settings every command uses: 8 data bits, no parity, one stop bit.
struct LineSettings {
    std::uint32_t baudRate = 600;
    bool modemLinesOff = false;  // hold DTR and RTS off (the text message does)

    // How each character is framed on the line once these settings are in force.
    LineFormat Format() const { return LineFormat{baudRate}; }
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Opens the device exclusively. name is a device path or "COMn" (see MapPortName), or
    // for a network port "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (see ParsePortName).
    virtual PortError Open(const std::string& name) = 0;
    virtual PortError Configure(const LineSettings& settings) = 0;
    // Hands all bytes to the driver, returning once it holds them or on the first error.
    // They may still be on their way out: Drain() waits for that.
    virtual PortError Write(std::span<const std::uint8_t> bytes) = 0;
    // Waits until everything written has been transmitted (tcdrain; FlushFileBuffers on
    // Windows). Ports that cannot tell (network ports) return at once: the session's
    // line-time floor paces them.
    virtual PortError Drain() { return {}; }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A port whose Open or Configure waits on others (a screen on the network) gives up
    // those waits at once when stop is requested. A local serial port gives up a Write
    // that the line does not take (failing it); one the line takes goes on to its end.
    virtual void CancelOn(std::stop_token stop) { (void)stop; }

    // Told after each piece has gone out, before its pause; a port that traces what it
    // sends logs it. name is the port as the user named it.
    struct TransmittedPiece {
        std::span<const std::uint8_t> bytes;
        std::chrono::steady_clock::time_point writeBegan;
        std::chrono::microseconds lineTime{0};
        std::chrono::milliseconds pause{0};  // the pause that follows
    };
    virtual void PieceTransmitted(const TransmittedPiece& piece) { (void)piece; }
};

// The clock pacing runs on: it tells the time and waits. Tests replace it to record the
// waits without sleeping; Now() and SleepUntil() then run on the replacement's time.
class Pause {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~Pause() = default;
    // The pause after a piece.
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    // The pause after a piece, cut short when stop is requested; false when it was.
    // By default the whole pause, then a look at stop.
    virtual bool SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);
    virtual Clock::time_point Now() { return Clock::now(); }
    // Waits for a piece's line time to run out: until when, or not at all once past it.
    virtual void SleepUntil(Clock::time_point when);
};

// The pause of real sessions: blocks the calling thread; a requested stop ends a
// SleepUnlessStopped at once.
class SleepPause : public Pause {
  public:
    void Sleep(std::chrono::milliseconds duration) override;
    bool SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) override;
};

// The device path for a port name: "COMn" is the platform's n-th serial port
// (/dev/ttyS{n-1} on Linux, \\.\COMn on Windows); any other text is used as typed.
std::string MapPortName(const std::string& name);

// An error of kind with the operator's line for it, naming the device as the user typed
// it: "/dev/ttyUSB0 is busy", "COM3: no such device". detail, when given, replaces the
// generic wording of NotFound, WriteFailed, Unsupported, DeviceLost and Other; for BadName it says
// what is wrong with the name: "not a port name: tcp://scale (no port number)".
PortError MakePortError(PortErrorKind kind, const std::string& name,
                        const std::string& detail = {});

// Makes the port a session or a simulator run uses; called on the thread that then
// owns the port.
using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

}  // namespace screensetup
