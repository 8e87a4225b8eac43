// Where the virtual screen's link lies, and when a reader believes it: only a link in a
// folder private to the user that leads to the user's own character device, while the
// virtual screen that announced it still holds its lock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "port/announce.h"
#include "tests/support/pty.h"
#include "tests/virtual_screen/runtime_folder.h"
#include "tools/virtual-screen/announce.h"

namespace screensetup::testing {
namespace {

namespace fs = std::filesystem;

// Checks where the announcement link is placed, when its folder is refused and which links a
// reader believes. The fixture points XDG_RUNTIME_DIR at a private folder for the length of one
// test, and the tests then change that variable, the folder's mode or its owner. AnnounceDevice
// and WithdrawDevice play the virtual screen's side, while RunningVirtualScreenDevice plays the
// reader's and returns an empty string when it believes nothing. Steps that need a file owned by
// another user run only as root.
class RuntimeLinkTest : public ::testing::Test {
  public:
    // Must be declared before runtime_, which refers to the folder inside it; members are
    // initialised in the order they are declared.
    const ScopedRuntimeFolder scoped_;
    const TempDir& runtime_ = scoped_.folder();
    std::error_code ignored_;
};

TEST_F(RuntimeLinkTest, LinkLiesInTheRuntimeFolderElseInAFolderOfTheUserUnderTemp) {
    EXPECT_EQ(VirtualScreenAnnouncePath(), runtime_ / "screensetup/virtual-screen");

    const fs::path underTemp = fs::temp_directory_path() /
                               ("screensetup-" + std::to_string(::getuid())) / "virtual-screen";
    // An empty value, a relative path and a missing folder each count as no runtime folder, so the
    // path falls back to the one under temp.
    for (const char* unusable : {"", "relative/run", "/nonexistent-runtime-folder"}) {
        ::setenv("XDG_RUNTIME_DIR", unusable, 1);
        EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp) << unusable;
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp);
    EXPECT_EQ(RuntimeFolderProblem(), "XDG_RUNTIME_DIR is not set");

    // A runtime folder others may enter, or another user's, is not used either.
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // Only the mode changes here, so the fallback and the message come from the mode alone.
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0755), 0);
    EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp);
    EXPECT_EQ(RuntimeFolderProblem(),
              "XDG_RUNTIME_DIR " + runtime_.path().string() + " has mode 0755, not 0700");
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0700), 0);
    // Only root may give a folder to another user, so other users skip this part.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(runtime_.path().c_str(), 54321, 54321), 0);
        EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp);
        EXPECT_EQ(RuntimeFolderProblem(),
                  "XDG_RUNTIME_DIR " + runtime_.path().string() + " belongs to user 54321");
        // Gives the folder back to root, the user running this branch; the last check expects no
        // problem to be left.
        ASSERT_EQ(::chown(runtime_.path().c_str(), 0, 0), 0);
    }
    EXPECT_EQ(RuntimeFolderProblem(), "");
}

// The folder under temp made first by someone else: the announcement says why it stops.
TEST_F(RuntimeLinkTest, AFolderSomeoneElseMadeFirstIsRefusedWithTheReason) {
    const TempDir temp;
    // The 1000 is just part of a path: the end of the test accepts this folder for whichever user
    // runs it.
    const fs::path folder = temp / "screensetup-1000";
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string error;
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // mkdir cuts its mode by the umask, for instance 0777 to 0755 under 022, so the mode is set
    // again exactly.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_TRUE(virtual_screen::PrepareDefaultLinkFolder(folder / "virtual-screen", error).empty());
    EXPECT_EQ(error, folder.string() +
                         " may be written by others (mode 0777), so it is not a private folder of "
                         "this user; not announcing there (XDG_RUNTIME_DIR is not set); "
                         "--announce PATH announces elsewhere");
    if (::geteuid() == 0) {
        // With the mode now private, the owner is the only thing left to refuse.
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), 54321, 54321), 0);
        EXPECT_TRUE(
            virtual_screen::PrepareDefaultLinkFolder(folder / "virtual-screen", error).empty());
        EXPECT_NE(error.find(folder.string() + " belongs to user 54321, so it is not a private"),
                  std::string::npos)
            << error;
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), ::getuid(), ::getgid()), 0);
    // Success returns the folder, not the path of the link inside it.
    EXPECT_EQ(virtual_screen::PrepareDefaultLinkFolder(folder / "virtual-screen", error), folder);
}

