// Announcing the virtual screen's pseudo-terminal: a symbolic link to the device, which
// the panel and `screenctl ports` offer while it exists. Where the default link lies is
// VirtualScreenAnnouncePath (port/announce.h), shared with its readers.
#pragma once

#include <filesystem>
#include <string>

namespace screensetup::virtual_screen {

// The folder of the default link, made private to the user when it is missing. Refused
// (empty result, reason in error) when it exists but is not a folder of this user's that
// only they may write to, since anyone could then redirect the link.
std::filesystem::path PrepareDefaultLinkFolder(const std::filesystem::path& link,
                                               std::string& error);

// Points link at device, replacing a link left behind by an earlier run in one step.
// Refused when link names something that is not a symbolic link, or when another running
// virtual screen announces itself there. The lock file beside the link (AnnounceLockPath)
// names the device and stays locked until WithdrawDevice or the end of the process, so
// readers can tell a live announcement from one a killed virtual screen left behind.
bool AnnounceDevice(const std::filesystem::path& link, const std::string& device,
                    std::string& error);

// Removes link if it still points at device (another virtual screen may have taken it
// over since), and the lock file beside it.
void WithdrawDevice(const std::filesystem::path& link, const std::string& device);

}  // namespace screensetup::virtual_screen
