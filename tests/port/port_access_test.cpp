// Naming who holds a port's lock file, and whom a device belongs to.
#include "port/port_access.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

// A process number no process has now.
long DeadPid() {
    for (long pid = 4'000'000; pid > 1000; --pid) {
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            return pid;
        }
    }
    return 0;
}

TEST(PortLock, SaysWhichFileLocksThePortAndWhetherItsProcessStillRuns) {
    const long dead = DeadPid();
    ASSERT_NE(dead, 0);
    const long self = ::getpid();
    const struct {
        std::string content;  // as holders write it: padded decimal, then more lines
        std::string said;     // "/dev/pts/7 is busy: locked ..." or "/dev/pts/7 is locked ..."
    } cases[] = {
        {std::string(10 - std::to_string(dead).size(), ' ') + std::to_string(dead) + "\n",
         "is locked by its lock file LCK..pts_7 in DIR, process " + std::to_string(dead) +
             ", which is no longer running: remove that file"},
        {std::to_string(self) + "\nscreenctl\nhost\n",
         "is busy: locked by its lock file LCK..pts_7 in DIR, process " + std::to_string(self) +
             " (port_tests), which is still running"},
        {"garbage",
         "is locked by its lock file LCK..pts_7 in DIR, which names no process: remove "
         "that file if no program uses the port"},
    };
    for (const auto& c : cases) {
        const testing::TempDir empty;
        const testing::TempDir folder;
        folder.Write("LCK..pts_7", c.content);
        const auto lock = FindPortLock("/dev/pts/7", {empty.path(), folder.path()});
        ASSERT_TRUE(lock.has_value());
        std::string said = c.said;
        said.replace(said.find("DIR"), 3, folder.path().string());
        EXPECT_EQ(DescribePortLock("/dev/pts/7", *lock), "/dev/pts/7 " + said);
    }
    const testing::TempDir empty;
    EXPECT_FALSE(FindPortLock("/dev/ttyUSB0", {empty.path()}).has_value());
}

}  // namespace
}  // namespace screensetup
