// Where a running virtual screen announces its pseudo-terminal: a symbolic link to the
// device in a folder private to the user. The virtual screen writes the link; the panel
// and `screenctl ports` read it to offer the device while the virtual screen runs.
#pragma once

#include <filesystem>
#include <string>

namespace screensetup {

// $XDG_RUNTIME_DIR/screensetup/virtual-screen when that variable names a folder, else
// <temp>/screensetup-<uid>/virtual-screen.
std::filesystem::path VirtualScreenAnnouncePath();

// True when folder is a folder (not a link to one) owned by this user that nobody else
// may write to. A link in any other folder could have been planted or redirected by
// another user, and frames sent through it would go to their device.
bool IsPrivateFolder(const std::filesystem::path& folder);

// The device the link at VirtualScreenAnnouncePath() leads to, while a virtual screen runs:
// the link is a symbolic link in a private folder and leads to a character device.
// Empty otherwise, also for a link left behind by a virtual screen that was killed.
std::string RunningVirtualScreenDevice();

}  // namespace screensetup
