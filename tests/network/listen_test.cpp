// virtual-screen --listen: a screen on the network that takes one sender at a time and
// says, for each frame, when its pieces came and whether they came far enough apart.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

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
    explicit ListeningScreen(const std::string& baud)
        : program_(VIRTUAL_SCREEN_PATH, {"--headless", "--listen", "127.0.0.1:0", "--baud", baud}) {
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

  private:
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
