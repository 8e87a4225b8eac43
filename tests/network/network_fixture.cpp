/*
 * Gives the network tests real peers on the loopback address, and picks values out of the JSON
 * lines a program prints. Each server binds to a port the kernel chooses and listens before its
 * thread starts, so a client can connect as soon as the constructor returns. The threads wait in
 * short polls to notice the stop flag, which the destructors set before they join. The scripted
 * server serves one client and records its bytes under a mutex for the test to collect; the
 * hostile one passes its clients, one after another, to a callback.
 */
#include "tests/network/network_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace screensetup::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Takes the port in host byte order. Port 0 makes bind choose a free one, which getsockname then
// reports.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

// A text search, not a parser: it needs "key":" without spaces, takes the first match and stops at
// the next quote, so an escaped quote would end the value early. From {"kind":"dropped"} the key
// kind gives dropped; a missing key or a value that is no string gives an empty string.
std::string JsonString(const std::string& json, const std::string& key) {
    const std::string opening = "\"" + key + "\":\"";
    const std::size_t start = json.find(opening);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + opening.size();
    return json.substr(from, json.find('"', from) - from);
}

std::string JsonObjectText(const std::string& json, const std::string& key) {
    const std::string opening = "\"" + key + "\":{";
    const std::size_t start = json.find(opening);
    if (start == std::string::npos) {
        return {};
    }
    // Steps back one character so that the opening brace is part of the result.
    const std::size_t from = start + opening.size() - 1;
    // Ends at the first closing brace, so only an object without nested objects comes back whole.
    return json.substr(from, json.find('}', from) + 1 - from);
}

// The socket is bound but never listens, and closing it releases the port: the number was free a
// moment ago but is not reserved. Returns 0 on failure.
std::uint16_t FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Each probe is a real connection, closed again at once, so it would use up the single client of a
// TcpTestServer. At least one probe is made, even with a zero time-out.
bool WaitForListener(std::uint16_t port, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        TcpClient probe(port);
        if (probe.connected()) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

TcpTestServer::TcpTestServer(std::optional<std::size_t> closeAfter,
                             std::vector<ServerLine> script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ =
        std::thread([this, closeAfter, script = std::move(script)] { Serve(closeAfter, script); });
}

TcpTestServer::~TcpTestServer() {
    stop_ = true;
    if (thread_.joinable()) {
        // The thread still polls the listener, so it has to end before the descriptor is closed.
        thread_.join();
    }
    ::close(listener_);
}

void TcpTestServer::Serve(std::optional<std::size_t> closeAfter, std::vector<ServerLine> script) {
    pollfd waiting{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&waiting, 1, 50) != 1) {
    }
    if (stop_) {
        return;
    }
    const int client = ::accept(listener_, nullptr, nullptr);
    std::size_t spoken = 0;
    std::size_t count = 0;
    for (;;) {
        // A line is due once the client has sent that many bytes in all; one with 0 goes out
        // before the client has said anything. Lines are taken strictly in order, so a later one
        // waits for those before it.
        while (spoken < script.size() && count >= script[spoken].after) {
            const Bytes& says = script[spoken++].says;
            [[maybe_unused]] const ssize_t sent = ::send(client, says.data(), says.size(), 0);
        }
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) != 1) {
            // The flag is checked only after a wait that brought nothing, so bytes that have
            // already arrived are recorded first.
            if (stop_) {
                break;
            }
            continue;
        }
        std::uint8_t chunk[4096];
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) {
            break;
        }
        std::lock_guard lock(mutex_);
        received_.insert(received_.end(), chunk, chunk + got);
        count = received_.size();
        // Checked after a whole chunk is stored, so more than closeAfter bytes may have been
        // recorded.
        if (closeAfter && received_.size() >= *closeAfter) {
            break;
        }
    }
    ::close(client);
    // Leaving the loop has released its lock, so this doesn't lock twice. The flag comes after the
    // last bytes, so whoever sees it has them all.
    std::lock_guard lock(mutex_);
    clientGone_ = true;
}

// Returns all bytes so far, which may be more than count, or fewer if the client left or time ran
// out. The lock is dropped before each sleep so that Serve can add to them.
Bytes TcpTestServer::Received(std::size_t count, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (received_.size() >= count || clientGone_ || Clock::now() >= deadline) {
                return received_;
            }
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

TcpClient::TcpClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        // The mark by which Send and Close know there is no connection.
        fd_ = -1;
    }
}

TcpClient::~TcpClient() {
    Close();
}

// True means the kernel took all the bytes, not that the peer has read them. MSG_NOSIGNAL turns a
// vanished peer into a false result instead of a SIGPIPE that ends the test program.
bool TcpClient::Send(const Bytes& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(bytes.size());
}

void TcpClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

HostileServer::HostileServer(Behaviour behaviour) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, behaviour = std::move(behaviour)] {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) {
                continue;
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // The callback must return once stop_ is set, or the destructor's join would hang. It
            // must leave the socket open, since it is closed here.
            behaviour(client, stop_);
            ::close(client);
        }
    });
}

HostileServer::~HostileServer() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
}

void HostileServer::Flood(int fd, const Bytes& bytes, bool readAlong,
                          const std::atomic<bool>& stopping) {
    Bytes block;
    // Whole copies only, so the block may run past 64 KiB: a 3-byte sequence gives 21,846 copies,
    // 65,538 bytes.
    while (block.size() < 64 * 1024) {
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    std::uint8_t sink[65536];
    while (!stopping) {
        // Without readAlong the client's bytes stay unread, so its own sends can fill up and
        // stall.
        pollfd entry{fd, static_cast<short>(POLLOUT | (readAlong ? POLLIN : 0)), 0};
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        if ((entry.revents & (POLLHUP | POLLERR)) != 0) {
            return;
        }
        // Zero means the client has closed its side; data is thrown away.
        if ((entry.revents & POLLIN) != 0 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) == 0) {
            return;
        }
        if ((entry.revents & POLLOUT) != 0) {
            const ssize_t sent =
                ::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // EAGAIN only means the buffer has no room just now, so the flood goes on; other
            // errors end it.
            if (sent < 0 && errno != EAGAIN) {
                return;
            }
            sent_ += sent > 0 ? static_cast<std::size_t>(sent) : 0;
        }
    }
}

}  // namespace screensetup::testing
