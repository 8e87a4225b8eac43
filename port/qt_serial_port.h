// The SerialPort of real devices, on QSerialPort. It needs no event loop: writes wait
// for the bytes to leave, so a port can live on any thread, the one that created it.
// With a QCoreApplication running, a thread without an event dispatcher gets one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "port/detected_ports.h"
#include "port/serial_port.h"

class QSerialPort;

namespace screensetup {

class QtSerialPort : public SerialPort {
  public:
    QtSerialPort();
    ~QtSerialPort() override;

    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    PortError Open(const std::string& name) override;
    PortError Configure(const LineSettings& settings) override;
    PortError Write(std::span<const std::uint8_t> bytes) override;
    PortError Drain() override;
    void Close() override;
    bool IsOpen() const override;
    // A stop requested while a write waits for the line ends that write within 50 ms,
    // with what was not yet taken dropped.
    void CancelOn(std::stop_token stop) override;
    // Logs the piece under the "screensetup.port" category (see port_trace.h).
    void PieceTransmitted(const TransmittedPiece& piece) override;

  private:
    PortError SetModemLinesOff();
    PortError WriteError(const char* fallback);
    void DropUnsent();

    std::unique_ptr<QSerialPort> serial_;
    std::string name_;  // as the user typed it, for messages
    std::uint32_t baudRate_ = 600;
    std::stop_token stop_;
};

}  // namespace screensetup
