// virtual-screen --listen: a screen on the network that takes one sender at a time and
// says, for each frame, when its pieces came and whether they came far enough apart.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "link/command_frame.h"
#include "link/hex.h"
#include "tests/network/network_fixture.h"
#include "tests/support/run_process.h"

namespace screensetup::testing {
namespace {

using namespace std::chrono_literals;

const Bytes kLinkFrame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F};

// A headless virtual screen listening on a free local port.
class ListeningScreen {
  public:
    explicit ListeningScreen(const std::string& baud, std::vector<std::string> more = {})
        : program_(VIRTUAL_SCREEN_PATH, Arguments(baud, std::move(more))) {
        const auto address = program_.LineAfter("virtual-screen listening on ", 10s);
        name_ = address.value_or("");
        const std::size_t colon = name_.rfind(':');
        if (!address || colon == std::string::npos) {
            ADD_FAILURE() << "no address; stderr: " << program_.Errors();
            return;
        }
        port_ = static_cast<std::uint16_t>(std::stoi(name_.substr(colon + 1)));
    }
    const std::string& name() const { return name_; }  // tcp://127.0.0.1:PORT
    std::uint16_t port() const { return port_; }
    std::optional<std::string> Event(std::chrono::milliseconds timeout = 10s) {
        return program_.ReadLine(timeout);
    }
    int Stop() { return program_.Stop(SIGTERM); }
    std::optional<int> StopWithin(std::chrono::milliseconds limit) {
        return program_.StopWithin(SIGTERM, limit);
    }
    std::string Errors() { return program_.Errors(); }
    // Resident memory in kB, from /proc.
    long ResidentKb() const {
        std::ifstream status("/proc/" + std::to_string(program_.pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }

  private:
    static std::vector<std::string> Arguments(const std::string& baud,
                                              std::vector<std::string> more) {
        std::vector<std::string> args{"--headless", "--listen", "127.0.0.1:0", "--baud", baud};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    BackgroundProgram program_;
    std::string name_;
    std::uint16_t port_ = 0;
};

TEST(VirtualScreenListen, TakesScreenctlsFramesWithTheirPiecesAndAPacingVerdict) {
    ListeningScreen screen("38400");
    const ProcessResult sent = RunProcess(SCREENCTL_PATH, {"send", "logo", "--mode", "1", "--port",
                                                           screen.name(), "--baud", "38400"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const auto event = screen.Event();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(JsonString(*event, "command"), "CMD_LOGO") << *event;
    EXPECT_EQ(JsonString(*event, "pacing"), "ok") << *event;
    EXPECT_NE(event->find(R"("offset":128,"length":8,)"), std::string::npos) << *event;
    EXPECT_EQ(event->find(R"("line":)"), std::string::npos) << "a socket has no line settings";
    EXPECT_EQ(screen.Stop(), 0);
}

TEST(VirtualScreenListen, FlagsASenderThatSendsAPictureFrameInOneGo) {
    ListeningScreen screen("38400");
    const Bytes logo = BuildCommandFrame(CMD_LOGO, Bytes(129, 0x00));
    TcpClient client(screen.port());
    ASSERT_TRUE(client.Send(logo));
    const auto event = screen.Event();
    ASSERT_TRUE(event.has_value());
    // 128 bytes at 38,400 baud take 33 ms, and the screen needs 500 ms after them.
    EXPECT_EQ(JsonString(*event, "pacing"), "too fast: 0 ms after 128 bytes, needs 533 ms")
        << *event;
}

TEST(VirtualScreenListen, LetsTheNextSenderInOnlyWhenTheFirstHasGone) {
    ListeningScreen screen("9600");
    TcpClient first(screen.port());
    ASSERT_TRUE(first.Send(kLinkFrame));
    const auto firstEvent = screen.Event();
    ASSERT_TRUE(firstEvent.has_value());
    EXPECT_EQ(JsonString(*firstEvent, "hex"), FormatHex(kLinkFrame));

    Bytes clock = BuildCommandFrame(CMD_SET_CLOCK, Bytes{26, 12, 15, 10, 0, 0});
    TcpClient second(screen.port());
    ASSERT_TRUE(second.connected());
    ASSERT_TRUE(second.Send(clock));
    second.Close();  // its bytes wait in the queue for their turn
    EXPECT_FALSE(screen.Event(1500ms).has_value()) << "the second sender got in while the first "
                                                      "was connected";
    first.Close();
    const auto secondEvent = screen.Event();
    ASSERT_TRUE(secondEvent.has_value());
    EXPECT_EQ(JsonString(*secondEvent, "hex"), FormatHex(clock));
}

// A sender that pushes bytes as fast as the screen takes them, on a thread of its own.
class Flooder {
  public:
    Flooder(std::uint16_t port, Bytes unit, std::size_t total) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot connect";
            return;
        }
        thread_ = std::thread([this, unit = std::move(unit), total] {
            Bytes block;
            while (block.size() < 64 * 1024) {
                block.insert(block.end(), unit.begin(), unit.end());
            }
            for (std::size_t sent = 0; sent < total;) {
                const ssize_t n = ::send(fd_, block.data(), block.size(), MSG_NOSIGNAL);
                if (n <= 0) {
                    return;
                }
                sent += static_cast<std::size_t>(n);
            }
        });
    }
    ~Flooder() {
        ::shutdown(fd_, SHUT_RDWR);  // ends a send that waits for room
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(fd_);
    }

  private:
    int fd_ = -1;
    std::thread thread_;
};

// While one sender holds the screen, waiting senders cost it a bounded amount each and
// there is a bounded number of them; what they sent is decoded in its turn.
TEST(VirtualScreenListen, KeepsLittleOfWhatWaitingSendersSendAndTurnsAwayTooMany) {
    ListeningScreen screen("38400", {"--idle-timeout", "60"});
    TcpClient holder(screen.port());
    ASSERT_TRUE(holder.Send(kLinkFrame));
    ASSERT_TRUE(screen.Event().has_value());
    const long before = screen.ResidentKb();
    {
        std::vector<std::unique_ptr<Flooder>> waiting;
        for (int i = 0; i < 4; ++i) {
            // 50 MB each, which the screen must not hold: TCP holds them back instead.
            waiting.push_back(std::make_unique<Flooder>(screen.port(), Bytes{0x41}, 50u << 20));
        }
        std::this_thread::sleep_for(1500ms);
        const long during = screen.ResidentKb();
        EXPECT_LT(during - before, 20 * 1024) << "grew from " << before << " kB to " << during;
        for (;;) {  // the holder keeps its turn
            ASSERT_TRUE(holder.Send(kLinkFrame));
            const auto event = screen.Event(2s);
            ASSERT_TRUE(event.has_value());
            if (JsonString(*event, "kind") == "command") {
                break;
            }
        }
        // Fill the queue, then one more.
        std::vector<std::unique_ptr<TcpClient>> more;
        for (int i = 0; i < 5; ++i) {
            more.push_back(std::make_unique<TcpClient>(screen.port()));
            ASSERT_TRUE(more.back()->Send(kLinkFrame));
        }
        const auto dropped = screen.Event(3s);
        ASSERT_TRUE(dropped.has_value());
        EXPECT_EQ(JsonString(*dropped, "kind"), "dropped") << *dropped;
        EXPECT_EQ(JsonString(*dropped, "detail"), "turned away: 8 senders wait already")
            << *dropped;
    }
}

// On SIGTERM it ends cleanly in every state, with the frame a sender left half-sent as
// its last event.
TEST(VirtualScreenListen, EndsCleanlyOnSigtermWithItsLastEvents) {
    const Bytes clock = BuildCommandFrame(CMD_SET_CLOCK, Bytes{26, 12, 15, 10, 0, 0});
    {
        ListeningScreen screen("9600");
        TcpClient sender(screen.port());
        ASSERT_TRUE(sender.Send(Bytes(clock.begin(), clock.begin() + 5)));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(screen.StopWithin(2s), std::optional<int>(0)) << screen.Errors();
        const auto event = screen.Event(1s);
        ASSERT_TRUE(event.has_value()) << "the half-sent frame was not reported";
        EXPECT_EQ(JsonString(*event, "hex"), FormatHex(Bytes(clock.begin(), clock.begin() + 5)))
            << *event;
    }
    {
        ListeningScreen screen("9600");
        TcpClient holder(screen.port());
        TcpClient waiting(screen.port());
        ASSERT_TRUE(waiting.Send(clock));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(screen.StopWithin(2s), std::optional<int>(0)) << screen.Errors();
        const auto event = screen.Event(1s);
        ASSERT_TRUE(event.has_value()) << "what the waiting sender sent was lost silently";
        EXPECT_EQ(JsonString(*event, "kind"), "dropped") << *event;
        EXPECT_NE(event->find("\"bytes\":13,"), std::string::npos) << *event;
    }
    {
        ListeningScreen screen("9600");
        Flooder flood(screen.port(), {0xFF, 0xFF, 0xFF, 0x88, 0xFF, 0xFF}, 1u << 30);
        ASSERT_TRUE(screen.Event().has_value());
        EXPECT_EQ(screen.StopWithin(2s), std::optional<int>(0)) << screen.Errors();
    }
}

// A sender that has gone quiet gives way: at its idle time-out, or at once to a waiting
// sender with bytes to send once it has been quiet a while. An honest send then lands.
TEST(VirtualScreenListen, AQuietSenderGivesWayToTheNext) {
    for (const std::string idle : {"1", "60"}) {
        ListeningScreen screen("9600", {"--idle-timeout", idle});
        TcpClient idler(screen.port());
        ASSERT_TRUE(idler.connected());
        std::this_thread::sleep_for(200ms);
        const ProcessResult sent =
            RunProcess(SCREENCTL_PATH, {"send", "link", "--port", screen.name(), "--baud", "9600"});
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
        const auto event = screen.Event(10s);
        ASSERT_TRUE(event.has_value()) << "idle time-out " << idle << ": " << screen.Errors();
        EXPECT_EQ(JsonString(*event, "command"), "CMD_LINK_SETTINGS") << *event;
    }
}

// A flood of the same garbage makes a few lines, each carrying how often it came.
TEST(VirtualScreenListen, FoldsRepeatedGarbageIntoOneLine) {
    ListeningScreen screen("9600");
    Bytes garbage;
    for (int i = 0; i < 2000; ++i) {
        garbage.insert(garbage.end(), {0xFF, 0xFF, 0xFF, 0x88, 0xFF, 0xFF});
    }
    TcpClient sender(screen.port());
    ASSERT_TRUE(sender.Send(garbage));
    sender.Close();
    std::size_t lines = 0;
    std::size_t covered = 0;
    while (covered < garbage.size()) {
        const auto event = screen.Event(3s);
        ASSERT_TRUE(event.has_value()) << covered << " of " << garbage.size() << " bytes";
        ++lines;
        const std::size_t at = event->find("\"repeated\":");
        const std::size_t repeated =
            at == std::string::npos ? 1 : std::stoul(event->substr(at + 11));
        const std::size_t length = std::stoul(event->substr(event->find("\"length\":") + 9));
        covered += repeated * length;
    }
    EXPECT_EQ(covered, garbage.size());
    EXPECT_LE(lines, 20u);
}

TEST(VirtualScreenListen, RefusesAnAddressThatIsNotOne) {
    for (const std::string address : {"127.0.0.1:", "127.0.0.1:70000", "::1:4001", "port"}) {
        const ProcessResult result =
            RunProcess(VIRTUAL_SCREEN_PATH, {"--headless", "--listen", address});
        EXPECT_EQ(result.exitCode, 2) << address << ": " << result.err;
        EXPECT_NE(result.err.find("cannot listen on " + address), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace screensetup::testing
