// The SerialPort of a screen on the network, on QTcpSocket: "tcp://HOST:PORT" sends the
// bytes as they are (a device server's raw TCP port, ser2net's raw accepter);
// "rfc2217://HOST:PORT" speaks Telnet and sets the remote port's line as a local one is
// set. Neither has a drain, so a write returns once its line time at the session's baud
// rate has passed since it began: the pauses that follow then fall where the screen
// needs them. Like QtSerialPort it needs no event loop.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "port/port_name.h"
#include "port/serial_port.h"
#include "port/telnet_codec.h"

class QTcpSocket;

namespace screensetup {

class NetworkSerialPort : public SerialPort {
  public:
    // answerTimeout bounds every wait for the server: connecting, the Telnet negotiation,
    // the answers to the line settings.
    explicit NetworkSerialPort(std::chrono::milliseconds answerTimeout = std::chrono::seconds(5));
    ~NetworkSerialPort() override;

    NetworkSerialPort(const NetworkSerialPort&) = delete;
    NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

    PortError Open(const std::string& name) override;
    PortError Configure(const LineSettings& settings) override;
    PortError Write(std::span<const std::uint8_t> bytes) override;
    void Close() override;
    bool IsOpen() const override;
    // Traced like a device's pieces (category screensetup.port).
    void PieceTransmitted(const TransmittedPiece& piece) override;

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    PortError Connect();
    PortError NegotiateLine(const LineSettings& settings);
    // Reads what the server sent, answering its Telnet requests, and waits up to until for
    // more; an error once the connection is gone.
    PortError Listen(Deadline until);
    PortError SendAll(const telnet::Bytes& bytes, Deadline until);
    PortError Lost();
    PortError Fail(PortErrorKind kind, const std::string& detail);
    std::string Timeout() const;

    std::chrono::milliseconds answerTimeout_;
    std::unique_ptr<QTcpSocket> socket_;
    std::string name_;  // as the user typed it, for messages
    NetworkAddress address_;
    std::optional<telnet::Rfc2217Client> telnet_;
    std::uint32_t baudRate_ = 600;
};

}  // namespace screensetup
