// Where a running virtual screen announces its pseudo-terminal: a symbolic link to the
// device in a folder private to the user. The virtual screen writes the link; the panel
// and `screenctl ports` read it to offer the device while the virtual screen runs.
#pragma once

#include <filesystem>
#include <string>

namespace screensetup {

// $XDG_RUNTIME_DIR/screensetup/virtual-screen when that variable names a folder of the
// user's own with mode 0700, else <temp>/screensetup-<uid>/virtual-screen. A folder in
// the shared temporary folder can be made first by another user; the runtime folder
// cannot.
std::filesystem::path VirtualScreenAnnouncePath();

// Why the runtime folder is not used: "XDG_RUNTIME_DIR is not set", "XDG_RUNTIME_DIR
// /run/user/1000 belongs to user bob", "... has mode 0755, not 0700"; empty when it is.
std::string RuntimeFolderProblem();

// True when folder is a folder (not a link to one) owned by this user that nobody else
// may write to. A link in any other folder could have been planted or redirected by
// another user, and frames sent through it would go to their device.
bool IsPrivateFolder(const std::filesystem::path& folder);

// Why folder is not such a folder: "is a symbolic link", "belongs to user mallory",
// "may be written by others (mode 0777)"; empty when it is one.
std::string PrivateFolderProblem(const std::filesystem::path& folder);

// The file beside an announcing link that its virtual screen keeps locked while it runs
// (flock), holding the device's path: "<link>.lock".
std::filesystem::path AnnounceLockPath(const std::filesystem::path& link);

// The device the link at VirtualScreenAnnouncePath() leads to, while a virtual screen runs.
// Trusted only when all hold: the link is a symbolic link in a private folder; it leads to
// a character device that belongs to the user; and the lock file beside it names that
// device and is still locked by the process that announced it. Empty otherwise, such as
// for a link left behind by a virtual screen that was killed, whose device number another
// user's pseudo-terminal may have taken since.
std::string RunningVirtualScreenDevice();

// The same for a link at any path.
std::string AnnouncedDevice(const std::filesystem::path& link);

}  // namespace screensetup
