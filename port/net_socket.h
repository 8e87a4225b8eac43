// A TCP connection on the system's plain sockets, for the network port: no Qt. A socket is
// waited on by itself (Wait) or, in an event loop, with many others (PollSockets). Every wait has a
// deadline and gives up at once when its stop is requested, the name look-up included (it runs on a
// thread of its own that is left to finish by itself when its answer comes too late). One version
// on POSIX sockets, one on Winsock.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace screensetup::net {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

enum class Status {
    Done,
    NotFound,       // the name names no host
    LookupTooSlow,  // the name look-up had no answer by the deadline
    Refused,        // nothing listens at that address
    TimedOut,       // the deadline came first
    Cancelled,      // stop was requested
    Closed,         // the other side ended the connection
    Failed,         // any other failure, detail says which
    InProgress,     // begun without waiting and not over yet (a connect, a look-up)
};

struct Result {
    Status status = Status::Done;
    std::string detail;  // the system's words for Failed

    bool ok() const { return status == Status::Done; }
};

// One address a name stands for, as the system's socket calls take it.
struct Address {
    std::array<unsigned char, 128> bytes{};  // a sockaddr_storage
    int length = 0;
    int family = 0;
};

// The addresses of host (a name or a literal address) at port, looked up by until. A
// literal address is used as it is, without a look-up.
Result LookUp(const std::string& host, std::uint16_t port, Deadline until, std::stop_token stop,
              std::vector<Address>& addresses);

// While one lives, each name is looked up once: every later connection to it, and every
// one waiting at the same time, takes that answer (a run over many screens on a few hosts).
class LookUpMemory {
  public:
    LookUpMemory();
    ~LookUpMemory();
    LookUpMemory(const LookUpMemory&) = delete;
    LookUpMemory& operator=(const LookUpMemory&) = delete;
};

// A look-up that its caller looks at without waiting on it (an event loop serving many
// connections). A literal address is answered at once; a name is looked up as LookUp
// does, once while a LookUpMemory lives.
class NameLookUp {
  public:
    NameLookUp(const std::string& host, std::uint16_t port);
    ~NameLookUp();
    NameLookUp(const NameLookUp&) = delete;
    NameLookUp& operator=(const NameLookUp&) = delete;

    // InProgress until the answer has come; then Done with addresses, NotFound or Failed.
    Result Check(std::vector<Address>& addresses);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Readies the system's sockets (Winsock wants it once); false when it cannot.
bool StartNetworking();

class Socket {
  public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Looks host up and connects to the first of its addresses that takes the connection,
    // all by until. The connection sends small writes at once (no Nagle delay).
    Result Connect(const std::string& host, std::uint16_t port, Deadline until,
                   std::stop_token stop);

    struct Ready {
        bool readable = false;  // bytes wait, or the other side has ended or failed
        bool writable = false;
    };
    // Waits until the socket can be read or, with wantWrite, written to: Done with ready
    // set, TimedOut once until has passed (after one look without waiting), Cancelled.
    Result Wait(bool wantWrite, Deadline until, std::stop_token stop, Ready& ready);
    // Without waiting: got is what was read (0 when nothing waits); Closed once the other
    // side has ended the connection.
    Result Receive(std::span<std::uint8_t> into, std::size_t& got);
    // Without waiting: sent is what the system took (maybe less than all, maybe 0).
    Result Send(std::span<const std::uint8_t> bytes, std::size_t& sent);
    // Ends the connection; what the system holds still goes out. With waitForUnsent, first
    // waits (a while at most) until the other side has taken what was sent.
    void Close(bool waitForUnsent = true);
    bool IsOpen() const { return handle_ != kNone; }

    // For an event loop: begins a connect to address without waiting. Done when it was made
    // at once; InProgress when the socket is to be waited on as writable (PollSockets with
    // connecting) and then FinishConnect called; Refused or Failed otherwise.
    Result StartConnect(const Address& address);
    Result FinishConnect();
    // Bytes sent that the other side has not taken yet (0 where the system does not tell).
    std::size_t Unsent() const;
    // The system's handle (a descriptor or a SOCKET), for PollSockets.
    std::intptr_t handle() const { return handle_; }

  private:
    static constexpr std::intptr_t kNone = -1;
    Result ConnectTo(const Address& address, Deadline until, std::stop_token stop);

    std::intptr_t handle_ = kNone;
};

// One socket's part in PollSockets, and what came.
struct PollEntry {
    const Socket* socket = nullptr;
    bool wantWrite = false;   // readable (or ended) is always looked for
    bool connecting = false;  // a connect under way: its failure makes it writable
    Socket::Ready ready;
};

// Ends a PollSockets wait from another thread: a pipe on POSIX, a socket that sends to
// itself on Windows.
class Waker {
  public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool IsOpen() const { return read_ != kNone; }
    // From any thread: the next or current PollSockets with this waker returns.
    void Wake();
    // On the polling thread, once woken: takes the wake-ups, so the next poll waits again.
    void Clear();
    std::intptr_t handle() const { return read_; }

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t read_ = kNone;
    std::intptr_t write_ = kNone;
};

// Waits up to timeout until one or more entries are ready, or waker (when given) is woken,
// and says which entries are in their ready; Done also when none became ready in time.
// Where the system waits in whole milliseconds the timeout is rounded up, so a wait never
// ends before its time.
Result PollSockets(std::span<PollEntry> entries, Clock::duration timeout,
                   const Waker* waker = nullptr);

}  // namespace screensetup::net
