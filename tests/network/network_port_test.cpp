// Network ports against small servers on this machine: the bytes a session sends, the
// Telnet it speaks, and the port errors an operator sees when the screen cannot be
// reached. screenctl shows the same as usage errors (2) and port errors (4).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <string>

#include "link/hex.h"
#include "link/settings_frames.h"
#include "port/named_serial_port.h"
#include "port/network_serial_port.h"
#include "port/port_trace.h"
#include "port/serial_session.h"
#include "port/telnet_codec.h"
#include "tests/network/network_fixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/run_process.h"

namespace screensetup::testing {
namespace {

using namespace std::chrono_literals;
namespace telnet = screensetup::telnet;

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApplication<QCoreApplication>);

// Records pauses instead of sleeping.
class NoPause : public Pause {
  public:
    void Sleep(std::chrono::milliseconds) override {}
};

const Bytes kLinkFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F};

SessionOutcome SendLinkFrame(SerialPort& port, const std::string& name) {
    NoPause pause;
    SerialSession session(port, pause);
    return session.Run({name, 7, false}, [] { return FrameOutcome{kLinkFrame, {}}; });
}

TEST(NetworkSerialPort, SendsTheFrameAsItIsOverRawTcp) {
    TcpTestServer server;
    NamedSerialPort port;
    const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
    const SessionOutcome outcome = SendLinkFrame(port, name);
    EXPECT_TRUE(outcome.sent()) << outcome.Describe(name);
    EXPECT_EQ(FormatHex(server.Received(kLinkFrame.size(), 5s)), FormatHex(kLinkFrame));
}

// Pieces written to a network port are traced like a device's, under its typed name.
TEST(NetworkSerialPort, TracesEachPieceWhenTracingIsOn) {
    static QStringList traced;
    traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QString::fromLatin1(context.category) == QStringLiteral("screensetup.port")) {
                traced << text;
            }
        });
    EnablePortTrace();
    TcpTestServer server;
    NamedSerialPort port;
    const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
    const SessionOutcome outcome = SendLinkFrame(port, name);
    const_cast<QLoggingCategory&>(PortTraceCategory()).setEnabled(QtDebugMsg, false);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(outcome.sent()) << outcome.Describe(name);
    ASSERT_EQ(traced.size(), 1) << traced.join(u'\n').toStdString();
    // 9 bytes at 38,400 baud, 8N1: 2.344 ms on the line.
    EXPECT_TRUE(traced[0].contains(QString::fromStdString(
        " " + name + " 9 bytes [FF FF FF 87 00 09 02 00 8F] line time 2.344 ms, out after ")))
        << traced[0].toStdString();
}

// A server that agrees to everything at once and answers the line settings as asked
// once they have come.
std::vector<ServerLine> AgreeableTelnetServer() {
    const Bytes agrees{telnet::IAC, telnet::DO, 0, telnet::IAC, telnet::WILL, 0,
                       telnet::IAC, telnet::DO, 3, telnet::IAC, telnet::WILL, 3,
                       telnet::IAC, telnet::DO, 44};
    Bytes answer;
    const Bytes lineAnswers[] = {
        {101, 0x00, 0x00, 0x96, 0x00},  // 38400 baud
        {102, 8},
        {103, 1},
        {104, 1},
    };
    for (const Bytes& value : lineAnswers) {
        answer.insert(answer.end(), {telnet::IAC, telnet::SB, 44});
        answer.insert(answer.end(), value.begin(), value.end());
        answer.insert(answer.end(), {telnet::IAC, telnet::SE});
    }
    telnet::Rfc2217Client client;
    const std::size_t settingsSent = client.Start().size() + client.SetLine(38400, false).size();
    return {{0, agrees}, {settingsSent, answer}};
}

TEST(NetworkSerialPort, SpeaksTelnetWithTheFramesFFsDoubled) {
    TcpTestServer server(std::nullopt, AgreeableTelnetServer());
    NamedSerialPort port;
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(server.port());
    const SessionOutcome outcome = SendLinkFrame(port, name);  // 38400 baud
    ASSERT_TRUE(outcome.sent()) << outcome.Describe(name);

    telnet::Rfc2217Client expected;
    Bytes wire = expected.Start();
    const Bytes settings = expected.SetLine(38400, false);
    wire.insert(wire.end(), settings.begin(), settings.end());
    const Bytes data = telnet::EscapeData(kLinkFrame);
    wire.insert(wire.end(), data.begin(), data.end());
    EXPECT_EQ(FormatHex(server.Received(wire.size(), 5s)), FormatHex(wire));
}

