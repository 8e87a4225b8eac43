// The network port on the event loop against the same small servers as the thread's
// NetworkSerialPort: for every server, the same outcome in the same words and the same
// bytes on the wire, so a fleet served on the loop reports what one screen sent alone would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/hex.h"
#include "link/settings_frames.h"
#include "port/event_loop.h"
#include "port/loop_network_port.h"
#include "port/network_serial_port.h"
#include "port/serial_session.h"
#include "port/telnet_codec.h"
#include "tests/network/network_fixture.h"

namespace screensetup::testing {
namespace {

using namespace std::chrono_literals;
namespace telnet = screensetup::telnet;

// Shorter than one 128-byte piece, so it goes out whole; the expected trace count of 1 further
// down rests on that.
const Bytes kLinkFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F};

// A copy of what the tracer was shown. It owns its bytes, because the piece handed to the callback
// is read again only after the session has ended.
struct Traced {
    std::string port;
    Bytes bytes;
    std::chrono::microseconds lineTime;
};

// One session of frame on a loop of its own, at 38,400 baud.
SessionOutcome SendOnLoop(const std::string& name, const Bytes& frame,
                          std::chrono::milliseconds answerTimeout,
                          std::vector<Traced>* traced = nullptr) {
    // Declared before the port that is built on it, so it is destroyed after the port.
    EventLoop loop;
    LoopNetworkPort port(loop, answerTimeout);
    SessionOutcome outcome;
    // Named, not temporaries: what a coroutine is given is kept to plain values.
    const SessionRequest request{name, 7, false};
    const FrameBuilder build = [&] { return FrameOutcome{frame, {}}; };
    const ProgressCallback progress;
    const PieceTracer trace = [traced](const std::string& portName,
                                       const SerialPort::TransmittedPiece& piece) {
        if (traced != nullptr) {
            traced->push_back(
                {portName, Bytes(piece.bytes.begin(), piece.bytes.end()), piece.lineTime});
        }
    };
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's own
    // frame. It therefore needs a name and must outlive the task: called as a temporary, it would
    // leave the resumed coroutine with dangling references.
    const auto run = [&]() -> Task<Nothing> {
        // The task itself yields Nothing; the result leaves through the captured reference and is
        // read once Run has returned.
        outcome = co_await RunLoopSession(loop, port, request, build, progress, trace);
        co_return Nothing{};
    };
    std::vector<Task<Nothing>> tasks;
    tasks.push_back(run());
    loop.Run(tasks);
    // Holds for failed sessions too: whatever the outcome, the port must be closed by the time the
    // loop has finished.
    EXPECT_FALSE(port.IsOpen()) << name;
    return outcome;
}

// The yardstick for SendOnLoop: the same request values and frame, but run by a blocking session
// on the calling thread. Keep the two requests alike, or the outcomes can't be compared.
SessionOutcome SendOnThread(const std::string& name, const Bytes& frame,
                            std::chrono::milliseconds answerTimeout) {
    NetworkSerialPort port(answerTimeout);
    SleepPause pause;
    SerialSession session(port, pause);
    return session.Run({name, 7, false}, [&] { return FrameOutcome{frame, {}}; });
}

// What outcome says of the port named name, the name written as PORT.
std::string Said(const SessionOutcome& outcome, const std::string& name) {
    std::string said = outcome.Describe(name);
    // The two runs talk to servers on different ports, so their messages match only once the name
    // is taken out. The search resumes at the replacement itself, so name must be neither empty
    // nor part of "PORT", or the loop would not end.
    for (std::size_t at = said.find(name); at != std::string::npos; at = said.find(name, at)) {
        said.replace(at, name.size(), "PORT");
    }
    return said;
}

// A server that agrees to everything at once and answers the line settings as asked.
std::vector<ServerLine> AgreeableTelnetServer() {
    const Bytes agrees{telnet::IAC, telnet::DO, 0, telnet::IAC, telnet::WILL, 0,
                       telnet::IAC, telnet::DO, 3, telnet::IAC, telnet::WILL, 3,
                       telnet::IAC, telnet::DO, 44};
    Bytes answer;
    // Replies carry the client's command number plus 100. The speed is four bytes, highest first:
    // 0x00009600 is 38400. The other three confirm 8 data bits, no parity and 1 stop bit.
    const Bytes lineAnswers[] = {{101, 0x00, 0x00, 0x96, 0x00}, {102, 8}, {103, 1}, {104, 1}};
    for (const Bytes& value : lineAnswers) {
        answer.insert(answer.end(), {telnet::IAC, telnet::SB, 44});
        answer.insert(answer.end(), value.begin(), value.end());
        answer.insert(answer.end(), {telnet::IAC, telnet::SE});
    }
    // This client only measures: the lengths of its opening and its line request add up to the
    // byte count after which the server answers. The answer thus comes after the request, as long
    // as the port under test sends what this codec produces.
    telnet::Rfc2217Client client;
    const std::size_t settingsSent = client.Start().size() + client.SetLine(38400, false).size();
    return {{0, agrees}, {settingsSent, answer}};
}

// Each case runs on the thread's port first and on the loop's second, so wires[0] is the reference
// and wires[1] the bytes under test. Only the loop run fills traced.
TEST(LoopNetworkPort, SendsWhatTheThreadsPortSendsAndTracesEachPiece) {
    const Bytes text = BuildCommandFrame(CMD_TEXT_MESSAGE, Bytes(300, 0x41));
    const struct {
        const char* scheme;
        Bytes frame;
        bool telnet;
    } cases[] = {
        {"tcp", kLinkFrame, false},
        {"tcp", text, false},
        {"rfc2217", kLinkFrame, true},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> wires;
        std::vector<Traced> traced;
        for (const bool onLoop : {false, true}) {
            TcpTestServer server(std::nullopt,
                                 c.telnet ? AgreeableTelnetServer() : std::vector<ServerLine>{});
            const std::string name =
                std::string(c.scheme) + "://127.0.0.1:" + std::to_string(server.port());
            const auto began = std::chrono::steady_clock::now();
            const SessionOutcome outcome =
                onLoop ? SendOnLoop(name, c.frame, 5s, &traced) : SendOnThread(name, c.frame, 5s);
            EXPECT_EQ(outcome.Describe("port"),
                      "sent " + std::to_string(c.frame.size()) + " bytes to port");
            // The pauses between the message's 128-byte pieces, or the hold before a close.
            EXPECT_GE(std::chrono::steady_clock::now() - began,
                      c.frame == text ? 400ms : NetworkSerialPort::kCloseHold);
            // Asks for more than the bare frame, 82 bytes for the 9-byte one, so that surplus
            // bytes show up in the comparison. If fewer come, the wait ends when the client has
            // gone or after 2 s.
            wires.push_back(server.Received(c.frame.size() * 2 + 64, 2s));
            for (Traced& piece : traced) {
                EXPECT_EQ(piece.port, name);
            }
        }
        EXPECT_EQ(FormatHex(wires[1]), FormatHex(wires[0])) << c.scheme;
        Bytes joined;
        for (const Traced& piece : traced) {
            joined.insert(joined.end(), piece.bytes.begin(), piece.bytes.end());
            EXPECT_EQ(piece.lineTime, LineTime(piece.bytes.size(), LineFormat{38400}));
        }
        // The trace holds the frame as built, even over telnet, where the wire also carries the
        // negotiation and each 0xFF of the data is doubled.
        EXPECT_EQ(FormatHex(joined), FormatHex(c.frame));
        // 300 bytes of payload plus the framing make two full pieces of 128 and a remainder.
        EXPECT_EQ(traced.size(), c.frame == text ? 3u : 1u);
    }
}

TEST(LoopNetworkPort, FailsAsTheThreadsPortFailsInTheSameWords) {
    // Each server takes one client: each run gets servers of its own.
    struct Servers {
        // Nothing listens here once FreeLocalPort has closed its socket, so a connection is
        // refused.
        std::uint16_t closed = FreeLocalPort();
        // Accepts and reads but has no script, so the telnet negotiation has to run into the
        // answer time-out.
        TcpTestServer silent;
        TcpTestServer refusing{std::nullopt, {{0, {telnet::IAC, telnet::DONT, 44}}}};
        // Captures this, so a Servers must stay where it was built. The lambda uses flooding only
        // when a client connects, by which time the member is complete.
        HostileServer flooding{[this](int fd, const std::atomic<bool>& stopping) {
            flooding.Flood(fd, {telnet::IAC, telnet::DO, 99}, false, stopping);
        }};
        std::vector<std::string> Names() const {
            return {"tcp://127.0.0.1:" + std::to_string(closed),
                    "rfc2217://127.0.0.1:" + std::to_string(silent.port()),
                    "rfc2217://127.0.0.1:" + std::to_string(refusing.port()),
                    "rfc2217://127.0.0.1:" + std::to_string(flooding.port()),
                    "tcp://no-such-host.invalid:4001"};
        }
    };
    Servers forThread;
    Servers forLoop;
    const std::vector<std::string> threadNames = forThread.Names();
    const std::vector<std::string> loopNames = forLoop.Names();
    for (std::size_t i = 0; i < loopNames.size(); ++i) {
        const std::string& name = loopNames[i];
        const SessionOutcome alone = SendOnThread(threadNames[i], kLinkFrame, 300ms);
        const auto began = std::chrono::steady_clock::now();
        const SessionOutcome looped = SendOnLoop(name, kLinkFrame, 300ms);
        // The answer time-out is 300 ms. The limit leaves room for a slow machine, yet catches a
        // port whose wait is prolonged by each piece of the flood.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 1500ms) << name;
        EXPECT_FALSE(looped.sent()) << name;
        EXPECT_EQ(Said(looped, name), Said(alone, threadNames[i]));
        EXPECT_EQ(looped.error.kind, alone.error.kind) << name;
        EXPECT_EQ(looped.error.passing, alone.error.passing) << name;
    }
}

TEST(LoopNetworkPort, ReportsAConnectionDroppedMidSendAsTheThreadsPortDoes) {
    // At least 16 pieces, so plenty is still to be written when the server hangs up during the
    // second.
    const Bytes text = BuildCommandFrame(CMD_TEXT_MESSAGE, Bytes(2000, 0x41));
    std::vector<SessionOutcome> outcomes;
    for (const bool onLoop : {false, true}) {
        TcpTestServer server(200);  // hangs up within the second piece
        const std::string name = "tcp://127.0.0.1:" + std::to_string(server.port());
        outcomes.push_back(onLoop ? SendOnLoop(name, text, 5s) : SendOnThread(name, text, 5s));
        EXPECT_EQ(outcomes.back().stage, SessionOutcome::Stage::WriteFailed) << onLoop;
        EXPECT_EQ(outcomes.back().error.kind, PortErrorKind::DeviceLost) << onLoop;
    }
    EXPECT_EQ(outcomes[1].bytesWritten, outcomes[0].bytesWritten);
}

}  // namespace
}  // namespace screensetup::testing
