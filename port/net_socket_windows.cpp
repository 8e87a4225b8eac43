// The socket layer on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "port/net_socket.h"

namespace screensetup::net {
namespace {

// The longest one wait blocks before it looks at stop again.
constexpr auto kStopTick = std::chrono::milliseconds(10);

SOCKET Handle(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

// Windows ends its messages with a full stop and a line break, which are cut off so the words fit
// inside a longer message. A code without a text gives an empty string and falls back to its
// number: 12345 becomes "error 12345".
Result SystemFailure(int error) {
    char text[256] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string words(text, length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.')) {
        words.pop_back();
    }
    return {Status::Failed, words.empty() ? "error " + std::to_string(error) : words};
}

bool IsRefusal(int error) {
    return error == WSAECONNREFUSED;
}

// Receive and Send turn these into Closed instead of Failed: the connection is over, however it
// ended.
bool IsClosing(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN;
}

// Waits with select for the socket to become readable, writable or failed, until passes
// or stop is requested. select, not WSAPoll: WSAPoll does not report a failed connect on
// every version of Windows. Always looks once, even past the deadline.
Result SelectUntil(SOCKET socket, bool wantRead, bool wantWrite, Deadline until,
                   const std::stop_token& stop, bool& readable, bool& writable, bool& failed) {
    for (;;) {
        // Looked at before the socket, so a requested stop wins even when the socket is ready.
        if (stop.stop_requested()) {
            return {Status::Cancelled, {}};
        }
        // select overwrites the sets with what it found, so each round fills them afresh.
        fd_set reads;
        fd_set writes;
        fd_set errors;
        FD_ZERO(&reads);
        FD_ZERO(&writes);
        FD_ZERO(&errors);
        if (wantRead) {
            FD_SET(socket, &reads);
        }
        if (wantWrite) {
            FD_SET(socket, &writes);
        }
        // Winsock reports a failed connect in this set and not among the writable sockets, so it
        // is watched whatever the caller wants.
        FD_SET(socket, &errors);
        // Rounded up, so that a wait sleeps until its deadline instead of spinning.
        const auto left = std::chrono::ceil<std::chrono::microseconds>(until - Clock::now());
        // Between 0 and 10000 microseconds: 2 s left gives 10000, 3.2 ms left gives 3200, and a
        // passed deadline gives 0, a look without waiting. The value stays below a second, so the
        // seconds field can be 0.
        const long us = static_cast<long>(std::clamp<std::chrono::microseconds::rep>(
            left.count(), 0, std::chrono::microseconds(kStopTick).count()));
        timeval timeout{0, us};
        const int ready = ::select(0, &reads, &writes, &errors, &timeout);
        if (ready == SOCKET_ERROR) {
            return SystemFailure(::WSAGetLastError());
        }
        if (ready > 0) {
            readable = FD_ISSET(socket, &reads) != 0;
            writable = FD_ISSET(socket, &writes) != 0;
            failed = FD_ISSET(socket, &errors) != 0;
            return {};
        }
        // An empty round is mostly just a tick that ran out; only the deadline makes it TimedOut.
        if (Clock::now() >= until) {
            return {Status::TimedOut, {}};
        }
    }
}

}  // namespace

bool StartNetworking() {
    // The first call runs WSAStartup and threads that come at the same time wait for it. Its
    // answer is kept for the whole process, so a failure is not tried again.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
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
        // A refused or failed address leads to the next one. All share one deadline and one stop,
        // so after TimedOut or Cancelled another address would have no chance either.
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
    bool readable = false;
    bool writable = false;
    bool failed = false;
    // Done here means writable or failed, and the flags are not looked at: FinishConnect tells the
    // two apart. If the wait itself ends early, the half-made connection is closed at once, with
    // nothing sent that needs an orderly end.
    if (Result waited =
            SelectUntil(Handle(handle_), false, true, until, stop, readable, writable, failed);
        !waited.ok()) {
        ::closesocket(Handle(handle_));
        handle_ = kNone;
        return waited;
    }
    return FinishConnect();
}

Result Socket::StartConnect(const Address& address) {
    // Drops an earlier connection first, so handle_ never loses an open socket. Winsock must
    // already be started: LookUp and NameLookUp do that, this method does not.
    Close();
    const SOCKET socket = ::WSASocketW(address.family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        return SystemFailure(::WSAGetLastError());
    }
    // The callers read WSAGetLastError while building result, before closesocket runs and can
    // change it.
    const auto giveUp = [this, socket](Result result) {
        ::closesocket(socket);
        handle_ = kNone;
        return result;
    };
    handle_ = static_cast<std::intptr_t>(socket);
    // Set before connect, which would otherwise block until the connection is made or fails, out
    // of reach of deadline and stop.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        return giveUp(SystemFailure(::WSAGetLastError()));
    }
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.data());
    if (::connect(socket, target, address.length) != 0) {
        const int error = ::WSAGetLastError();
        // Winsock's way of saying that the connect goes on in the background; the socket stays
        // open in handle_ for the wait.
        if (error == WSAEWOULDBLOCK) {
            return {Status::InProgress, {}};
        }
        return giveUp(IsRefusal(error) ? Result{Status::Refused, {}} : SystemFailure(error));
    }
    return FinishConnect();
}

