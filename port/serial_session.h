// One complete exchange with the screen: open the port, apply the line settings, build
// the frame, write it in its paced pieces, close the port. The frame is built only
// after the port is set up, so a refused value still opens and closes the port.
//
// Each piece is timed to the wire: written, drained, and not counted as out before its
// line time has passed since its write began; only then does its pause start. Progress
// and bytesWritten count pieces that have gone out.
//
// Cancelling: pass a std::stop_token. It is looked at after each piece has gone out and
// during the pause that follows; once stop is requested the session sends nothing more,
// closes the port and returns Stage::Cancelled with bytesWritten of frameLength
// ("cancelled after 1,024 of 8,037 bytes"). A piece already on the line always goes out
// whole, but a piece the line does not take (a far side that stopped reading) is given
// up: the port's write ends on the stop (see SerialPort::CancelOn), and that piece counts
// as not sent. A stop requested before the first piece sends nothing (0 of
// frameLength); one requested during the last piece or its pause comes too late: the
// frame was sent.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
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
        Cancelled,      // stopped on request after bytesWritten of frameLength
        Sent,
    };
    Stage stage = Stage::NotOpened;
    PortError error;               // for NotOpened, NotConfigured and WriteFailed
    std::string refusal;           // for Refused
    std::size_t bytesWritten = 0;  // bytes of pieces that have gone out
    std::size_t frameLength = 0;

    bool sent() const { return stage == Stage::Sent; }
    bool cancelled() const { return stage == Stage::Cancelled; }
    // One line for a status bar or stderr: "sent 13 bytes to /dev/ttyUSB0",
    // "not sent: /dev/ttyUSB0 is busy", "not sent: day 31 is not in month 4",
    // "cancelled after 1,024 of 8,037 bytes",
    // "not a port name: tcp://scale (no port number)".
    std::string Describe(const std::string& portName) const;
};

using FrameBuilder = std::function<FrameOutcome()>;
// Called on the session's thread after every piece has gone out, with the bytes
// transmitted so far and the frame's length.
using ProgressCallback = std::function<void(std::size_t written, std::size_t total)>;

class SerialSession {
  public:
    // pause is the clock the pieces are timed on (SleepPause for real sends).
    SerialSession(SerialPort& port, Pause& pause) : port_(port), pause_(pause) {}

    // Runs the whole exchange on the calling thread. stop may be requested from any
    // thread (a Cancel button, a signal watcher).
    SessionOutcome Run(const SessionRequest& request, const FrameBuilder& build,
                       const ProgressCallback& progress = {}, std::stop_token stop = {});

  private:
    // Writes one piece, drains it and waits out its line time, then tells the port.
    PortError Transmit(std::span<const std::uint8_t> bytes, const WritePiece& piece);

    SerialPort& port_;
    Pause& pause_;
};

}  // namespace screensetup
