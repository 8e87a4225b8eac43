// Saving files safely: what is replaced, what is written in place, and what is refused,
// including links and files that another user planted (those cases need root to plant
// and skip without it).
#include "files/atomic_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;  // an account nobody has: the other user

std::string Read(const fs::path& file) {
    const auto bytes = testing::ReadAll(file);
    return {bytes.begin(), bytes.end()};
}

struct stat Status(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// Runs step in a child process, as user (when not -1) and with the file size limited to
// sizeLimit bytes (when not 0); true when step returned true.
bool InChild(uid_t user, rlim_t sizeLimit, const std::function<bool()>& step) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (sizeLimit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // writes beyond the limit fail with EFBIG instead
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (user != static_cast<uid_t>(-1) &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
             ::setresuid(user, user, user) != 0)) {
            ::_exit(2);
        }
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AtomicFile, RefusesReadOnlyFilesAndSpecialFilesAndKeepsThem) {
    const testing::TempDir dir;
    const auto readOnly = dir.Write("read-only.txt", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);

    std::string why;
    EXPECT_FALSE(WriteFileAtomically(readOnly, "new", &why));
    EXPECT_EQ(why, readOnly.string() + " is read-only");
    EXPECT_EQ(Read(readOnly), "old");
    EXPECT_FALSE(WriteFileAtomically(dir / "fifo.txt", "new", &why));  // must not hang
    EXPECT_EQ(why, (dir / "fifo.txt").string() + " is not a regular file");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.txt"));
}

TEST(AtomicFile, ReplacingAFileKeepsItsGroupAndMode) {
    const testing::TempDir dir;
    const auto file = dir.Write("message.txt", std::string(1000, 'x'));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 0, kOtherUser), 0);
    }
    const ino_t before = Status(file).st_ino;

    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(Read(file), "short");
    const struct stat after = Status(file);
    EXPECT_NE(after.st_ino, before);  // a new file renamed over the old one
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(after.st_gid, kOtherUser);
    }
}

TEST(AtomicFile, AFileWithOtherLinksOrAnotherOwnerIsWrittenInPlace) {
    const testing::TempDir dir;
    const auto linked = dir.Write("linked.txt", "old bytes, longer");
    fs::create_hard_link(linked, dir / "other-name.txt");
    const ino_t linkedInode = Status(linked).st_ino;
    ASSERT_TRUE(WriteFileAtomically(linked, "new"));
    EXPECT_EQ(Status(linked).st_ino, linkedInode);
    EXPECT_EQ(Read(dir / "other-name.txt"), "new");

    if (::geteuid() != 0) {
        GTEST_SKIP() << "a file of another owner needs root to plant";
    }
    const auto theirs = dir.Write("theirs.txt", "old");
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    const ino_t theirInode = Status(theirs).st_ino;
    ASSERT_TRUE(WriteFileAtomically(theirs, "new and longer"));
    EXPECT_EQ(Read(theirs), "new and longer");
    EXPECT_EQ(Status(theirs).st_ino, theirInode);
    EXPECT_EQ(Status(theirs).st_uid, kOtherUser);
}

TEST(AtomicFile, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    const testing::TempDir dir;
    const fs::path folder = dir / "read-only-folder";
    fs::create_directory(folder);
    const auto file = dir.Write("read-only-folder/message.txt", "old");
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? kOtherUser : static_cast<uid_t>(-1);
    if (root) {  // root writes any folder: the save runs as another user
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_TRUE(InChild(user, 0, [&] { return WriteFileAtomically(file, "new"); }));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

TEST(AtomicFile, ADanglingLinkGetsItsTargetCreated) {
    const testing::TempDir dir;
    fs::create_symlink("absent.txt", dir / "link.txt");
    ASSERT_TRUE(WriteFileAtomically(dir / "link.txt", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Read(dir / "absent.txt"), "new");
}

TEST(AtomicFile, ALinkAnotherUserPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting another user's link needs root";
    }
    const testing::TempDir dir;
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const auto victim = dir.Write("bashrc", "precious");
    fs::create_symlink(victim, shared / "message.txt");
    ASSERT_EQ(::lchown((shared / "message.txt").c_str(), kOtherUser, kOtherUser), 0);

    std::string why;
    EXPECT_FALSE(WriteFileAtomically(shared / "message.txt", "overwritten", &why));
    EXPECT_EQ(why, (shared / "message.txt").string() +
                       " is a symbolic link in a shared folder, owned by another user: not "
                       "followed");
    EXPECT_EQ(Read(victim), "precious");

    // The user's own link there is followed.
    ASSERT_EQ(::lchown((shared / "message.txt").c_str(), 0, 0), 0);
    EXPECT_TRUE(WriteFileAtomically(shared / "message.txt", "saved"));
    EXPECT_EQ(Read(victim), "saved");
}

TEST(AtomicFile, AFailedSaveLeavesTheOldBytesWhole) {
    const testing::TempDir dir;
    const auto replaced = dir.Write("replaced.txt", "old bytes");
    const auto inPlace = dir.Write("in-place.txt", "old bytes");
    fs::create_hard_link(inPlace, dir / "second-name.txt");
    const std::string big(4096, 'n');
    // Files may not grow beyond 100 bytes in the child: both kinds of save fail.
    EXPECT_FALSE(
        InChild(static_cast<uid_t>(-1), 100, [&] { return WriteFileAtomically(replaced, big); }));
    EXPECT_FALSE(
        InChild(static_cast<uid_t>(-1), 100, [&] { return WriteFileAtomically(inPlace, big); }));
    EXPECT_EQ(Read(replaced), "old bytes");
    EXPECT_EQ(Read(inPlace), "old bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 3);
}

// A name may take all 255 bytes a folder entry allows: the temporary file beside it must
// not be named after it.
TEST(AtomicFile, ANameOfTheLongestLengthSavesAndLeavesNothingBehind) {
    const testing::TempDir dir;
    for (const std::size_t length : {231u, 240u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path file = dir / (std::string(length - 4, 'm') + ".txt");
        std::string why;
        EXPECT_TRUE(WriteFileAtomically(file, "new", &why)) << why;
        EXPECT_TRUE(WriteFileAtomically(file, "newer", &why)) << why;
        EXPECT_EQ(Read(file), "newer");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 3);
}

}  // namespace
}  // namespace screensetup
