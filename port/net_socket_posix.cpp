// The socket layer on POSIX sockets.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>  // SIOCOUTQ
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "port/net_socket.h"

namespace screensetup::net {
namespace {

// The longest one wait blocks before it looks at stop again.
constexpr auto kStopTick = std::chrono::milliseconds(10);

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

Result SystemFailure(int error) {
    return {Status::Failed, std::strerror(error)};
}

// Milliseconds to block in one poll: up to the deadline, at most one tick. Rounded up, so
// that a wait sleeps until its deadline rather than spinning through its last millisecond.
int PollTimeout(Deadline until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kStopTick.count()));
}

// Polls fd for events until one comes, until passes or stop is requested; revents is what
// came. Always looks once, even past the deadline.
Result PollUntil(int fd, short events, Deadline until, const std::stop_token& stop,
                 short& revents) {
    for (;;) {
        if (stop.stop_requested()) {
            return {Status::Cancelled, {}};
        }
        pollfd entry{fd, events, 0};
        const int timeout = PollTimeout(until);
        const int ready = ::poll(&entry, 1, timeout);
        if (ready < 0 && errno != EINTR) {
            return SystemFailure(errno);
        }
        if (ready > 0) {
            revents = entry.revents;
            return {};
        }
        if (Clock::now() >= until) {
            return {Status::TimedOut, {}};
        }
    }
}

}  // namespace

bool StartNetworking() {
    return true;
}

Socket::~Socket() {
    Close();
}

Result Socket::Connect(const std::string& host, std::uint16_t port, Deadline until,
                       std::stop_token stop) {
    Close();
    std::vector<Address> addresses;
    if (Result found = LookUp(host, port, until, stop, addresses); !found.ok()) {
        return found;
    }
    Result last{Status::Failed, "no address"};
    for (const Address& address : addresses) {
        last = ConnectTo(address, until, stop);
        if (last.ok() || last.status == Status::TimedOut || last.status == Status::Cancelled) {
            return last;
        }
    }
    return last;
}

Result Socket::ConnectTo(const Address& address, Deadline until, std::stop_token stop) {
    Result started = StartConnect(address);
    if (started.status != Status::InProgress) {
        return started;
    }
    short revents = 0;
    if (Result waited = PollUntil(Fd(handle_), POLLOUT, until, stop, revents); !waited.ok()) {
        ::close(Fd(handle_));
        handle_ = kNone;
        return waited;
    }
    return FinishConnect();
}

Result Socket::StartConnect(const Address& address) {
    Close();
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return SystemFailure(errno);
    }
    handle_ = fd;
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.data());
    if (::connect(fd, target, static_cast<socklen_t>(address.length)) != 0) {
        if (errno == EINPROGRESS || errno == EINTR) {
            return {Status::InProgress, {}};
        }
        const int error = errno;
        ::close(fd);
        handle_ = kNone;
        return error == ECONNREFUSED ? Result{Status::Refused, {}} : SystemFailure(error);
    }
    return FinishConnect();
}

Result Socket::FinishConnect() {
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    const int fd = Fd(handle_);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        handle_ = kNone;
        return error == ECONNREFUSED ? Result{Status::Refused, {}} : SystemFailure(error);
    }
    // Pieces are small and timed by the sender; the kernel must not hold them back.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return {};
}

std::size_t Socket::Unsent() const {
#ifdef SIOCOUTQ
    int unsent = 0;
    if (IsOpen() && ::ioctl(Fd(handle_), SIOCOUTQ, &unsent) == 0 && unsent > 0) {
        return static_cast<std::size_t>(unsent);
    }
#endif
    return 0;
}

Waker::Waker() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = ends[0];
        write_ = ends[1];
    }
}

Waker::~Waker() {
    if (IsOpen()) {
        ::close(Fd(read_));
        ::close(Fd(write_));
    }
}

void Waker::Wake() {
    if (IsOpen()) {
        const char one = 1;
        [[maybe_unused]] const ssize_t written = ::write(Fd(write_), &one, 1);
    }
}

