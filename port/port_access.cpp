#include "port/port_access.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <fstream>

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

// The first number in the file: lock files hold it as text, padded or not.
long ReadPid(const std::filesystem::path& file) {
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        return 0;
    }
    std::string text(64, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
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
        std::error_code error;
        const std::filesystem::path file = folder / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
            continue;
        }
        PortLock lock;
        lock.file = file;
        lock.pid = ReadPid(file);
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
    if (lock.pid == 0) {
        return name + " is locked by " + file +
               ", which names no process: remove that file if no program uses the port";
    }
    const std::string process = ", process " + std::to_string(lock.pid);
    if (!lock.running) {
        return name + " is locked by " + file + process +
               ", which is no longer running: remove that file";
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