TEST_F(RuntimeLinkTest, OnlyALiveAnnouncementOfTheUsersOwnDeviceCounts) {
    const fs::path folder = runtime_ / "screensetup";
    const fs::path link = folder / "virtual-screen";
    // Kept outside the announcement folder, which is wiped before each case.
    const fs::path file = runtime_.Write("file", std::string_view("not a device"));
    Pty pty;  // a device of this user's, as a virtual screen's pseudo-terminal is
    ASSERT_TRUE(pty.ok());
    std::string error;
    // A failed ASSERT in here leaves only this lambda, not the test, so the case still goes on to
    // its comparison.
    const auto announce = [&](const fs::path& device) {
        ASSERT_TRUE(virtual_screen::AnnounceDevice(link, device, error)) << error;
    };
    const std::string device = pty.path();
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string found;
    } cases[] = {
        {"announced by a running virtual screen", [&] { announce(device); }, device},
        {"left behind by one that was killed: its lock is no longer held",
         [&] {
             // Link and lock file are made by hand with the right contents, so the one thing
             // missing is a process that holds the lock.
             fs::create_symlink(device, link);
             std::ofstream(AnnounceLockPath(link)) << device << "\n";
         },
         ""},
        {"the lock names another device",
         [&] {
             // The lock is held but names /dev/null while the link leads to the pseudo-terminal;
             // the two have to agree.
             announce("/dev/null");
             fs::remove(link);
             fs::create_symlink(device, link);
         },
         ""},
        {"folder others may write to",
         [&] {
             // Announced while the folder is still private, so the added group write permission
             // alone makes the reader turn it down.
             announce(device);
             fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
         },
         ""},
        {"folder that is a link to a private one",
         [&] {
             const fs::path real = runtime_ / "real";
             fs::create_directory(real);
             fs::permissions(real, fs::perms::owner_all);
             // The real folder has the right owner and mode; what rules it out is that it is
             // reached through a link.
             fs::remove(folder);
             fs::create_directory_symlink(real, folder);
             announce(device);
         },
         ""},
        {"link to a plain file", [&] { announce(file); }, ""},
        {"link to nothing", [&] { announce(runtime_ / "gone"); }, ""},
        {"plain file in place of the link", [&] { fs::copy_file(file, link); }, ""},
        {"no link", [] {}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        // remove_all on a link removes the link and not its target, so the folder behind it needs
        // its own removal.
        fs::remove_all(runtime_ / "real");
        fs::create_directory(folder);
        // Sets mode 0700 whatever the umask left, as each case must start from a folder the reader
        // would accept.
        fs::permissions(folder, fs::perms::owner_all);
        c.arrange();
        EXPECT_EQ(RunningVirtualScreenDevice(), c.found) << c.name;
        // The error code keeps read_symlink from throwing in the cases that leave no link or a
        // plain file; the path is then empty.
        virtual_screen::WithdrawDevice(link, fs::read_symlink(link, ignored_).string());
    }
}

TEST_F(RuntimeLinkTest, AnotherUsersDeviceBehindTheLinkDoesNotCount) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a device to another user needs root";
    }
    // A killed virtual screen's number taken by another user's new pseudo-terminal.
    const fs::path link = runtime_ / "screensetup" / "virtual-screen";
    fs::create_directory(link.parent_path());
    fs::permissions(link.parent_path(), fs::perms::owner_all);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    ASSERT_TRUE(virtual_screen::AnnounceDevice(link, pty.path(), error)) << error;
    // Checked once before the owner changes, so the empty answer afterwards can come only from the
    // new owner.
    EXPECT_EQ(RunningVirtualScreenDevice(), pty.path());
    ASSERT_EQ(::chown(pty.path().c_str(), 54321, 54321), 0);
    EXPECT_EQ(RunningVirtualScreenDevice(), "");
    virtual_screen::WithdrawDevice(link, pty.path());
}

}  // namespace
}  // namespace screensetup::testing