void Waker::Clear() {
    char taken[64];
    while (IsOpen() && ::read(Fd(read_), taken, sizeof taken) > 0) {
    }
}

Result PollSockets(std::span<PollEntry> entries, Clock::duration timeout, const Waker* waker) {
    thread_local std::vector<pollfd> polled;
    const bool woken = waker != nullptr && waker->IsOpen();
    polled.resize(entries.size() + (woken ? 1 : 0));
    if (woken) {
        polled.back() = {Fd(waker->handle()), POLLIN, 0};
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PollEntry& entry = entries[i];
        const bool open = entry.socket != nullptr && entry.socket->IsOpen();
        polled[i] = {open ? Fd(entry.socket->handle()) : -1,
                     static_cast<short>(POLLIN | (entry.wantWrite ? POLLOUT : 0)), 0};
    }
    timeout = std::max<Clock::duration>(timeout, {});
#ifdef __linux__
    const auto seconds = std::chrono::floor<std::chrono::seconds>(timeout);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
    const int ready = ::ppoll(polled.data(), static_cast<nfds_t>(polled.size()), &wait, nullptr);
#else
    const int ready =
        ::poll(polled.data(), static_cast<nfds_t>(polled.size()),
               static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count()));
#endif
    if (ready < 0 && errno != EINTR) {
        return SystemFailure(errno);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const short revents = ready > 0 ? polled[i].revents : 0;
        entries[i].ready.readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        entries[i].ready.writable =
            (revents & (POLLOUT | (entries[i].connecting ? POLLERR | POLLHUP : 0))) != 0;
    }
    return {};
}

Result Socket::Wait(bool wantWrite, Deadline until, std::stop_token stop, Ready& ready) {
    ready = {};
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    short revents = 0;
    const short events = static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0));
    if (Result waited = PollUntil(Fd(handle_), events, until, stop, revents); !waited.ok()) {
        return waited;
    }
    ready.readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    ready.writable = (revents & POLLOUT) != 0;
    return {};
}

Result Socket::Receive(std::span<std::uint8_t> into, std::size_t& got) {
    got = 0;
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    const ssize_t read = ::recv(Fd(handle_), into.data(), into.size(), 0);
    if (read > 0) {
        got = static_cast<std::size_t>(read);
        return {};
    }
    if (read == 0) {
        return {Status::Closed, {}};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return {};
    }
    return errno == ECONNRESET ? Result{Status::Closed, {}} : SystemFailure(errno);
}

Result Socket::Send(std::span<const std::uint8_t> bytes, std::size_t& sent) {
    sent = 0;
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    // A peer that has gone must give an error here, not SIGPIPE.
    const ssize_t written = ::send(Fd(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written >= 0) {
        sent = static_cast<std::size_t>(written);
        return {};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return {};
    }
    return errno == EPIPE || errno == ECONNRESET ? Result{Status::Closed, {}}
                                                 : SystemFailure(errno);
}

void Socket::Close(bool waitForUnsent) {
    (void)waitForUnsent;  // only where the system tells what is unsent
    if (!IsOpen()) {
        return;
    }
    const int fd = Fd(handle_);
    handle_ = kNone;
    // The last bytes reach the other side before the end of the connection does: a device
    // server that is still opening its port when it sees the end may drop what came with
    // it. Waits until the other side has taken them, at most kCloseGrace.
#ifdef SIOCOUTQ
    constexpr auto kCloseGrace = std::chrono::milliseconds(500);
    const Deadline grace = Clock::now() + kCloseGrace;
    int unsent = 0;
    while (waitForUnsent && ::ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0 &&
           Clock::now() < grace) {
        pollfd entry{fd, 0, 0};
        ::poll(&entry, 1, 5);
    }
#endif
    // The end of what we send goes first; what the other side sent and we never read is
    // dropped, so the close is an orderly one and not a reset that could cost the other
    // side the last bytes it has not read yet.
    ::shutdown(fd, SHUT_WR);
    std::uint8_t unread[4096];
    for (int reads = 0; reads < 16 && ::recv(fd, unread, sizeof unread, 0) > 0; ++reads) {
    }
    ::close(fd);
}

}  // namespace screensetup::net