// Whether a connect under way has failed or is made: select tells both on every version of
// Windows, where WSAPoll may not report a failed connect at all.
Result Socket::FinishConnect() {
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    const SOCKET socket = Handle(handle_);
    // SO_ERROR holds the outcome of the connect. It is also 0 while the connect is still under
    // way, so this may be called only once the socket has shown as writable or failed.
    int soError = 0;
    int length = sizeof soError;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length) !=
        0) {
        soError = ::WSAGetLastError();
    }
    if (soError != 0) {
        ::closesocket(socket);
        handle_ = kNone;
        return IsRefusal(soError) ? Result{Status::Refused, {}} : SystemFailure(soError);
    }
    // Pieces are small and timed by the sender; the system must not hold them back.
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return {};
}

std::size_t Socket::Unsent() const {
    // Here 0 means "not known", so it is no sign that the other side has everything.
    return 0;
}

// A UDP socket on the loopback address that sends to itself.
Waker::Waker() {
    // A Waker may be made before any look-up has started Winsock. On this and each later failure
    // both handles stay kNone: IsOpen is false, Wake and Clear do nothing, and PollSockets waits
    // without it.
    if (!StartNetworking()) {
        return;
    }
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) {
        return;
    }
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long nonBlocking = 1;
    // The order matters: bind with port 0 lets the system pick a free port, getsockname reads that
    // port back into self, and connect then aims the socket at its own address, so send needs no
    // target.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        ::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(socket);
        return;
    }
    read_ = static_cast<std::intptr_t>(socket);
    // One socket serves both ends, so the destructor closes only read_.
    write_ = read_;
}

Waker::~Waker() {
    if (IsOpen()) {
        ::closesocket(Handle(read_));
    }
}

void Waker::Wake() {
    if (IsOpen()) {
        // The datagram stays in the socket until Clear takes it, so a wake-up sent before the poll
        // begins is not lost.
        const char one = 1;
        ::send(Handle(write_), &one, 1, 0);
    }
}

void Waker::Clear() {
    char taken[64];
    // Ends when recv finds nothing left and fails; on a blocking socket it would hang there
    // instead.
    while (IsOpen() && ::recv(Handle(read_), taken, sizeof taken, 0) > 0) {
    }
}

