#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>

namespace screensetup::testing {

// The test keeps a slave descriptor of its own, so the master does not see a hang-up
// between the opens of the code under test.
Pty::Pty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
        path_ = name;
        // Programs the test starts must not inherit the master, or closing it here would
        // not hang the device up.
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    }
}

Pty::~Pty() {
    CloseMaster();
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

std::vector<std::uint8_t> Pty::Read(std::size_t count, std::chrono::milliseconds quiet) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) != 1) {
            break;
        }
        std::uint8_t buffer[512];
        const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

bool Pty::WaitForData(std::chrono::milliseconds timeout) {
    pollfd ready{master_, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(timeout.count())) == 1 &&
           (ready.revents & POLLIN) != 0;
}

void Pty::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace screensetup::testing
