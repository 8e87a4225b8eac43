// Network ports against small servers on this machine: the bytes a session sends, the
// Telnet it speaks, and the port errors an operator sees when the screen cannot be
// reached. screenctl shows the same as usage errors (2) and port errors (4).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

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

// Sends frames over real loopback sockets and looks at both ends: the SessionOutcome the session
// reports, and the bytes the server took in. SendLinkFrame is the shared path: it runs one session
// on the port a test hands it and returns the outcome. Servers run on their own threads, so a test
// with a server starts it first, builds the port name from its number, sends, and then asks for
// the bytes. The ScreenctlNetworkPorts tests run the screenctl program instead and judge its exit
// code and error text.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApplication<QCoreApplication>);

// Records pauses instead of sleeping.
class NoPause : public Pause {
  public:
    // Returns at once and keeps nothing, so a pause the session asks for costs a test no time.
    // Time that a test still measures around a session therefore comes from somewhere other than
    // this Pause.
    void Sleep(std::chrono::milliseconds) override {}
};

// The three leading FFs matter to the Telnet test: FF is Telnet's IAC byte and has to be doubled
// in data, so these 9 bytes take 12 on that wire.
const Bytes kLinkFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F};

// The 7 selects the rate that the tests below expect as 38400 baud. The session ends with this
// call while the port belongs to the caller, who can still ask it afterwards whether it is open.
SessionOutcome SendLinkFrame(SerialPort& port, const std::string& name) {
    NoPause pause;
    SerialSession session(port, pause);
    return session.Run({name, 7, false}, [] { return FrameOutcome{kLinkFrame, {}}; });
}

TEST(NetworkSerialPort, SendsTheFrameAsItIsOverRawTcp) {
    TcpTestServer server;
    NamedSerialPort port;
    const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
    // Taken before the session starts, on a clock that never steps back. The port is still alive
    // when the elapsed time is read, so the hold has to happen inside the session's run and not in
    // the port's destructor.
    const auto began = std::chrono::steady_clock::now();
    const SessionOutcome outcome = SendLinkFrame(port, name);
    // The frame has no pause after it: the session still keeps the connection a while, so
    // a server that flushes its line when the connection ends has put the bytes out.
    EXPECT_GE(std::chrono::steady_clock::now() - began, NetworkSerialPort::kCloseHold);
    EXPECT_TRUE(outcome.sent()) << outcome.Describe(name);
    EXPECT_EQ(FormatHex(server.Received(kLinkFrame.size(), 5s)), FormatHex(kLinkFrame));
}

// Pieces written to a network port are traced like a device's, under its typed name.
TEST(NetworkSerialPort, TracesEachPieceWhenTracingIsOn) {
    // Static because a Qt message handler is a plain function pointer: the lambda can capture
    // nothing, but it can reach a static. Clearing it keeps lines from an earlier run in the same
    // process out of the count.
    static QStringList traced;
    traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // The handler sees the messages of every category while it is installed. Those of
            // other categories are dropped, so they cannot upset the count of traced pieces.
            if (QString::fromLatin1(context.category) == QStringLiteral("screensetup.port")) {
                traced << text;
            }
        });
    EnablePortTrace();
    TcpTestServer server;
    NamedSerialPort port;
    const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
    const SessionOutcome outcome = SendLinkFrame(port, name);
    // Tracing and the handler are put back before the first check, because a failing ASSERT
    // returns from the test at once and would leave both in place for the tests after it. The
    // category is handed out as const, hence the cast.
    const_cast<QLoggingCategory&>(PortTraceCategory()).setEnabled(QtDebugMsg, false);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(outcome.sent()) << outcome.Describe(name);
    // One entry, because the frame goes out as a single piece. Its line time counts 10 bits a byte
    // with start and stop bit: 90 bits / 38400 = 2.34375 ms, shown as 2.344.
    ASSERT_EQ(traced.size(), 1) << traced.join(u'\n').toStdString();
    // 9 bytes at 38,400 baud, 8N1: 2.344 ms on the line.
    EXPECT_TRUE(traced[0].contains(QString::fromStdString(
        " " + name + " 9 bytes [FF FF FF 87 00 09 02 00 8F] line time 2.344 ms, out after ")))
        << traced[0].toStdString();
}

