// The port layer's view of a serial device: open by name without sharing, apply line
// settings, write, close. Front ends and the weight simulator talk to the screen only
// through this interface, so tests run against an in-memory port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

    explicit operator bool() const { return kind != PortErrorKind::None; }
};

// Line settings every command uses: 8 data bits, no parity, one stop bit.
struct LineSettings {
    std::uint32_t baudRate = 600;
    bool modemLinesOff = false;  // hold DTR and RTS off (the text message does)
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Opens the device exclusively. name is a device path or "COMn" (see MapPortName), or
    // for a network port "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (see ParsePortName).
    virtual PortError Open(const std::string& name) = 0;
    virtual PortError Configure(const LineSettings& settings) = 0;
    // Writes all bytes, returning once they have left or on the first error.
    virtual PortError Write(std::span<const std::uint8_t> bytes) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// Waits between pieces of a frame; tests replace it to record pauses without sleeping.
class Pause {
  public:
    virtual ~Pause() = default;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The pause of real sessions: blocks the calling thread for the whole duration.
class SleepPause : public Pause {
  public:
    void Sleep(std::chrono::milliseconds duration) override;
};

// The device path for a port name: "COMn" is the platform's n-th serial port
// (/dev/ttyS{n-1} on Linux); any other text is used as typed.
std::string MapPortName(const std::string& name);

// An error of kind with the operator's line for it, naming the device as the user typed
// it: "/dev/ttyUSB0 is busy", "COM3: no such device". detail, when given, replaces the
// generic wording of NotFound, WriteFailed, Unsupported, DeviceLost and Other; for BadName it says
// what is wrong with the name: "not a port name: tcp://scale (no port number)".
PortError MakePortError(PortErrorKind kind, const std::string& name,
                        const std::string& detail = {});

}  // namespace screensetup
