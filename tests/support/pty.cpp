#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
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

std::size_t Pty::FillUntilFull() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    const std::vector<std::uint8_t> zeros(4096, 0);
    std::size_t filled = 0;
    // The kernel moves bytes between its buffers a moment after a write: full is when
    // it still takes nothing a while later.
    for (int refused = 0; refused < 3;) {
        const ssize_t wrote = ::write(fd, zeros.data(), zeros.size());
        if (wrote > 0) {
            filled += static_cast<std::size_t>(wrote);
            refused = 0;
        } else {
            ++refused;
            ::usleep(50'000);
        }
    }
    ::close(fd);
    return filled;
}

void Pty::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace screensetup::testing
