// screenctl simulate --weight: any reading the protocol can carry, on a listening
// virtual screen, and the refusal naming the protocol's limit.
#include <gtest/gtest.h>

#include "tests/support/background_program.h"
#include "tests/support/run_process.h"

namespace screensetup {
namespace {

using namespace std::chrono_literals;

// Runs screenctl simulate with --weight as a child process, once against a virtual screen in the
// background and then with arguments it must turn down. The virtual screen has to print its
// address first, since the test passes that address to --port and then reads one JSON line back
// per frame.
TEST(ScreenctlWeight, StreamsATypedReadingTheScreenReadsBack) {
    testing::BackgroundProgram screen(VIRTUAL_SCREEN_PATH,
                                      {"--headless", "--listen", "127.0.0.1:0"});
    // Port 0 lets the system pick a free port, so the real address is known only from this line.
    const std::string port = screen.LineAfter("virtual-screen listening on ", 10s).value_or("");
    ASSERT_FALSE(port.empty()) << screen.Errors();
    const testing::ProcessResult sent =
        testing::RunProcess(SCREENCTL_PATH, {"simulate", "--port", port, "--protocol", "2",
                                             "--weight=-12.5", "--frames", "2", "--baud", "38400"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    for (int frame = 0; frame < 2; ++frame) {
        const auto line = screen.ReadLine(10s);
        ASSERT_TRUE(line);
        // Option value 2 is reported as protocol 3: the option counts from zero, the event from
        // one.
        EXPECT_NE(line->find("\"kind\":\"indicator\",\"protocol\":3,\"reading\":\"-12.5\""),
                  std::string::npos)
            << *line;
    }
}

TEST(ScreenctlWeight, AReadingTheProtocolCannotCarryIsRefusedBeforeThePortOpens) {
    // Seven digits and the point make 8 characters, one over the limit.
    const testing::ProcessResult refused = testing::RunProcess(
        SCREENCTL_PATH, {"simulate", "--port", "COM1", "--protocol", "0", "--weight", "12345.67"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err,
              "not started: protocol 1 shows at most 7 characters, sign and point "
              "included: 12345.67 has 8\n");
    const testing::ProcessResult both = testing::RunProcess(
        SCREENCTL_PATH,
        {"simulate", "--port", "COM1", "--protocol", "0", "--weight", "1", "--reading", "0"});
    EXPECT_EQ(both.exitCode, 2);
}

}  // namespace
}  // namespace screensetup