// A server that agrees to everything at once and answers the line settings as asked
// once they have come.
std::vector<ServerLine> AgreeableTelnetServer() {
    // Options 0 (binary) and 3 (suppress go-ahead) are agreed for both directions. Option 44 (COM
    // port control) needs DO alone, since it is the client that offers it.
    const Bytes agrees{telnet::IAC, telnet::DO, 0, telnet::IAC, telnet::WILL, 0,
                       telnet::IAC, telnet::DO, 3, telnet::IAC, telnet::WILL, 3,
                       telnet::IAC, telnet::DO, 44};
    Bytes answer;
    // RFC 2217 servers answer with the client's command number plus 100. The rate is four bytes,
    // high byte first: 0x00009600 is 38400. No value holds an FF, so none needs doubling when it
    // is wrapped below.
    const Bytes lineAnswers[] = {
        {101, 0x00, 0x00, 0x96, 0x00},  // 38400 baud
        {102, 8},
        {103, 1},
        {104, 1},
    };
    // Wraps each value as a subnegotiation of its own: {102, 8} becomes FF FA 2C 66 08 FF F0.
    for (const Bytes& value : lineAnswers) {
        answer.insert(answer.end(), {telnet::IAC, telnet::SB, 44});
        answer.insert(answer.end(), value.begin(), value.end());
        answer.insert(answer.end(), {telnet::IAC, telnet::SE});
    }
    // A spare client produces the same opening and settings as the real one, just to be measured.
    // The threshold so follows the codec; a count that was too high would keep the server waiting
    // for bytes that never come, and the negotiation would run into its deadline.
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

    // A second client, fed the same calls, gives the expected bytes. Start and SetLine return
    // finished Telnet, so the frame alone goes through EscapeData. Comparing the stream from its
    // first byte also shows that the client puts no extra reply to the server's agreements ahead
    // of the frame.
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
    // Says DONT 44 as soon as the client connects, so this case ends on a refusal and not on the
    // deadline.
    TcpTestServer refusing(std::nullopt, {{0, {telnet::IAC, telnet::DONT, 44}}});
    const struct {
        std::string name;
        // A refused connection and a silent server are both Other and differ in the message alone;
        // a server without line settings is Unsupported, and an unknown host is NotFound.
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
        // A new port for each case, so no state carries over. Its 300 ms is the figure the silent
        // server's message has to quote.
        NetworkSerialPort port(300ms);
        const SessionOutcome outcome = SendLinkFrame(port, c.name);
        EXPECT_FALSE(outcome.sent()) << c.name;
        EXPECT_EQ(outcome.error.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.error.message, c.message);
        EXPECT_FALSE(port.IsOpen());
    }
}

// Whatever a server sends, and whether or not it reads, the negotiation ends at its
// deadline: what the server sends is read as it comes and dropped, and replies to a
// server that does not read them do not pile up.
TEST(NetworkSerialPort, HoldsTheNegotiationsDeadlineWhateverTheServerSends) {
    Bytes noise(4096);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (auto& byte : noise) {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. The byte is taken from
        // bits 16 to 23 because the low bits of such a generator repeat quickly: the first seed
        // becomes 3554416254, which gives DC.
        seed = seed * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(seed >> 16);
        // With 44 gone, the noise can hold neither DO 44 nor DONT 44, so it can neither complete
        // nor refuse the negotiation, and the deadline has to end it.
        byte = byte == telnet::OPTION_COM_PORT ? 0 : byte;  // never agrees by chance
    }
    const struct {
        const char* what;
        Bytes flood;
        bool reads;
    } cases[] = {
        {"asks DO 99 over and over and never reads", {telnet::IAC, telnet::DO, 99}, false},
        {"sends random bytes", noise, true},
        {"toggles binary on and off",
         {telnet::IAC, telnet::WILL, 0, telnet::IAC, telnet::WONT, 0},
         true},
    };
    for (const auto& c : cases) {
        // The lambda refers to the server it is being handed to. That works because it runs once a
        // client is accepted, and the client connects further down, after the constructor has
        // returned.
        HostileServer server([&](int fd, const std::atomic<bool>& stopping) {
            server.Flood(fd, c.flood, c.reads, stopping);
        });
        const std::string name = "rfc2217://127.0.0.1:" + std::to_string(server.port());
        NetworkSerialPort port(300ms);
        const auto began = std::chrono::steady_clock::now();
        const SessionOutcome outcome = SendLinkFrame(port, name);
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(outcome.Describe(name),
                  "not sent: " + name + ": no answer within 300 ms to the Telnet negotiation")
            << c.what;
        // The limit leaves 1200 ms beyond the 300 ms deadline for a slow machine, yet still
        // catches a negotiation that each new byte prolongs.
        EXPECT_LT(took, 1500ms) << c.what << ": the deadline did not hold";
        // Guards the test itself: unless more than 65536 bytes went out, a quiet server could have
        // produced the same timeout.
        EXPECT_GT(server.bytesSent(), 64u * 1024) << c.what << ": the server did not flood";
    }
}

