// What a typed port name names: a local device ("COM3", "/dev/ttyUSB0", a pseudo-terminal)
// or a screen on the network ("tcp://HOST:PORT" for raw bytes, "rfc2217://HOST:PORT" for
// Telnet with line settings). A name with a scheme that is not one of these two, or a
// network name without a usable host and port, names nothing.
#pragma once

#include <cstdint>
#include <string>

namespace screensetup {

enum class NetworkScheme {
    RawTcp,   // tcp://: the bytes as they are; the line settings live on the server
    Rfc2217,  // rfc2217://: Telnet COM-PORT-OPTION sets the remote port's line
};

struct NetworkAddress {
    NetworkScheme scheme = NetworkScheme::RawTcp;
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    std::uint16_t port = 0;

    bool operator==(const NetworkAddress&) const = default;
};

struct PortName {
    enum class Kind { Device, Network, Invalid };
    Kind kind = Kind::Device;
    NetworkAddress address;  // for Network
    std::string problem;     // for Invalid: "no port number", "unknown scheme \"udp\""
};

PortName ParsePortName(const std::string& name);

// The network name that a device name with mistyped slashes was meant to be: "tcp://host:4001"
// for "tcp:/host:4001", "tcp:host:4001" or "rfc2217:\\host:2217"; empty for any other name.
// Such a name is still opened as a device (a path may hold a colon); this is the hint
// when no device has it.
std::string MeantNetworkName(const std::string& name);

// The operator's line for a name that names nothing:
// "not a port name: tcp://scale (no port number)".
std::string BadPortNameMessage(const std::string& name, const std::string& problem);

}  // namespace screensetup
