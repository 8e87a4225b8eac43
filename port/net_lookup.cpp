#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "port/net_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace screensetup::net {
namespace {

// What the look-up thread hands back; shared, so a look-up given up on can still finish.
struct PendingLookUp {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    std::string why;
    std::vector<Address> addresses;
};

void Resolve(const std::string& host, std::uint16_t port, PendingLookUp& pending) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    std::vector<Address> addresses;
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        Address address;
        if (at->ai_addrlen == 0 || at->ai_addrlen > address.bytes.size()) {
            continue;
        }
        std::memcpy(address.bytes.data(), at->ai_addr, at->ai_addrlen);
        address.length = static_cast<int>(at->ai_addrlen);
        address.family = at->ai_family;
        addresses.push_back(address);
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
    const std::lock_guard lock(pending.mutex);
    pending.found = code == 0 && !addresses.empty();
    pending.addresses = std::move(addresses);
    pending.done = true;
    pending.finished.notify_all();
}

}  // namespace

Result LookUp(const std::string& host, std::uint16_t port, Deadline until, std::stop_token stop,
              std::vector<Address>& addresses) {
    if (!StartNetworking()) {
        return {Status::Failed, "the system's network is not available"};
    }
    auto pending = std::make_shared<PendingLookUp>();
    try {
        std::thread([pending, host, port] { Resolve(host, port, *pending); }).detach();
    } catch (const std::system_error& e) {
        return {Status::Failed, e.what()};
    }
    // Looks at stop every few milliseconds: a look-up waiting on a silent name server
    // must not hold up a cancel.
    constexpr auto kTick = std::chrono::milliseconds(10);
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        if (stop.stop_requested()) {
            return {Status::Cancelled, {}};
        }
        const Deadline now = Clock::now();
        if (now >= until) {
            return {Status::LookupTooSlow, {}};
        }
        pending->finished.wait_for(lock, std::min<Clock::duration>(kTick, until - now));
    }
    if (!pending->found) {
        return {Status::NotFound, {}};
    }
    addresses = pending->addresses;
    return {};
}

}  // namespace screensetup::net
