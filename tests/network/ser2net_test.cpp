// The whole road through a real serial device server: screenctl sends to ser2net, which
// writes to the virtual screen's pseudo-terminal. Each test starts its own ser2net with a
// configuration it writes, in raw and in telnet(rfc2217) mode, on free local ports.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "link/hex.h"
#include "tests/network/network_fixture.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

using namespace std::chrono_literals;

std::string Ser2netProgram() {
    for (const char* candidate : {"/usr/sbin/ser2net", "/usr/bin/ser2net"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

class Ser2netTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Ser2netProgram().empty()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/setup-deps installs it)";
        }
        screen_ = std::make_unique<BackgroundProgram>(
            VIRTUAL_SCREEN_PATH,
            std::vector<std::string>{"--headless", "--announce", (folder_ / "screen").string()});
        const auto device = screen_->LineAfter("virtual-screen listening on ", 10s);
        ASSERT_TRUE(device.has_value()) << screen_->Errors();
        device_ = *device;

        rawPort_ = FreeLocalPort();
        telnetPort_ = FreeLocalPort();
        // Raw: the line's settings live on the server, at the rate the tests send with.
        // Telnet: the device starts at settings (19200 baud, two stop bits) no session
        // uses, so a test sees whose settings reached it. (A Linux pseudo-terminal always
        // keeps 8 data bits and no parity, so those two cannot tell.)
        const std::string rawConnector = "serialdev," + device_ + ",38400n81,local";
        const std::string telnetConnector = "serialdev," + device_ + ",19200n82,local";
        std::ofstream config(folder_ / "ser2net.yaml");
        config << "%YAML 1.1\n---\n"
               << "connection: &raw\n"
               << "  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
               << "  connector: " << rawConnector << "\n"
               << "connection: &telnet\n"
               << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnetPort_ << "\n"
               << "  connector: " << telnetConnector << "\n";
        config.close();
        ser2net_ = std::make_unique<BackgroundProgram>(
            Ser2netProgram(),
            std::vector<std::string>{"-n", "-u", "-c", (folder_ / "ser2net.yaml").string(), "-P",
                                     (folder_ / "ser2net.pid").string()});
        ASSERT_TRUE(WaitForListener(rawPort_, 10s) && WaitForListener(telnetPort_, 10s))
            << "ser2net did not start: " << ser2net_->Errors();
    }

    void Restart();  // a fresh ser2net after one was killed
    std::string Raw() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }
    std::string Telnet() const { return "rfc2217://127.0.0.1:" + std::to_string(telnetPort_); }

    std::optional<std::string> Event(std::chrono::milliseconds timeout = 15s) {
        return screen_->ReadLine(timeout);
    }

    static std::string FrameHex(const std::vector<std::string>& args) {
        const ProcessResult printed = RunProcess(SCREENCTL_PATH, args);
        std::string hex = printed.out;
        while (!hex.empty() && hex.back() == '\n') {
            hex.pop_back();
        }
        return hex;
    }

    TempDir folder_;
    std::unique_ptr<BackgroundProgram> screen_;
    std::unique_ptr<BackgroundProgram> ser2net_;
    std::string device_;
    std::uint16_t rawPort_ = 0;
    std::uint16_t telnetPort_ = 0;
};

TEST_F(Ser2netTest, FramesArriveByteExactInRawAndTelnetMode) {
    // The logo without a picture is 128 bytes of FF after its header: every one of them
    // is doubled on the Telnet wire and must arrive single.
    const std::string logo = FrameHex({"frame", "logo", "--mode", "1"});
    const std::string link =
        FrameHex({"frame", "link", "--screen-baud", "4", "--screen-parity", "2"});
    ASSERT_FALSE(logo.empty());
    for (const std::string& port : {Raw(), Telnet()}) {
        const ProcessResult sentLink =
            RunProcess(SCREENCTL_PATH, {"send", "link", "--screen-baud", "4", "--screen-parity",
                                        "2", "--port", port, "--baud", "38400"});
        ASSERT_EQ(sentLink.exitCode, 0) << port << ": " << sentLink.err;
        const auto linkEvent = Event();
        ASSERT_TRUE(linkEvent.has_value()) << port;
        EXPECT_EQ(JsonString(*linkEvent, "hex"), link) << port;

        const ProcessResult sentLogo = RunProcess(
            SCREENCTL_PATH, {"send", "logo", "--mode", "1", "--port", port, "--baud", "38400"});
        ASSERT_EQ(sentLogo.exitCode, 0) << port << ": " << sentLogo.err;
        const auto logoEvent = Event();
        ASSERT_TRUE(logoEvent.has_value()) << port;
        EXPECT_EQ(JsonString(*logoEvent, "hex"), logo) << port;
        EXPECT_EQ(JsonString(*logoEvent, "pacing"), "ok") << *logoEvent;
    }
}

