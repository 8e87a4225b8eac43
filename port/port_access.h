// Why a serial port cannot be opened, in words the user can act on.
//
// Who holds a serial port's lock file. Ports are locked with a file "LCK..<device>" in
// the system's lock folder holding the process number of the holder; a holder that died
// leaves the file behind, and when another user owns it in the sticky lock folder, no
// one else can remove it. Naming the file and its process turns "busy" into something
// the user can act on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace screensetup {

struct PortLock {
    std::filesystem::path file;  // the lock file
    long pid = 0;                // the process it names; 0 when it names none
    bool running = false;        // whether that process still runs
    std::string program;         // its name, when it runs and can be seen
    // What the file is when it is no lock file a program wrote ("a named pipe", "a
    // symbolic link", "a file of 1073741824 bytes"): nothing is read from it, and the port
    // counts as held. Empty for a small regular file.
    std::string oddity;
    bool removable = true;  // whether this user may remove the file
    std::string owner;      // the user the file belongs to
};

// The most read of a lock file: holders write a process number and a line or two.
inline constexpr std::int64_t kMaxLockFileSize = 512;

// The folders searched for lock files, in the order the serial port library uses them.
std::vector<std::filesystem::path> LockFolders();

// The lock file of device (a path such as "/dev/ttyUSB0") in the first of folders that
// holds one; nothing when none does. Links are not followed, and only a regular file of
// at most kMaxLockFileSize bytes is read, so a planted pipe, device or huge file neither
// blocks nor costs memory.
std::optional<PortLock> FindPortLock(
    const std::string& device, const std::vector<std::filesystem::path>& folders = LockFolders());

// One line for a port that is locked: "/dev/ttyUSB0 is locked by its lock file
// LCK..ttyUSB0 in /run/lock, process 4242, which is no longer running: remove that file",
// or while its process runs "/dev/ttyUSB0 is busy: locked by its lock file ..., process
// 4242 (screenctl), which is still running". A file the user may not remove is not
// theirs to remove: the line names its owner and an administrator instead.
std::string DescribePortLock(const std::string& name, const PortLock& lock);

// What to do about a device the user may not open: for a group meant for serial ports
// (dialout, uucp, ...) "add your user to the group that owns the device (often dialout)";
// otherwise who owns it: "the device belongs to user root and group tty".
std::string PermissionAdvice(const std::string& device);

}  // namespace screensetup