// A stop ends the connect and the negotiation at once, and screenctl says it was cancelled.
TEST(ScreenctlNetworkPorts, EndsAtOnceOnASignalWhileItWaitsForTheServer) {
    HostileServer silent([](int fd, const std::atomic<bool>& stopping) {
        std::uint8_t sink[4096];
        // recv gives 0 once the client has closed, which ends the loop. With nothing to read it
        // gives -1 at once, so the loop goes on and sees a stop within about 10 ms.
        while (!stopping && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) != 0) {
            std::this_thread::sleep_for(10ms);
        }
    });
    // A listener whose queue is full: the kernel drops the next SYN, so a connect waits.
    const int full = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    // The port was left at 0 for bind to choose, so the number has to be read back before a client
    // can be pointed at it.
    ASSERT_EQ(::getsockname(full, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::uint16_t fullPort = ntohs(address.sin_port);
    const TcpClient queued(fullPort);  // the one the queue holds
    for (const std::string& name : {"rfc2217://127.0.0.1:" + std::to_string(silent.port()),
                                    "tcp://127.0.0.1:" + std::to_string(fullPort)}) {
        BackgroundProgram send(SCREENCTL_PATH, {"send", "clock", "--port", name});
        // Gives the program time to start and get as far as waiting, so that the signal meets the
        // connect or the negotiation.
        std::this_thread::sleep_for(400ms);
        const std::optional<int> exitCode = send.StopWithin(SIGTERM, 1000ms);
        // The program has to handle the signal itself: a shell would report 143 (128 + 15) for one
        // that SIGTERM killed. An empty result, for a program that did not end in time, fails here
        // too.
        EXPECT_EQ(exitCode, std::optional<int>(130)) << name << ": " << send.Errors();
        EXPECT_NE(send.Errors().find("cancelled after 0 of "), std::string::npos)
            << name << ": " << send.Errors();
        BackgroundProgram simulate(
            SCREENCTL_PATH, {"simulate", "--port", name, "--protocol", "0", "--reading", "0"});
        std::this_thread::sleep_for(400ms);
        // Simulate was given no number of frames, so being stopped is its ordinary end and counts
        // as success, unlike an unfinished send.
        EXPECT_EQ(simulate.StopWithin(SIGTERM, 1000ms), std::optional<int>(0))
            << name << ": " << simulate.Errors();
    }
    ::close(full);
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
    // No exact count, since the kernel may accept bytes for sending before the hang-up is noticed.
    EXPECT_LT(outcome.bytesWritten, text.size());
    EXPECT_NE(outcome.Describe(name).find(name + ": the "), std::string::npos)
        << outcome.Describe(name);
}

TEST(NamedSerialPort, RefusesANameThatNamesNoPortWithoutTouchingAnything) {
    NamedSerialPort port;
    const SessionOutcome outcome = SendLinkFrame(port, "tcp://scale");
    EXPECT_EQ(outcome.error.kind, PortErrorKind::BadName);
    // Unlike the failures to connect, a bad name is described without "not sent: " in front.
    EXPECT_EQ(outcome.Describe("tcp://scale"), "not a port name: tcp://scale (no port number)");
}

// Exit code 2 goes with a name that cannot be read as a port, 4 with a well-formed name whose
// connection fails. The last case asks for one frame, so that it would end even if something did
// listen there.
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
