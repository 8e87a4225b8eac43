/*
 * Pins down how a typed port name is sorted into device, network address or invalid name, and what
 * the operator is told. ParsePortName makes the choice and gives a problem text for an invalid
 * name; MakePortError puts such a text into its message. A near miss such as tcp:/host:4001 still
 * counts as a device name, and MeantNetworkName supplies the hint once no such device is found.
 */
#include <gtest/gtest.h>

#include <string>

#include "port/port_name.h"
#include "port/serial_port.h"

namespace screensetup {
namespace {

TEST(ParsePortName, ReadsHostAndPortOfBothSchemes) {
    // The scheme is matched without regard to case, and the brackets around an IPv6 address are
    // not part of the stored host. Ports run from 1 to 65535 and are read as decimal even with a
    // leading zero, so 07000 is 7000.
    const struct {
        std::string typed;
        NetworkAddress address;
    } cases[] = {
        {"tcp://scale-room.local:4001", {NetworkScheme::RawTcp, "scale-room.local", 4001}},
        {"rfc2217://192.168.1.20:2217", {NetworkScheme::Rfc2217, "192.168.1.20", 2217}},
        {"TCP://screen:1", {NetworkScheme::RawTcp, "screen", 1}},
        {"tcp://[::1]:65535", {NetworkScheme::RawTcp, "::1", 65535}},
        {"rfc2217://[fe80::1:2]:07000", {NetworkScheme::Rfc2217, "fe80::1:2", 7000}},
        {"tcp://[::ffff:10.0.0.1]:23", {NetworkScheme::RawTcp, "::ffff:10.0.0.1", 23}},
        {"tcp://[1:2:3:4:5:6:7:8]:1", {NetworkScheme::RawTcp, "1:2:3:4:5:6:7:8", 1}},
        {"tcp://[1::]:1", {NetworkScheme::RawTcp, "1::", 1}},
        {"tcp://[64:ff9b::1.2.3.4]:1", {NetworkScheme::RawTcp, "64:ff9b::1.2.3.4", 1}},
    };
    for (const auto& c : cases) {
        const PortName name = ParsePortName(c.typed);
        EXPECT_EQ(name.kind, PortName::Kind::Network) << c.typed << ": " << name.problem;
        EXPECT_EQ(name.address, c.address) << c.typed;
    }
}

TEST(ParsePortName, LeavesDeviceNamesToTheDevices) {
    for (const std::string typed :
         {"COM3", "/dev/ttyUSB0", "/dev/pts/7", "", "tcp:/x:1", "./odd://name", "host:4001"}) {
        EXPECT_EQ(ParsePortName(typed).kind, PortName::Kind::Device) << typed;
    }
}

TEST(ParsePortName, SaysWhatIsWrongWithANetworkNameThatNamesNothing) {
    const struct {
        std::string typed;
        std::string problem;
    } cases[] = {
        {"tcp://scale", "no port number"},
        {"tcp://scale:", "no port number"},
        {"tcp://:4001", "no host"},
        {"tcp://", "no port number"},
        {"tcp://scale:0", "port 0 cannot be connected to"},
        {"tcp://scale:65536", "the port is above 65535"},
        {"tcp://scale:99999999999999999999", "the port is above 65535"},
        {"tcp://scale:40a1", "the port is not a number"},
        {"tcp://scale:4001/", "the port is not a number"},
        {"tcp://scale:-1", "the port is not a number"},
        {"tcp://sc ale:4001", "not a host name"},
        {"tcp://user@scale:4001", "not a host name"},
        {"tcp://::1:4001", "an IPv6 address goes in brackets: [::1]:4001"},
        {"tcp://[::1]", "no port number"},
        {"tcp://[::1]4001", "':' and the port number must follow the brackets"},
        {"tcp://[::1:4001", "no ']' after the IPv6 address"},
        {"tcp://[scale]:4001", "not an IPv6 address in the brackets"},
        {"tcp://[fe80::1%eth0]:4001", "not an IPv6 address in the brackets"},
        // Hex digits and colons that make no address.
        {"tcp://[:]:80", "not an IPv6 address in the brackets"},
        {"tcp://[]:80", "not an IPv6 address in the brackets"},
        {"tcp://[:::]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1::2::3]:80", "not an IPv6 address in the brackets"},
        {"tcp://[:1]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1:]:80", "not an IPv6 address in the brackets"},
        {"tcp://[12345::1]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1:2:3:4:5:6:7]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1:2:3:4:5:6:7:8:9]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1:2:3:4:5:6:7::8]:80", "not an IPv6 address in the brackets"},
        {"tcp://[::1.2.3]:80", "not an IPv6 address in the brackets"},
        {"tcp://[::1.2.3.256]:80", "not an IPv6 address in the brackets"},
        {"tcp://[1.2.3.4::]:80", "not an IPv6 address in the brackets"},
        {"udp://scale:4001", "unknown scheme \"udp\": use tcp:// or rfc2217://"},
        {"telnet://scale:23", "unknown scheme \"telnet\": use tcp:// or rfc2217://"},
        // The system reads a name up to its first NUL: a device name would open another.
        {std::string("/dev/pts/1\0x", 12), "a name holds no NUL character"},
        {std::string("tcp://scale:4001\0", 17), "a name holds no NUL character"},
    };
    for (const auto& c : cases) {
        const PortName name = ParsePortName(c.typed);
        EXPECT_EQ(name.kind, PortName::Kind::Invalid) << c.typed;
        // The wording is compared in full because it is shown to the operator.
        EXPECT_EQ(name.problem, c.problem) << c.typed;
    }
}

TEST(MeantNetworkName, FindsTheNetworkNameInADeviceNameWithMistypedSlashes) {
    // Slashes and backslashes after the scheme are replaced by exactly two slashes, and the scheme
    // keeps its typed case. A suggestion is made only if the corrected name has a usable host and
    // port, so "tcp:/host" gets none.
    const struct {
        std::string typed;
        std::string meant;
    } cases[] = {
        {"tcp:/host:4001", "tcp://host:4001"},
        {"tcp:host:4001", "tcp://host:4001"},
        {"RFC2217:\\\\10.0.0.2:2217", "RFC2217://10.0.0.2:2217"},
        {"tcp:/[::1]:23", "tcp://[::1]:23"},
        // Nothing meant: well formed, another scheme, or no usable host and port.
        {"tcp://host:4001", ""},
        {"udp:/host:4001", ""},
        {"tcp:/host", ""},
        {"tcp:", ""},
        {"/dev/ttyUSB0", ""},
        {"COM3", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeantNetworkName(c.typed), c.meant) << c.typed;
    }
    // The name stays as typed at the front, and the corrected one follows as a hint.
    EXPECT_EQ(MakePortError(PortErrorKind::NotFound, "tcp:/host:4001").message,
              "tcp:/host:4001: no such device; a network port is written tcp://host:4001");
}

TEST(MakePortError, PutsABadNameAsTheOperatorTypedIt) {
    // The third argument is the problem text from ParsePortName, which ends up in the parentheses.
    const PortError error = MakePortError(PortErrorKind::BadName, "tcp://scale", "no port number");
    EXPECT_EQ(error.kind, PortErrorKind::BadName);
    EXPECT_EQ(error.message, "not a port name: tcp://scale (no port number)");
}

}  // namespace
}  // namespace screensetup
