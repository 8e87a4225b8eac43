// One complete exchange with the screen: open the port, apply the line settings, build
// the frame, write it in its paced pieces, close the port. The frame is built only
// after the port is set up, so a refused value still opens and closes the port.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "link/command_frame.h"
#include "port/serial_port.h"

namespace screensetup {

struct SessionRequest {
    std::string portName;
    int pcBaudIndex = 0;         // index into BaudRateTable
    bool modemLinesOff = false;  // the text message holds DTR and RTS off
};

struct SessionOutcome {
    enum class Stage {
        NotOpened,      // the port could not be opened; nothing sent
        NotConfigured,  // the line settings could not be applied; nothing sent
        Refused,        // the frame was refused (a value out of range); nothing sent
        WriteFailed,    // the device failed during the write; part may have left
        Sent,
    };
    Stage stage = Stage::NotOpened;
    PortError error;      // for NotOpened, NotConfigured and WriteFailed
    std::string refusal;  // for Refused
    std::size_t bytesWritten = 0;
    std::size_t frameLength = 0;

    bool sent() const { return stage == Stage::Sent; }
    // One line for a status bar or stderr: "sent 13 bytes to /dev/ttyUSB0",
    // "not sent: /dev/ttyUSB0 is busy", "not sent: day 31 is not in month 4",
    // "not a port name: tcp://scale (no port number)".
    std::string Describe(const std::string& portName) const;
};

using FrameBuilder = std::function<FrameOutcome()>;
// Called after every piece with the bytes written so far and the frame's length.
using ProgressCallback = std::function<void(std::size_t written, std::size_t total)>;

class SerialSession {
  public:
    SerialSession(SerialPort& port, Pause& pause) : port_(port), pause_(pause) {}

    SessionOutcome Run(const SessionRequest& request, const FrameBuilder& build,
                       const ProgressCallback& progress = {});

  private:
    SerialPort& port_;
    Pause& pause_;
};

}  // namespace screensetup
