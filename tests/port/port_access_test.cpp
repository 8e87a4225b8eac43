// Naming who holds a port's lock file, and whom a device belongs to.
#include "port/port_access.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Anything in the world-writable lock folder that is not a small regular file: nothing
// is read from it (a pipe would wait for a writer, /dev/zero never ends), and the port
// counts as held.
TEST(PortLock, AFileThatIsNoLockFileCountsAsHeldWithoutBeingRead) {
    const long self = ::getpid();
    const struct {
        const char* oddity;
        std::function<void(const std::filesystem::path&)> plant;
    } cases[] = {
        {"a named pipe", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }},
        {"a symbolic link",
         [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        // A link to a real lock file is not followed either: it could lead anywhere.
        {"a symbolic link",
         [self](const auto& file) {
             std::ofstream(file.string() + ".real") << self << "\n";
             std::filesystem::create_symlink(file.string() + ".real", file);
         }},
        {"a file of 1073741824 bytes",
         [](const auto& file) {
             std::ofstream(file).close();
             std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
         }},
        {"a file of 513 bytes",
         [self](const auto& file) {
             std::ofstream(file) << self << std::string(512 - std::to_string(self).size(), '\n')
                                 << 'x';
         }},
        {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oddity);
        const testing::TempDir folder;
        c.plant(folder / "LCK..ttyUSB0");
        const auto lock = FindPortLock("/dev/ttyUSB0", {folder.path()});
        ASSERT_TRUE(lock.has_value());
        EXPECT_EQ(lock->oddity, c.oddity);
        EXPECT_EQ(lock->pid, 0);
        EXPECT_EQ(DescribePortLock("COM5", *lock),
                  "COM5 is busy: its lock file LCK..ttyUSB0 in " + folder.path().string() + " is " +
                      c.oddity +
                      ", not a lock file that can be read, so the port counts as held: remove "
                      "that file if no program uses the port");
    }
    // The largest lock file read: a process number padded to the limit.
    const testing::TempDir folder;
    folder.Write("LCK..ttyUSB0",
                 std::to_string(self) + std::string(512 - std::to_string(self).size(), '\n'));
    const auto lock = FindPortLock("/dev/ttyUSB0", {folder.path()});
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(lock->oddity, "");
    EXPECT_EQ(lock->pid, self);
}

}  // namespace
}  // namespace screensetup
