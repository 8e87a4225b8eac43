#include "tests/network/network_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace screensetup::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
    for (const int fd : {out_, err_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<std::string> BackgroundProgram::ReadLine(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd ready{out_, POLLIN, 0};
        if (::poll(&ready, 1, MillisecondsLeft(deadline)) != 1) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> BackgroundProgram::LineAfter(const std::string& prefix,
                                                        milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (auto line = ReadLine(milliseconds(MillisecondsLeft(deadline)))) {
        if (line->starts_with(prefix)) {
            return line->substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::string BackgroundProgram::Errors() {
    std::string text;
    pollfd ready{err_, POLLIN, 0};
    char chunk[4096];
    while (::poll(&ready, 1, 0) == 1) {
        const ssize_t got = ::read(err_, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

int BackgroundProgram::Stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> BackgroundProgram::WaitExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return std::nullopt;
}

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
    const std::size_t from = start + opening.size() - 1;
    return json.substr(from, json.find('}', from) + 1 - from);
}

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
        while (spoken < script.size() && count >= script[spoken].after) {
            const Bytes& says = script[spoken++].says;
            [[maybe_unused]] const ssize_t sent = ::send(client, says.data(), says.size(), 0);
        }
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) != 1) {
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
        if (closeAfter && received_.size() >= *closeAfter) {
            break;
        }
    }
    ::close(client);
    std::lock_guard lock(mutex_);
    clientGone_ = true;
}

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
        fd_ = -1;
    }
}

TcpClient::~TcpClient() {
    Close();
}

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

}  // namespace screensetup::testing
