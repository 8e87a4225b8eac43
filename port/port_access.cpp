#include "port/port_access.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <string_view>

#include "files/regular_file.h"

namespace screensetup {
namespace {

// "LCK..ttyUSB0" for "/dev/ttyUSB0", "LCK..pts_3" for "/dev/pts/3".
std::string LockFileName(std::string device) {
    if (device.starts_with("/dev/")) {
        device.erase(0, 5);
    }
    for (char& c : device) {
        if (c == '/') {
            c = '_';
        }
    }
    return "LCK.." + device;
}

// The first number in text: lock files hold it as text, padded or not.
long ParsePid(std::string_view text) {
    long pid = 0;
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        pid = pid * 10 + (text[at] - '0');
        if (pid > 1'000'000'000) {
            return 0;
        }
    }
    return pid;
}

// Reads the process number from lock, which lstat described as status. Anything but a
// small regular file is not opened (a pipe would wait for a writer, a link to a device
// never end) and gets its oddity instead; the file is opened without following links
// and checked again on the descriptor, in case it was swapped meanwhile.
void ReadLockFile(PortLock& lock, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        lock.oddity = FileKindOf(status.st_mode);
        return;
    }
    if (status.st_size > kMaxLockFileSize) {
        lock.oddity = "a file of " + std::to_string(status.st_size) + " bytes";
        return;
    }
    const int fd =
        ::open(lock.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            lock.oddity = FileKindOf(S_IFLNK);
        }
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_size > kMaxLockFileSize) {
        lock.oddity = S_ISREG(opened.st_mode)
                          ? "a file of " + std::to_string(opened.st_size) + " bytes"
                          : FileKindOf(opened.st_mode);
        ::close(fd);
        return;
    }
    std::array<std::uint8_t, kMaxLockFileSize> text{};
    const std::size_t got = ReadFileAt(fd, 0, text);
    ::close(fd);
    lock.pid = ParsePid(std::string_view(reinterpret_cast<const char*>(text.data()), got));
}

// Whether this user may remove file, which lstat described as status: in a sticky folder
// only the file's owner, the folder's owner or an administrator may.
bool MayRemove(const std::filesystem::path& file, const struct stat& status) {
    const std::filesystem::path folder = file.parent_path();
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0 ||
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return false;
    }
    const uid_t user = ::geteuid();
    return (folderStatus.st_mode & S_ISVTX) == 0 || user == 0 || status.st_uid == user ||
           folderStatus.st_uid == user;
}

bool IsRunning(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string ProgramName(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string UserName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

}  // namespace

std::vector<std::filesystem::path> LockFolders() {
    return {"/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
            "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};
}

std::optional<PortLock> FindPortLock(const std::string& device,
                                     const std::vector<std::filesystem::path>& folders) {
    const std::string name = LockFileName(device);
    for (const auto& folder : folders) {
        const std::filesystem::path file = folder / name;
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0) {
            continue;
        }
        PortLock lock;
        lock.file = file;
        lock.owner = UserName(status.st_uid);
        lock.removable = MayRemove(file, status);
        ReadLockFile(lock, status);
        lock.running = IsRunning(lock.pid);
        if (lock.running) {
            lock.program = ProgramName(lock.pid);
        }
        return lock;
    }
    return std::nullopt;
}

std::string DescribePortLock(const std::string& name, const PortLock& lock) {
    const std::string file = "its lock file " + lock.file.filename().string() + " in " +
                             lock.file.parent_path().string();
    // Who can remove the file: in the sticky lock folder another user's file is not this
    // user's to remove.
    const auto remove = [&](bool ifUnused) {
        const std::string unused = ifUnused ? "if no program uses the port" : "";
        if (lock.removable) {
            return "remove that file" + (ifUnused ? " " + unused : "");
        }
        return (ifUnused ? unused + ", " : "") + "user " + lock.owner +
               ", who owns that file, or an administrator can remove it";
    };
    if (!lock.oddity.empty()) {
        return name + " is busy: " + file + " is " + lock.oddity +
               ", not a lock file that can be read, so the port counts as held: " + remove(true);
    }
    if (lock.pid == 0) {
        return name + " is locked by " + file + ", which names no process: " + remove(true);
    }
    const std::string process = ", process " + std::to_string(lock.pid);
    if (!lock.running) {
        return name + " is locked by " + file + process +
               ", which is no longer running: " + remove(false);
    }
    const std::string program = lock.program.empty() ? "" : " (" + lock.program + ")";
    return name + " is busy: locked by " + file + process + program + ", which is still running";
}

std::string PermissionAdvice(const std::string& device) {
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) {
        return "add your user to the group that owns the device";
    }
    const std::string group = GroupName(status.st_gid);
    for (const char* serialGroup : {"dialout", "uucp", "serial", "lock"}) {
        if (group == serialGroup) {
            return "add your user to the group that owns the device (often dialout)";
        }
    }
    return "the device belongs to user " + UserName(status.st_uid) + " and group " + group;
}

}  // namespace screensetup
