// The SerialPort of real devices on Windows, on the Win32 communications calls: "COMn"
// opens \\.\COMn (any n), and a name already in the device namespace (\\.\COM3) is used
// as it is. Windows opens a port for one program only, so no lock file is needed.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "port/serial_port.h"

namespace screensetup {

class Win32SerialPort : public SerialPort {
  public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;

    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    PortError Open(const std::string& name) override;
    // 8N1 at the baud rate, no flow control; DTR and RTS on, or held off when asked.
    // Writes time out after twice their line time and three seconds more.
    PortError Configure(const LineSettings& settings) override;
    // A write the line does not take ends once stop (see CancelOn) is requested and its
    // line time has passed, with what was not yet sent dropped.
    PortError Write(std::span<const std::uint8_t> bytes) override;
    // FlushFileBuffers: returns once the driver has sent everything (at once for a port
    // that cannot tell, such as wine's; the session's line-time floor paces those).
    PortError Drain() override;
    void Close() override;
    bool IsOpen() const override;
    void CancelOn(std::stop_token stop) override;
    // Logs the piece when tracing is on (see port_trace.h).
    void PieceTransmitted(const TransmittedPiece& piece) override;

  private:
    PortError Failure(const char* what, unsigned long error);

    void* handle_ = nullptr;  // HANDLE; null while closed
    std::string name_;        // as the user typed it, for messages
    std::uint32_t baudRate_ = 600;
    std::stop_token stop_;
};

}  // namespace screensetup
