#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "port/net_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace screensetup::net {
namespace {

// What the look-up thread hands back; shared, so a look-up given up on can still finish,
// and so that every connection to the same name waits for the same one.
struct PendingLookUp {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    std::vector<Address> addresses;  // with port 0: each caller puts in its own
};

// The addresses of host by getaddrinfo with flags; empty when it names none.
std::vector<Address> Resolve(const std::string& host, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    std::vector<Address> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        Address address;
        const bool known = at->ai_family == AF_INET || at->ai_family == AF_INET6;
        if (!known || at->ai_addrlen == 0 || at->ai_addrlen > address.bytes.size()) {
            continue;
        }
        std::memcpy(address.bytes.data(), at->ai_addr, at->ai_addrlen);
        address.length = static_cast<int>(at->ai_addrlen);
        address.family = at->ai_family;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

void SetPort(Address& address, std::uint16_t port) {
    // sin_port and sin6_port sit at the same place; each is set through its own struct.
    if (address.family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, address.bytes.data(), sizeof in);
        in.sin_port = htons(port);
        std::memcpy(address.bytes.data(), &in, sizeof in);
    } else {
        sockaddr_in6 in6{};
        std::memcpy(&in6, address.bytes.data(), sizeof in6);
        in6.sin6_port = htons(port);
        std::memcpy(address.bytes.data(), &in6, sizeof in6);
    }
}

// The look-ups of the names seen while a LookUpMemory lives, by name.
struct Memory {
    std::mutex mutex;
    int holders = 0;
    std::map<std::string, std::shared_ptr<PendingLookUp>> names;
};

Memory& TheMemory() {
    static Memory memory;
    return memory;
}

// The look-up of host: the one remembered, or a new one started on a thread of its own.
std::shared_ptr<PendingLookUp> StartLookUp(const std::string& host) {
    Memory& memory = TheMemory();
    std::unique_lock lock(memory.mutex);
    if (memory.holders > 0) {
        if (auto known = memory.names.find(host); known != memory.names.end()) {
            return known->second;
        }
    }
    auto pending = std::make_shared<PendingLookUp>();
    std::thread([pending, host] {
        std::vector<Address> addresses = Resolve(host, 0);
        const std::lock_guard done(pending->mutex);
        pending->found = !addresses.empty();
        pending->addresses = std::move(addresses);
        pending->done = true;
        pending->finished.notify_all();
    }).detach();
    if (memory.holders > 0) {
        memory.names[host] = pending;
    }
    return pending;
}

}  // namespace

LookUpMemory::LookUpMemory() {
    const std::lock_guard lock(TheMemory().mutex);
    ++TheMemory().holders;
}

LookUpMemory::~LookUpMemory() {
    const std::lock_guard lock(TheMemory().mutex);
    if (--TheMemory().holders == 0) {
        TheMemory().names.clear();
    }
}

Result LookUp(const std::string& host, std::uint16_t port, Deadline until, std::stop_token stop,
              std::vector<Address>& addresses) {
    if (!StartNetworking()) {
        return {Status::Failed, "the system's network is not available"};
    }
    // A literal address needs no name server: used as it is, on this thread.
    std::vector<Address> found = Resolve(host, AI_NUMERICHOST);
    if (found.empty()) {
        std::shared_ptr<PendingLookUp> pending;
        try {
            pending = StartLookUp(host);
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
        found = pending->addresses;
    }
    for (Address& address : found) {
        SetPort(address, port);
    }
    addresses = std::move(found);
    return {};
}

struct NameLookUp::State {
    std::uint16_t port = 0;
    std::vector<Address> literal;  // a literal address, found at once
    std::shared_ptr<PendingLookUp> pending;
    Result failed{Status::InProgress, {}};  // a look-up that could not begin
};

NameLookUp::NameLookUp(const std::string& host, std::uint16_t port)
    : state_(std::make_unique<State>()) {
    state_->port = port;
    if (!StartNetworking()) {
        state_->failed = {Status::Failed, "the system's network is not available"};
        return;
    }
    state_->literal = Resolve(host, AI_NUMERICHOST);
    if (!state_->literal.empty()) {
        return;
    }
    try {
        state_->pending = StartLookUp(host);
    } catch (const std::system_error& e) {
        state_->failed = {Status::Failed, e.what()};
    }
}

NameLookUp::~NameLookUp() = default;

Result NameLookUp::Check(std::vector<Address>& addresses) {
    if (state_->failed.status != Status::InProgress) {
        return state_->failed;
    }
    std::vector<Address> found;
    if (!state_->literal.empty()) {
        found = state_->literal;
    } else {
        const std::lock_guard lock(state_->pending->mutex);
        if (!state_->pending->done) {
            return {Status::InProgress, {}};
        }
        if (!state_->pending->found) {
            return {Status::NotFound, {}};
        }
        found = state_->pending->addresses;
    }
    for (Address& address : found) {
        SetPort(address, state_->port);
    }
    addresses = std::move(found);
    return {};
}

}  // namespace screensetup::net
