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
#include <new>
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

TEST(AtomicFile, TheUsersOwnFileWithOtherLinksIsWrittenInPlaceUpToABound) {
    const testing::TempDir dir;
    const auto linked = dir.Write("linked.txt", "old bytes, longer");
    fs::create_hard_link(linked, dir / "other-name.txt");
    const ino_t linkedInode = Status(linked).st_ino;
    ASSERT_TRUE(WriteFileAtomically(linked, "new"));
    EXPECT_EQ(Status(linked).st_ino, linkedInode);
    EXPECT_EQ(Read(dir / "other-name.txt"), "new");

    // Its old bytes would have to be kept to be put back: a huge one is refused unread.
    ASSERT_EQ(::truncate(linked.c_str(), off_t{2} << 30), 0);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(linked, "new", &why));
    EXPECT_EQ(why, linked.string() +
                       " can only be written in place (it has other links, or its folder cannot "
                       "be written) and is larger than 4 MiB: not saved");
    EXPECT_EQ(Status(linked).st_size, off_t{2} << 30);
}

// Runs step as the user saver with the given umask, in an address space too small to
// hold a planted file of 2 GiB, so a save that read it would fail.
bool SavesAs(uid_t saver, mode_t mask, const std::function<bool()>& step) {
    return InChild(saver, 0, [&] {
        ::umask(mask);
        const rlimit memory{rlim_t{512} << 20, rlim_t{512} << 20};
        ::setrlimit(RLIMIT_AS, &memory);
        try {
            return step();
        } catch (const std::bad_alloc&) {
            return false;
        }
    });
}

// Another user plants a large sparse file, writable by all, where the user saves. It is
// never read nor written into: the user's own file takes its place, no more readable
// than a new file of the user's and than the planted one; where it cannot be replaced,
// the save is refused and the planted file left as it was.
TEST(AtomicFile, AFilePlantedByAnotherUserIsReplacedUnreadOrRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting another user's file needs root";
    }
    constexpr uid_t kRoot = 0;
    constexpr uid_t kSaver = kOtherUser + 1;  // a second account nobody has
    constexpr off_t kPlanted = off_t{2} << 30;
    const testing::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto plant = [&](const std::string& name, mode_t mode) {
        const auto made = dir.Write(name, "");
        EXPECT_EQ(::truncate(made.c_str(), kPlanted), 0);
        EXPECT_EQ(::chown(made.c_str(), kOtherUser, kOtherUser), 0);
        EXPECT_EQ(::chmod(made.c_str(), mode), 0);
        return made;
    };

    const struct {
        const char* name;
        mode_t planted;
        mode_t umask;
        mode_t saved;
    } replaced[] = {
        {"everyone.toml", 0666, 077, 0600},  // the user's own mode, not the planted one's
        {"shared.toml", 0666, 022, 0644},
        {"private.toml", 0600, 022, 0600},  // only the owner could read it: so it stays
        {"group.toml", 0660, 002, 0660},
    };
    for (const auto& c : replaced) {
        SCOPED_TRACE(c.name);
        const fs::path file = plant(c.name, c.planted);
        EXPECT_TRUE(SavesAs(static_cast<uid_t>(-1), c.umask,
                            [&] { return WriteFileAtomically(file, "saved"); }));
        const struct stat after = Status(file);
        EXPECT_EQ(after.st_uid, kRoot);
        EXPECT_EQ(after.st_mode & 07777, c.saved);
        EXPECT_EQ(Read(file), "saved");
    }

    // Where the user may not replace it, nothing is saved and it is left as it was: a
    // shared folder with the sticky bit, and a folder of the other user's.
    const fs::path sticky = dir / "sticky";
    const fs::path theirs = dir / "theirs";
    fs::create_directory(sticky);
    fs::create_directory(theirs);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    for (const fs::path& folder : {sticky, theirs}) {
        SCOPED_TRACE(folder.filename());
        const fs::path file = plant(folder.filename().string() + "/profile.toml", 0666);
        const ino_t planted = Status(file).st_ino;
        EXPECT_TRUE(SavesAs(kSaver, 022, [&] {
            std::string why;
            return !WriteFileAtomically(file, "saved", &why) &&
                   why == file.string() +
                              " belongs to another user and cannot be replaced by a file of "
                              "your own here: not saved (writing into it would leave what is "
                              "saved theirs to read)";
        }));
        const struct stat after = Status(file);
        EXPECT_EQ(after.st_ino, planted);
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(after.st_size, kPlanted);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    }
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
