#include "port/announce.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace screensetup {
namespace fs = std::filesystem;

fs::path VirtualScreenAnnouncePath() {
    std::error_code ignored;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute folder that exists: a relative one would move with the working
    // directory, so the two ends would not meet.
    if (runtime != nullptr && *runtime == '/' && fs::is_directory(runtime, ignored)) {
        return fs::path(runtime) / "screensetup" / "virtual-screen";
    }
    const fs::path temp = fs::temp_directory_path(ignored);
    return (temp.empty() ? fs::path("/tmp") : temp) /
           ("screensetup-" + std::to_string(::getuid())) / "virtual-screen";
}

bool IsPrivateFolder(const fs::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string RunningVirtualScreenDevice() {
    const fs::path link = VirtualScreenAnnouncePath();
    std::error_code error;
    if (!IsPrivateFolder(link.parent_path()) || !fs::is_symlink(fs::symlink_status(link, error))) {
        return {};
    }
    const fs::path device = fs::canonical(link, error);
    if (error || !fs::is_character_file(device, error)) {
        return {};
    }
    return device.string();
}

}  // namespace screensetup
