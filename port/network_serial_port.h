// The SerialPort of a screen on the network, on the system's plain sockets (net_socket.h):
// "tcp://HOST:PORT" sends the bytes as they are (a device server's raw TCP port, ser2net's
// raw accepter); "rfc2217://HOST:PORT" speaks Telnet and sets the remote port's line as a
// local one is set. Neither has a drain, so a write returns once its line time at the
// session's baud rate has passed since it began: the pauses that follow then fall where
// the screen needs them. It needs no event loop and no Qt.
//
// Every wait for the server has a deadline that holds whatever the server sends: what it
// sends is read as it comes, in bounded memory, and all but the Telnet answers dropped.
// A stop requested through CancelOn ends the name look-up, the connect and the
// negotiation at once.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "port/net_socket.h"
#include "port/port_name.h"
#include "port/serial_port.h"
#include "port/telnet_codec.h"

namespace screensetup {

class NetworkSerialPort : public SerialPort {
  public:
    // answerTimeout bounds every wait for the server: the look-up, the connect and the
    // Telnet negotiation with the answers to the first line settings together, a later
    // change of the line settings, each write.
    explicit NetworkSerialPort(std::chrono::milliseconds answerTimeout = std::chrono::seconds(5));
    ~NetworkSerialPort() override;

    NetworkSerialPort(const NetworkSerialPort&) = delete;
    NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

    void CancelOn(std::stop_token stop) override { stop_ = std::move(stop); }
    PortError Open(const std::string& name) override;
    PortError Configure(const LineSettings& settings) override;
    PortError Write(std::span<const std::uint8_t> bytes) override;
    void Close() override;
    bool IsOpen() const override;

    // The most replies to the server's Telnet requests kept unsent: a server that asks
    // without reading gets no more.
    static constexpr std::size_t kMaxQueuedReplies = 64 * 1024;

    // How long a close keeps the connection after the last write's line time has passed.
    // The line time runs from when this end's socket took the bytes; the server gets them
    // later and may end its own write to the line when it sees the connection end
    // (ser2net flushes its device on close). A piece followed by a pause has this time
    // already; a frame that ends a session without a pause (a settings frame) waits for it.
    static constexpr std::chrono::milliseconds kCloseHold{200};

  private:
    using Deadline = net::Deadline;

    PortError Connect();
    PortError NegotiateLine(const LineSettings& settings);
    // Sends what is queued and reads what comes, answering Telnet requests, until done()
    // holds or until has passed (expired). An error when the connection ends or, with a
    // stop that can be requested, when it is.
    template <typename Done>
    PortError Serve(Deadline until, std::stop_token stop, Done done, bool& expired);
    PortError TakeIncoming(Deadline until);
    bool QueueEmpty() const { return queued_.empty(); }
    PortError Lost(const net::Result& result);
    PortError Fail(PortErrorKind kind, const std::string& detail);
    std::string Timeout() const;
    void HoldBeforeClose();

    std::chrono::milliseconds answerTimeout_;
    std::stop_token stop_;
    std::unique_ptr<net::Socket> socket_;
    std::string name_;  // as the user typed it, for messages
    NetworkAddress address_;
    std::optional<telnet::Rfc2217Client> telnet_;
    telnet::Bytes queued_;   // what is still to be sent, in order
    telnet::Bytes replies_;  // the replies to one read, before they are queued
    std::uint32_t baudRate_ = 600;
    // Until when a close keeps the connection: a while after the last write's line time.
    std::optional<Deadline> holdUntil_;
    // Until when the first line settings after a connect may be negotiated.
    std::optional<Deadline> negotiateUntil_;
};

}  // namespace screensetup
