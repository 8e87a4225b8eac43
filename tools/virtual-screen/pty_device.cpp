/*
 * Opens a pseudo-terminal pair, puts its slave side in raw mode and reads from the master without
 * blocking. Open runs its steps in order, and a failure at any of them fills the error text and
 * releases what was already opened. Close brings the object back to its unopened state, so Open
 * can be called again.
 */
#include "tools/virtual-screen/pty_device.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace screensetup::virtual_screen {
namespace {

// Reads errno, so it has to run before any other call that may change it; that is why the failure
// branches build their text before Close.
std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::generic_category().message(errno);
}

}  // namespace

PtyDevice::~PtyDevice() {
    Close();
}

bool PtyDevice::Open(std::string& error) {
    Close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = SystemError("cannot open a pseudo-terminal");
        return false;
    }
    char name[128] = {};
    // The slave side cannot be opened until the master has unlocked it, so this comes before the
    // open below.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        error = SystemError("cannot prepare the pseudo-terminal");
        Close();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error = SystemError(("cannot open " + slavePath_).c_str());
        Close();
        return false;
    }
    // Raw: bytes pass unchanged (no CR/LF translation, no echo, no signal characters).
    termios settings{};
    // The current settings are read first because cfmakeraw changes only some of them.
    if (::tcgetattr(slave_, &settings) != 0) {
        error = SystemError("cannot read the pseudo-terminal's settings");
        Close();
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
        error = SystemError("cannot set the pseudo-terminal to raw mode");
        Close();
        return false;
    }
    const int flags = ::fcntl(master_, F_GETFL);
    // O_NONBLOCK is added to the flags already set, since F_SETFL replaces them all.
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = SystemError("cannot make the pseudo-terminal non-blocking");
        Close();
        return false;
    }
    return true;
}

long PtyDevice::Read(std::uint8_t* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(master_, buffer, size);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno == EINTR) {
            // A signal interrupted the read before any byte came, so it is tried again.
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

void PtyDevice::Close() {
    if (slave_ >= 0) {
        ::close(slave_);
        // The -1 makes a second Close harmless; the system may already have given the old number
        // to another file.
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    slavePath_.clear();
}

}  // namespace screensetup::virtual_screen