Result PollSockets(std::span<PollEntry> entries, Clock::duration timeout, const Waker* waker) {
    // Rounded up, so 1.2 ms becomes 2. A negative timeout becomes 0, since WSAPoll would take it
    // as a wait without end.
    auto milliseconds = static_cast<long long>(std::max<std::chrono::milliseconds::rep>(
        std::chrono::ceil<std::chrono::milliseconds>(timeout).count(), 0));
    // WSAPoll may never report a connect that failed: while one is under way, select looks
    // at it every few milliseconds.
    constexpr long long kConnectLook = 10;
    if (std::any_of(entries.begin(), entries.end(),
                    [](const PollEntry& entry) { return entry.connecting; })) {
        // A 500 ms timeout thus becomes 10 ms, and the call may return Done with nothing ready;
        // the caller keeps its own time and polls again.
        milliseconds = std::min(milliseconds, kConnectLook);
    }
    thread_local std::vector<WSAPOLLFD> polled;
    const bool woken = waker != nullptr && waker->IsOpen();
    // The waker goes last, so that polled[i] belongs to entries[i] throughout.
    polled.resize(entries.size() + (woken ? 1 : 0));
    if (woken) {
        polled.back() = {Handle(waker->handle()), POLLRDNORM, 0};
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PollEntry& entry = entries[i];
        const bool open = entry.socket != nullptr && entry.socket->IsOpen();
        polled[i].fd = open ? Handle(entry.socket->handle()) : INVALID_SOCKET;
        polled[i].events = static_cast<SHORT>(POLLRDNORM | (entry.wantWrite ? POLLWRNORM : 0));
        polled[i].revents = 0;
    }
    // WSAPoll rejects an empty list, so the time is slept through instead.
    const int ready = polled.empty() ? (::Sleep(static_cast<DWORD>(milliseconds)), 0)
                                     : ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()),
                                                 static_cast<INT>(milliseconds));
    if (ready == SOCKET_ERROR) {
        return SystemFailure(::WSAGetLastError());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PollEntry& entry = entries[i];
        // With nothing ready the flags are still written, which clears what an earlier poll left
        // in them.
        const SHORT revents = ready > 0 ? polled[i].revents : 0;
        // A hang-up or error counts as readable, so that the caller's next Receive meets it.
        entry.ready.readable = (revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
        entry.ready.writable = (revents & (POLLWRNORM | POLLERR | POLLHUP)) != 0 &&
                               (entry.wantWrite || entry.connecting);
        // A connect that failed may not show in WSAPoll: select is asked as well.
        if (entry.connecting && !entry.ready.writable && polled[i].fd != INVALID_SOCKET) {
            bool readable = false;
            bool writable = false;
            bool failed = false;
            // The deadline is now and the stop token is empty, so this is a single look without
            // waiting. A connect still under way gives TimedOut and stays not writable.
            if (SelectUntil(polled[i].fd, false, true, Clock::now(), {}, readable, writable, failed)
                    .ok()) {
                // A failed connect is shown as writable too, so that the caller goes on to
                // FinishConnect and gets the reason.
                entry.ready.writable = writable || failed;
            }
        }
    }
    return {};
}

Result Socket::Wait(bool wantWrite, Deadline until, std::stop_token stop, Ready& ready) {
    ready = {};
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    bool failed = false;
    if (Result waited = SelectUntil(Handle(handle_), true, wantWrite, until, stop, ready.readable,
                                    ready.writable, failed);
        !waited.ok()) {
        return waited;
    }
    // Winsock may show an error only in the failed set; as readable it sends the caller to
    // Receive, which reports it.
    ready.readable = ready.readable || failed;
    return {};
}

Result Socket::Receive(std::span<std::uint8_t> into, std::size_t& got) {
    got = 0;
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    // recv takes an int, so a larger span is cut to 1 << 30 bytes and the rest is left for the
    // next call.
    const int size = static_cast<int>(std::min<std::size_t>(into.size(), 1 << 30));
    const int read = ::recv(Handle(handle_), reinterpret_cast<char*>(into.data()), size, 0);
    if (read > 0) {
        got = static_cast<std::size_t>(read);
        return {};
    }
    // Zero is the orderly end of the connection. An empty span would also read 0 bytes and look
    // like that end, so into must have room.
    if (read == 0) {
        return {Status::Closed, {}};
    }
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR) {
        return {};
    }
    return IsClosing(error) ? Result{Status::Closed, {}} : SystemFailure(error);
}

Result Socket::Send(std::span<const std::uint8_t> bytes, std::size_t& sent) {
    sent = 0;
    if (!IsOpen()) {
        return {Status::Closed, {}};
    }
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
    const int written =
        ::send(Handle(handle_), reinterpret_cast<const char*>(bytes.data()), size, 0);
    if (written >= 0) {
        // May be less than asked: if 60 of 100 bytes were taken, the caller sends the last 40
        // again later. A full send buffer gives Done with sent 0.
        sent = static_cast<std::size_t>(written);
        return {};
    }
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR) {
        return {};
    }
    return IsClosing(error) ? Result{Status::Closed, {}} : SystemFailure(error);
}

void Socket::Close(bool waitForUnsent) {
    (void)waitForUnsent;  // Winsock does not tell what is unsent
    if (!IsOpen()) {
        return;
    }
    const SOCKET socket = Handle(handle_);
    // Cleared first, so that a second Close, such as the destructor's, returns at once.
    handle_ = kNone;
    // The end of what we send goes first; what the other side sent and we never read is
    // dropped, so the close is an orderly one and not a reset.
    ::shutdown(socket, SD_SEND);
    char unread[4096];
    // The socket does not block, so this stops when nothing waits. At most 16 reads, 65536 bytes,
    // keep a peer that goes on sending from holding up the close.
    for (int reads = 0; reads < 16 && ::recv(socket, unread, sizeof unread, 0) > 0; ++reads) {
    }
    ::closesocket(socket);
}

}  // namespace screensetup::net
