// A screen on the network served by an EventLoop: the same exchange as NetworkSerialPort
// ("tcp://HOST:PORT" raw, "rfc2217://HOST:PORT" over Telnet), with the same deadlines, the
// same line-time floor on each write and the same hold before a close, but each wait is a
// coroutine's wait on the loop instead of the thread's, so that one thread serves many
// screens. A stop that cuts waits short is the loop's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "port/event_loop.h"
#include "port/port_name.h"
#include "port/serial_port.h"
#include "port/serial_session.h"
#include "port/telnet_codec.h"

namespace screensetup {

class LoopNetworkPort {
  public:
    explicit LoopNetworkPort(EventLoop& loop,
                             std::chrono::milliseconds answerTimeout = std::chrono::seconds(5))
        : loop_(loop), answerTimeout_(answerTimeout) {}
    LoopNetworkPort(const LoopNetworkPort&) = delete;
    LoopNetworkPort& operator=(const LoopNetworkPort&) = delete;

    // As NetworkSerialPort's Open, Configure, Write and Close.
    Task<PortError> Open(std::string name);
    Task<PortError> Configure(LineSettings settings);
    Task<PortError> Write(std::span<const std::uint8_t> bytes);
    Task<Nothing> Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    // When the last write's line time ended: its write began plus its line time.
    net::Deadline LineEnd() const { return lineEnd_; }

  private:
    using Deadline = net::Deadline;

    Task<PortError> Connect();
    Task<net::Result> ConnectSocket(Deadline until);
    Task<PortError> NegotiateLine(LineSettings settings);
    // What a Serve waits for.
    enum class Until {
        Deadline,      // nothing but the deadline
        QueueEmpty,    // everything queued has been sent
        ComPortKnown,  // the server has said whether it sets line settings
        LineAnswered,  // everything queued sent and the line settings answered
    };
    bool Reached(Until what) const;
    // As NetworkSerialPort::Serve: sends what is queued and reads what comes until what has
    // come or until has passed (expired). (Arguments to coroutines are kept to plain
    // values: GCC 12 may destroy a temporary passed to one twice.)
    Task<PortError> Serve(Deadline until, bool stoppable, Until what, bool& expired);
    PortError TakeIncoming(Deadline until);
    bool QueueEmpty() const { return queued_.empty(); }
    PortError Lost(const net::Result& result);
    PortError Fail(PortErrorKind kind, const std::string& detail);
    std::string Timeout() const;
    void Drop();

    EventLoop& loop_;
    std::chrono::milliseconds answerTimeout_;
    net::Socket socket_;
    std::string name_;
    NetworkAddress address_;
    std::optional<telnet::Rfc2217Client> telnet_;
    telnet::Bytes queued_;
    telnet::Bytes replies_;
    std::uint32_t baudRate_ = 600;
    std::optional<Deadline> holdUntil_;
    std::optional<Deadline> negotiateUntil_;
    Deadline lineEnd_;
};

// Called after each piece has gone out, with the port's name as typed (a trace).
using PieceTracer =
    std::function<void(const std::string& portName, const SerialPort::TransmittedPiece& piece)>;

// SerialSession::Run on a LoopNetworkPort: the same outcome, the same pieces, line-time
// floors and pauses, each a wait on the loop. A pause is timed from the end of its piece's
// line time, not from when the loop came round to it, so that a busy loop's lateness is not
// added to every pause that follows. A stop is the loop's.
Task<SessionOutcome> RunLoopSession(EventLoop& loop, LoopNetworkPort& port, SessionRequest request,
                                    FrameBuilder build, ProgressCallback progress,
                                    PieceTracer trace);

}  // namespace screensetup