TEST(NetworkSerialPort, ReportsWhyTheScreenCannotBeReached) {
    const std::uint16_t closed = FreeLocalPort();
    TcpTestServer silent;  // takes the connection and never says a word
    TcpTestServer refusing(std::nullopt, {{0, {telnet::IAC, telnet::DONT, 44}}});
    const struct {
        std::string name;
        PortErrorKind kind;
        std::string message;
    } cases[] = {
        {"tcp://127.0.0.1:" + std::to_string(closed), PortErrorKind::Other,
         "tcp://127.0.0.1:" + std::to_string(closed) + ": connection refused"},
        {"rfc2217://127.0.0.1:" + std::to_string(silent.port()), PortErrorKind::Other,
         "rfc2217://127.0.0.1:" + std::to_string(silent.port()) +
             ": no answer within 300 ms to the Telnet negotiation"},
        {"rfc2217://127.0.0.1:" + std::to_string(refusing.port()), PortErrorKind::Unsupported,
         "rfc2217://127.0.0.1:" + std::to_string(refusing.port()) +
             ": the server does not set line settings (RFC 2217); for a raw port use tcp://"},
        {"tcp://no-such-host.invalid:4001", PortErrorKind::NotFound,
         "tcp://no-such-host.invalid:4001: host no-such-host.invalid not found"},
    };
    for (const auto& c : cases) {
        NetworkSerialPort port(300ms);
        const SessionOutcome outcome = SendLinkFrame(port, c.name);
        EXPECT_FALSE(outcome.sent()) << c.name;
        EXPECT_EQ(outcome.error.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.error.message, c.message);
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(NetworkSerialPort, ReportsAConnectionDroppedMidSend) {
    TcpTestServer server(200);  // hangs up within the second piece
    NamedSerialPort port;
    const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
    NoPause pause;
    SerialSession session(port, pause);
    const Bytes text = BuildCommandFrame(CMD_TEXT_MESSAGE, Bytes(2000, 0x41));
    const SessionOutcome outcome = session.Run({name, 7, true}, [&] {
        return FrameOutcome{text, {}};
    });
    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::WriteFailed);
    EXPECT_EQ(outcome.error.kind, PortErrorKind::DeviceLost);
    EXPECT_LT(outcome.bytesWritten, text.size());
    EXPECT_NE(outcome.Describe(name).find(name + ": the "), std::string::npos)
        << outcome.Describe(name);
}

TEST(NamedSerialPort, RefusesANameThatNamesNoPortWithoutTouchingAnything) {
    NamedSerialPort port;
    const SessionOutcome outcome = SendLinkFrame(port, "tcp://scale");
    EXPECT_EQ(outcome.error.kind, PortErrorKind::BadName);
    EXPECT_EQ(outcome.Describe("tcp://scale"), "not a port name: tcp://scale (no port number)");
}

TEST(ScreenctlNetworkPorts, TakesBadNamesAsUsageErrorsAndUnreachableScreensAsPortErrors) {
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(FreeLocalPort());
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"send", "link", "--port", "tcp://scale:0"},
         2,
         "not a port name: tcp://scale:0 (port 0 cannot be connected to)"},
        {{"send", "link", "--port", "rfc2217://scale:70000"},
         2,
         "not a port name: rfc2217://scale:70000 (the port is above 65535)"},
        {{"simulate", "--port", "ftp://scale:21", "--protocol", "0", "--reading", "0"},
         2,
         "unknown scheme \"ftp\""},
        {{"send", "link", "--port", refused}, 4, refused + ": connection refused"},
        {{"simulate", "--port", refused, "--protocol", "0", "--reading", "0", "--frames", "1"},
         4,
         "not started: " + refused + ": connection refused"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunProcess(SCREENCTL_PATH, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[2] << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace screensetup::testing
