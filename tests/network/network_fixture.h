// Helpers of the network tests: a free local TCP port, and a plain TCP server on a
// thread that keeps what its one client sends. Programs run in the background through
// tests/support/background_program.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/background_program.h"

namespace screensetup::testing {

using Bytes = std::vector<std::uint8_t>;

// The text of "key":"..." in one JSON line (no escapes inside), or "" without it.
std::string JsonString(const std::string& json, const std::string& key);
// The text of "key":{...} (a flat object), or "" without it.
std::string JsonObjectText(const std::string& json, const std::string& key);

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t FreeLocalPort();

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForListener(std::uint16_t port, std::chrono::milliseconds timeout);

// What a test server says once a number of bytes have come from its client (0: as soon
// as the client connects).
struct ServerLine {
    std::size_t after = 0;
    Bytes says;
};

// Accepts one client on 127.0.0.1 and keeps everything it sends. With closeAfter, it
// hangs up once that many bytes have come; it speaks its script as the bytes come.
class TcpTestServer {
  public:
    explicit TcpTestServer(std::optional<std::size_t> closeAfter = std::nullopt,
                           std::vector<ServerLine> script = {});
    ~TcpTestServer();
    TcpTestServer(const TcpTestServer&) = delete;
    TcpTestServer& operator=(const TcpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // What came so far, once count bytes have come, the client has gone, or timeout.
    Bytes Received(std::size_t count, std::chrono::milliseconds timeout);

  private:
    void Serve(std::optional<std::size_t> closeAfter, std::vector<ServerLine> script);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Bytes received_;
    bool clientGone_ = false;
    std::thread thread_;
};

// A server on 127.0.0.1 that does what an honest one never would: for each client it
// accepts, behaviour runs on the server's thread with the connection's descriptor and
// whether the server is being stopped, until it returns or the server stops.
class HostileServer {
  public:
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stopping)>;
    explicit HostileServer(Behaviour behaviour);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;
    std::uint16_t port() const { return port_; }
    std::size_t bytesSent() const { return sent_; }  // by the behaviours, through Flood

    // Writes bytes over and over until the client goes or the server stops; with
    // readAlong it also reads and drops what the client sends.
    void Flood(int fd, const Bytes& bytes, bool readAlong, const std::atomic<bool>& stopping);

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

// A raw TCP client, for senders that do what screenctl never would.
class TcpClient {
  public:
    explicit TcpClient(std::uint16_t port);
    ~TcpClient();
    bool connected() const { return fd_ >= 0; }
    bool Send(const Bytes& bytes);
    void Close();

  private:
    int fd_ = -1;
};

}  // namespace screensetup::testing
