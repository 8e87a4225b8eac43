// The SerialPort the front ends use: it opens whatever the name names, a local device
// through QtSerialPort or a screen on the network through NetworkSerialPort, and refuses
// a name that names nothing ("not a port name: ...") without touching any device.
#pragma once

#include <memory>
#include <string>

#include "port/serial_port.h"

namespace screensetup {

class NamedSerialPort : public SerialPort {
  public:
    NamedSerialPort();
    ~NamedSerialPort() override;

    PortError Open(const std::string& name) override;
    PortError Configure(const LineSettings& settings) override;
    PortError Write(std::span<const std::uint8_t> bytes) override;
    // Both go to the chosen port: a local device drains its piece and traces it; the
    // pieces sent to a network port are traced here, under the name typed.
    PortError Drain() override;
    void PieceTransmitted(const TransmittedPiece& piece) override;
    void Close() override;
    bool IsOpen() const override;

    void CancelOn(std::stop_token stop) override;

  private:
    std::unique_ptr<SerialPort> port_;  // the kind the last Open chose
    std::string name_;                  // as the last Open was given it
    bool network_ = false;              // port_ is a network port
    std::stop_token stop_;
};

}  // namespace screensetup
