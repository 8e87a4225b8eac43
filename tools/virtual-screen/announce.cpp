/*
 * Publishes a pseudo-terminal's path as a symbolic link, with a locked file beside it that names
 * the device. AnnounceDevice takes the lock first and only then swaps the link in; WithdrawDevice
 * undoes both, and g_announceLock carries the lock between the two. PrepareDefaultLinkFolder
 * stands apart and vets the folder of the default link before anything is put there.
 */
#include "tools/virtual-screen/announce.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "port/announce.h"

namespace screensetup::virtual_screen {
namespace fs = std::filesystem;

fs::path PrepareDefaultLinkFolder(const fs::path& link, std::string& error) {
    const fs::path folder = link.parent_path();
    // An existing folder is no error here; the check below decides whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder.string() + ": " + std::generic_category().message(errno);
        return {};
    }
    if (const std::string problem = PrivateFolderProblem(folder); !problem.empty()) {
        // Another user may have made it first, to stop the announcement or to catch it:
        // say so, and why the runtime folder, which nobody else can make, was not used.
        const std::string runtime = RuntimeFolderProblem();
        error = folder.string() + " " + problem +
                ", so it is not a private folder of this user; not announcing there" +
                (runtime.empty() ? "" : " (" + runtime + ")") +
                "; --announce PATH announces elsewhere";
        return {};
    }
    return folder;
}

namespace {

// The lock of this process's announcement, held open (and so locked) while it stands.
int g_announceLock = -1;

bool TakeAnnounceLock(const fs::path& link, const std::string& device, std::string& error) {
    const fs::path path = AnnounceLockPath(link);
    // O_NOFOLLOW refuses a symbolic link placed at this name, and O_CLOEXEC keeps a started
    // program from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        error = "cannot use the lock file " + path.string();
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "another virtual screen announces itself at " + link.string();
        ::close(fd);
        return false;
    }
    const std::string named = device + "\n";
    // Written only once the lock is held, so a refused second screen cannot erase the name of the
    // running one.
    if (::ftruncate(fd, 0) != 0 ||
        ::write(fd, named.data(), named.size()) != static_cast<ssize_t>(named.size())) {
        error = "cannot write the lock file " + path.string();
        ::close(fd);
        return false;
    }
    if (g_announceLock >= 0) {
        ::close(g_announceLock);
    }
    g_announceLock = fd;
    return true;
}

}  // namespace

bool AnnounceDevice(const fs::path& link, const std::string& device, std::string& error) {
    std::error_code code;
    const fs::file_status status = fs::symlink_status(link, code);
    // symlink_status looks at the link itself, so a link whose device is gone still counts as a
    // link and is replaced.
    if (fs::exists(status) && !fs::is_symlink(status)) {
        error = link.string() + " exists and is not a link; not replacing it";
        return false;
    }
    if (!link.parent_path().empty()) {
        fs::create_directories(link.parent_path(), code);
    }
    if (!TakeAnnounceLock(link, device, error)) {
        return false;
    }
    // A fresh link beside the old one, renamed over it: readers never find no link.
    const fs::path fresh = link.string() + ".new-" + std::to_string(::getpid());
    // create_symlink fails on an existing name, so a leftover of an earlier process with the same
    // id goes first.
    fs::remove(fresh, code);
    fs::create_symlink(device, fresh, code);
    if (!code) {
        fs::rename(fresh, link, code);
    }
    if (code) {
        error = "cannot create the link " + link.string() + ": " + code.message();
        fs::remove(fresh, code);
        return false;
    }
    return true;
}

void WithdrawDevice(const fs::path& link, const std::string& device) {
    std::error_code code;
    if (fs::is_symlink(fs::symlink_status(link, code)) && fs::read_symlink(link, code) == device) {
        fs::remove(link, code);
    }
    // Only a process that holds a lock removes the lock file; without one, the file may belong to
    // another screen.
    if (g_announceLock >= 0) {
        fs::remove(AnnounceLockPath(link), code);
        ::close(g_announceLock);
        g_announceLock = -1;
    }
}

}  // namespace screensetup::virtual_screen
