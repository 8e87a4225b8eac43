/*
 * Forwards serial port calls to an inner port whose class Open picks from the parsed form of the
 * name. That inner port outlives Close and a failed Open, so later calls still reach it and IsOpen
 * asks it for its state. The next Open replaces it, and a bad name drops it; without one,
 * Configure and Write return an error while Drain succeeds. The stop token is kept here, so it can
 * be set before there is a port.
 */
#include "port/named_serial_port.h"

#include "port/network_serial_port.h"
#include "port/port_name.h"
#include "port/port_trace.h"
#if defined(_WIN32)
#include "port/win32_serial_port.h"
#else
#include "port/qt_serial_port.h"
#endif

namespace screensetup {

NamedSerialPort::NamedSerialPort() = default;

NamedSerialPort::~NamedSerialPort() = default;

PortError NamedSerialPort::Open(const std::string& name) {
    if (IsOpen()) {
        return MakePortError(PortErrorKind::Other, name, "already open");
    }
    const PortName parsed = ParsePortName(name);
    switch (parsed.kind) {
        case PortName::Kind::Invalid:
            port_.reset();
            return MakePortError(PortErrorKind::BadName, name, parsed.problem);
        case PortName::Kind::Network:
            port_ = std::make_unique<NetworkSerialPort>();
            break;
        case PortName::Kind::Device:
#if defined(_WIN32)
            port_ = std::make_unique<Win32SerialPort>();
#else
            port_ = std::make_unique<QtSerialPort>();
#endif
            break;
    }
    name_ = name;
    network_ = parsed.kind == PortName::Kind::Network;
    // Handed over before Open, so that the new port already has the token while it opens.
    port_->CancelOn(stop_);
    return port_->Open(name);
}

PortError NamedSerialPort::Configure(const LineSettings& settings) {
    if (port_ == nullptr) {
        return {PortErrorKind::Other, "no port open"};
    }
    return port_->Configure(settings);
}

PortError NamedSerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (port_ == nullptr) {
        return {PortErrorKind::WriteFailed, "no port open"};
    }
    return port_->Write(bytes);
}

PortError NamedSerialPort::Drain() {
    return port_ != nullptr ? port_->Drain() : PortError{};
}

void NamedSerialPort::CancelOn(std::stop_token stop) {
    stop_ = std::move(stop);
    if (port_ != nullptr) {
        port_->CancelOn(stop_);
    }
}

void NamedSerialPort::PieceTransmitted(const TransmittedPiece& piece) {
    // A bad name leaves network_ as it was, so port_ is tested with it.
    if (port_ != nullptr && network_) {
        TracePiece(name_, piece);
    } else if (port_ != nullptr) {
        port_->PieceTransmitted(piece);
    }
}

void NamedSerialPort::Close() {
    if (port_ != nullptr) {
        port_->Close();
    }
}

bool NamedSerialPort::IsOpen() const {
    return port_ != nullptr && port_->IsOpen();
}

}  // namespace screensetup
