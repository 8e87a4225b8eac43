#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "files/regular_file.h"
#include "files/save_failure.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel allows

// The most of an old file a save keeps in memory, to put back when writing it in place
// fails. Profiles, message files, pictures and fonts are far smaller; a larger file is
// refused rather than read, so a planted huge one costs neither time nor memory.
constexpr std::size_t kKeptLimit = std::size_t{4} << 20;

// Owns a descriptor so every early return closes it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a full disk on some file systems) is seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool Fail(SaveFailure* why, SaveReason reason, const fs::path& path = {}, std::string system = {}) {
    if (why != nullptr) {
        *why = {reason, path.string(), std::move(system)};
    }
    return false;
}

bool FailErrno(SaveFailure* why, SaveReason reason, const fs::path& path) {
    return Fail(why, reason, path, std::strerror(errno));
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A link in a world-writable folder (sticky or not) is followed only when it is the
// user's own, or when it and the folder both belong to the administrator, as in the
// system's temporary folder. This is the kernel's rule for sticky folders, except that
// the owner of the folder is trusted only when that is the administrator: another
// user's 0777 folder is theirs to fill with links to the victim's files.
bool IsProtectedLink(const fs::path& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & S_IWOTH) != 0;
    const bool trusted =
        linkStatus.st_uid == ::geteuid() || (linkStatus.st_uid == 0 && folder.st_uid == 0);
    return shared && !trusted;
}

// Follows links from path to what they finally name, which need not exist. False with
// the reason when a link may not be followed.
bool ResolveLinks(fs::path& path, struct stat& status, bool& exists, SaveFailure* why) {
    const fs::path asked = path;
    for (int hop = 0;; ++hop) {
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                return FailErrno(why, SaveReason::CannotRead, path);
            }
            exists = false;
            return true;
        }
        exists = true;
        if (!S_ISLNK(status.st_mode)) {
            return true;
        }
        if (hop == kMaxLinkHops) {
            return Fail(why, SaveReason::TooManyLinks, asked);
        }
        if (IsProtectedLink(path, status)) {
            return Fail(why, SaveReason::PlantedLink, path);
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            return Fail(why, SaveReason::CannotReadLink, path, error.message());
        }
        path = target.is_absolute() ? target : FolderOf(path) / target;
    }
}

bool MayWrite(const fs::path& path, const struct stat& status) {
    if (status.st_uid == ::geteuid()) {
        return (status.st_mode & S_IWUSR) != 0;  // also for root: the owner said read-only
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A new file beside target with a name no other writer uses, created with the
// permissions an ordinary new file gets (the umask applies). The name is short whatever
// target's (".tmp-" and 16 hex digits): one made by adding to a name near the 255-byte
// limit of a folder entry would not fit.
Descriptor CreateTemporary(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".tmp-%016llx", static_cast<unsigned long long>(random()));
        temporary = FolderOf(target) / name;
        Descriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid() || errno != EEXIST) {
            return fd;
        }
    }
    return Descriptor(-1);
}

// Makes the rename itself durable; a folder that cannot be synced loses nothing of
// the file's content, so failure here is not a failed write.
void SyncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

// Reads the whole of a file of at most limit bytes into bytes; false when reading fails
// or when the file holds more than limit (errno is then EFBIG).
bool ReadAtMost(int fd, std::size_t limit, std::string& bytes) {
    std::array<std::uint8_t, 65536> chunk;
    for (std::int64_t at = 0;;) {
        bool failed = false;
        const std::size_t got = ReadFileAt(fd, at, chunk, &failed);
        if (failed) {
            return false;
        }
        if (bytes.size() + got > limit) {
            errno = EFBIG;
            return false;
        }
        bytes.append(reinterpret_cast<const char*>(chunk.data()), got);
        if (got < chunk.size()) {
            return true;
        }
        at += static_cast<std::int64_t>(got);
    }
}