// The screen reads the device's settings when it reads the bytes, and ser2net restores the
// device's own settings once the session closes; a slow reader (the sanitizer build) could see
// those for a one-piece frame. A text message of three pieces keeps the session open for the
// pauses after its first piece, whose settings the event reports.
TEST_F(Ser2netTest, Rfc2217SetsTheRemoteDevicesLineAsTheSessionAsks) {
    for (const auto& [baud, expected] : {std::pair{"2400", "2400"}, std::pair{"5", "14400"}}) {
        const ProcessResult sent = RunProcess(
            SCREENCTL_PATH, {"send", "text", "--text", std::string(20, 'x'), "--fonts",
                             folder_.path().string(), "--port", Telnet(), "--baud", baud});
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
        const auto event = Event();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(JsonObjectText(*event, "line"),
                  std::string(R"({"baud":)") + expected +
                      R"(,"data_bits":8,"parity":"none","stop_bits":1})")
            << *event;
    }
}

TEST_F(Ser2netTest, TheSimulatorStreamsThroughBothModes) {
    for (const std::string& port : {Raw(), Telnet()}) {
        const ProcessResult streamed =
            RunProcess(SCREENCTL_PATH, {"simulate", "--port", port, "--protocol", "1", "--reading",
                                        "2", "--frames", "3", "--baud", "38400"});
        ASSERT_EQ(streamed.exitCode, 0) << port << ": " << streamed.err;
        EXPECT_NE(streamed.out.find("sent 3 frames to " + port), std::string::npos);
        for (int frame = 0; frame < 3; ++frame) {
            const auto event = Event();
            ASSERT_TRUE(event.has_value()) << port << " frame " << frame;
            // Protocol 2 with "+1.23".
            EXPECT_EQ(JsonString(*event, "hex"),
                      "02 2C 30 20 30 30 30 31 32 33 30 30 30 30 30 30 0D")
                << *event;
        }
    }
}

void Ser2netTest::Restart() {
    ser2net_->Stop(SIGKILL);
    ser2net_ = std::make_unique<BackgroundProgram>(
        Ser2netProgram(),
        std::vector<std::string>{"-n", "-u", "-c", (folder_ / "ser2net.yaml").string(), "-P",
                                 (folder_ / "ser2net.pid").string()});
    ASSERT_TRUE(WaitForListener(rawPort_, 10s) && WaitForListener(telnetPort_, 10s))
        << ser2net_->Errors();
}

TEST_F(Ser2netTest, KillingTheServerWhileTheSimulatorStreamsIsAPortErrorNotAHang) {
    for (const std::string& port : {Raw(), Telnet()}) {
        BackgroundProgram stream(SCREENCTL_PATH, {"simulate", "--port", port, "--protocol", "0",
                                                  "--reading", "1", "--baud", "600"});
        const auto firstFrame = Event();  // it is streaming through the server now
        ASSERT_TRUE(firstFrame.has_value()) << port << ": " << stream.Errors();
        ::kill(ser2net_->pid(), SIGKILL);
        const std::optional<int> exitCode = stream.WaitExit(20s);
        ASSERT_TRUE(exitCode.has_value()) << port << ": screenctl hangs";
        EXPECT_EQ(*exitCode, 4) << port;
        const std::string errors = stream.Errors();
        EXPECT_NE(errors.find("frames: " + port + ": the"), std::string::npos) << errors;
        Restart();
    }
}

TEST_F(Ser2netTest, KillingTheServerMidSendIsAPortErrorNotAHang) {
    // About 2,000 bytes at 600 baud: more than half a minute of pieces, line times and
    // pauses, so the server dies while the text goes out.
    const std::string text(240, 'W');
    for (const std::string& port : {Raw(), Telnet()}) {
        BackgroundProgram send(SCREENCTL_PATH,
                               {"send", "text", "--text", text, "--port", port, "--baud", "600"});
        std::this_thread::sleep_for(2s);
        ::kill(ser2net_->pid(), SIGKILL);
        const std::optional<int> exitCode = send.WaitExit(20s);
        ASSERT_TRUE(exitCode.has_value()) << port << ": screenctl hangs";
        EXPECT_EQ(*exitCode, 4) << port;
        EXPECT_NE(send.Errors().find(port + ": "), std::string::npos);
        Restart();
    }
}

}  // namespace
}  // namespace screensetup::testing
