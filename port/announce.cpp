/*
 * Works out where a virtual screen is announced and which device the announcement leads to.
 * RunningVirtualScreenDevice gets the path from the environment, and AnnouncedDevice then checks
 * the folder, the link, the device and the lock in that order, giving an empty string at the first
 * that fails. The functions named for a problem return its description, so empty means none. Both
 * ends must see the same environment and user to arrive at the same path.
 */
#include "port/announce.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace screensetup {
namespace fs = std::filesystem;

namespace {

// A user id without an account entry is shown as its number.
std::string UserName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::string Mode(mode_t mode) {
    // The mask leaves at most four octal digits, so the buffer is large enough; a folder's 040755
    // gives "0755".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string RuntimeFolderProblem() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return "XDG_RUNTIME_DIR is not set";
    }
    const std::string named = std::string("XDG_RUNTIME_DIR ") + runtime;
    // Only an absolute folder: a relative one would move with the working directory, so
    // the two ends would not meet.
    if (*runtime != '/') {
        return named + " is not an absolute path";
    }
    struct stat info {};
    // This follows links, so the variable may name a link to a folder, unlike the check in
    // PrivateFolderProblem.
    if (::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return named + " is not a folder";
    }
    if (info.st_uid != ::getuid()) {
        return named + " belongs to user " + UserName(info.st_uid);
    }
    // All twelve bits must match, so 01700 is refused as well.
    if ((info.st_mode & 07777) != 0700) {
        return named + " has mode " + Mode(info.st_mode) + ", not 0700";
    }
    return {};
}

fs::path VirtualScreenAnnouncePath() {
    if (RuntimeFolderProblem().empty()) {
        return fs::path(std::getenv("XDG_RUNTIME_DIR")) / "screensetup" / "virtual-screen";
    }
    std::error_code ignored;
    const fs::path temp = fs::temp_directory_path(ignored);
    return (temp.empty() ? fs::path("/tmp") : temp) /
           ("screensetup-" + std::to_string(::getuid())) / "virtual-screen";
}

std::string PrivateFolderProblem(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        return "is a symbolic link";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "is not a folder";
    }
    if (info.st_uid != ::getuid()) {
        return "belongs to user " + UserName(info.st_uid);
    }
    // Looser than the runtime folder's exact mode: 0755 passes, 0775 does not.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "may be written by others (mode " + Mode(info.st_mode) + ")";
    }
    return {};
}

bool IsPrivateFolder(const fs::path& folder) {
    return PrivateFolderProblem(folder).empty();
}

fs::path AnnounceLockPath(const fs::path& link) {
    fs::path lock = link;
    // Appends to the file name itself, where the / operator would name a file inside it.
    lock += ".lock";
    return lock;
}

namespace {

// Whether the lock file beside link is held by a running process and names device.
bool HeldByItsAnnouncer(const fs::path& link, const std::string& device) {
    // O_NOFOLLOW refuses a link in place of the lock file, and O_NONBLOCK keeps the open from
    // hanging on a FIFO.
    const int fd =
        ::open(AnnounceLockPath(link).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool held = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
    // A lock nobody holds can be taken: its announcer is gone.
    held = held && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    std::string named(4096, '\0');
    const ssize_t got = held ? ::read(fd, named.data(), named.size()) : -1;
    ::close(fd);
    if (got <= 0) {
        return false;
    }
    named.resize(static_cast<std::size_t>(got));
    // Only the first line counts; without a line break the whole text is compared.
    return named.substr(0, named.find('\n')) == device;
}

}  // namespace

std::string AnnouncedDevice(const fs::path& link) {
    std::error_code error;
    if (!IsPrivateFolder(link.parent_path()) || !fs::is_symlink(fs::symlink_status(link, error))) {
        return {};
    }
    // Fails for a link whose device is gone, which the test of error below catches.
    const fs::path device = fs::canonical(link, error);
    struct stat info {};
    if (error || ::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return {};
    }
    // The lock file is compared with the link's own text, not the resolved path, so the announcer
    // must write the same string in both.
    if (!HeldByItsAnnouncer(link, fs::read_symlink(link, error).string())) {
        return {};
    }
    return device.string();
}

std::string RunningVirtualScreenDevice() {
    return AnnouncedDevice(VirtualScreenAnnouncePath());
}

}  // namespace screensetup