// Overwrites target's bytes in place: the file keeps its inode, owner and links. The
// space is reserved before the first byte changes, and the old bytes go back on failure;
// a file too large to keep them in memory is refused.
bool WriteInPlace(const fs::path& target, std::string_view bytes, const struct stat& old,
                  SaveFailure* why) {
    Descriptor fd(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0) {
        return FailErrno(why, SaveReason::CannotOpen, target);
    }
    if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino || !S_ISREG(opened.st_mode)) {
        return Fail(why, SaveReason::ChangedWhileSaving, target);
    }
    std::string previous;
    if (opened.st_size > static_cast<off_t>(kKeptLimit) ||
        !ReadAtMost(fd.get(), kKeptLimit, previous)) {
        if (opened.st_size > static_cast<off_t>(kKeptLimit) || errno == EFBIG) {
            return Fail(why, SaveReason::TooLargeInPlace, target);
        }
        return FailErrno(why, SaveReason::CannotRead, target);
    }
    if (bytes.size() > previous.size()) {
        const int reserved = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            errno = reserved;
            return FailErrno(why, SaveReason::CannotWrite, target);
        }
    }
    if (WriteAllAt(fd.get(), bytes, 0) &&
        ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd.get()) == 0) {
        return true;
    }
    const int error = errno;
    WriteAllAt(fd.get(), previous, 0);
    ::ftruncate(fd.get(), static_cast<off_t>(previous.size()));
    ::fsync(fd.get());
    errno = error;
    return FailErrno(why, SaveReason::CannotWrite, target);
}

// The mode of a new file that replaces another user's: what a new file of this user gets
// (created, the umask applied), never wider than the old file's for the group and
// others, so that a file only its owner could read stays so and a planted 0666 file
// widens nothing.
mode_t ModeReplacingAnothers(mode_t created, mode_t old) {
    return created & (old | S_IRUSR | S_IWUSR) & 0666;
}

// Writes a new file beside target and renames it over target. old is target's status
// when it exists. The user's own file gives the new one its group and mode. Another
// user's file is replaced by one of this user's own, with the mode above: writing into
// it would keep it theirs. A folder where that file may not be replaced (a shared
// folder with the sticky bit) refuses the save.
bool Replace(const fs::path& target, std::string_view bytes, const struct stat* old,
             SaveFailure* why) {
    const bool anothers = old != nullptr && old->st_uid != ::geteuid();
    fs::path temporary;
    Descriptor fd = CreateTemporary(target, temporary);
    if (!fd.valid()) {
        if (anothers && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return Fail(why, SaveReason::NotReplaced, target);
        }
        return FailErrno(why, SaveReason::CannotWriteInFolder, target);
    }
    bool ok = true;
    if (anothers) {
        struct stat created {};
        ok = ::fstat(fd.get(), &created) == 0 &&
             ::fchmod(fd.get(), ModeReplacingAnothers(created.st_mode, old->st_mode)) == 0;
    } else if (old != nullptr) {
        if (::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
            // A group the user cannot give a file: only writing in place keeps it.
            fd.Close();
            ::unlink(temporary.c_str());
            return WriteInPlace(target, bytes, *old, why);
        }
        ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
    }
    ok = ok && WriteAllAt(fd.get(), bytes, 0) && ::fsync(fd.get()) == 0;
    const int writeError = errno;
    ok = fd.Close() && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (anothers && (error == EPERM || error == EACCES)) {
            return Fail(why, SaveReason::NotReplaced, target);
        }
        errno = error;
        return FailErrno(why, SaveReason::CannotWrite, target);
    }
    if (!ok) {
        const int error = errno != 0 ? errno : writeError;
        ::unlink(temporary.c_str());
        errno = error;
        return FailErrno(why, SaveReason::CannotWrite, target);
    }
    SyncFolder(FolderOf(target));
    return true;
}

}  // namespace

std::optional<std::string> PlantedLinkReason(const fs::path& path) {
    fs::path walked;
    for (const fs::path& part : path) {
        walked /= part;
        struct stat status {};
        if (::lstat(walked.c_str(), &status) != 0) {
            return std::nullopt;  // what does not exist yet leads nowhere
        }
        if (S_ISLNK(status.st_mode) && IsProtectedLink(walked, status)) {
            return SaveFailureText({SaveReason::PlantedLink, walked.string(), {}});
        }
    }
    return std::nullopt;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, SaveFailure& failure) {
    SaveFailure* why = &failure;
    if (path.empty() || !path.has_filename()) {
        return Fail(why, SaveReason::NoFileName);
    }
    fs::path target = path;
    struct stat status {};
    bool exists = false;
    if (!ResolveLinks(target, status, exists, why)) {
        return false;
    }
    if (!exists) {
        return Replace(target, bytes, nullptr, why);
    }
    if (!S_ISREG(status.st_mode)) {
        return Fail(why, SaveReason::NotRegular, target);
    }
    if (!MayWrite(target, status)) {
        return Fail(why, SaveReason::ReadOnly, target);
    }
    if (status.st_uid != ::geteuid()) {
        return Replace(target, bytes, &status, why);
    }
    const bool folderWritable =
        ::faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (status.st_nlink > 1 || !folderWritable) {
        return WriteInPlace(target, bytes, status, why);
    }
    return Replace(target, bytes, &status, why);
}

}  // namespace screensetup
