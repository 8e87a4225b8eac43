// The network side of virtual-screen --listen: raw TCP connections, one sender at a time.
//
// The others wait their turn in order, at most kMaxWaiting of them; one more is turned
// away at once. Of a waiting sender at most kKeptPerSender bytes are read ahead; TCP
// holds the rest back at the sender until its turn comes, so what it wrote is decoded
// then, whatever its length. The sender whose turn it is is read a bounded slice per
// turn of the event loop, so a flood keeps neither the signals nor the window waiting
// and memory stays flat.
//
// A sender that sends nothing for the idle time-out is closed so the next gets its turn;
// one that has been quiet for kTakeOverAfter gives way at once to a waiting sender that
// has bytes to send (as a device server's "kick the old user" does). A waiting sender
// that sends nothing for the idle time-out is closed too.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>

class QTcpSocket;

namespace screensetup::virtual_screen {

class ListenServer {
  public:
    static constexpr std::size_t kMaxWaiting = 8;
    static constexpr qint64 kKeptPerSender = 64 * 1024;
    // Longer than the widest gap an honest sender leaves between two pieces over TCP: a
    // 128-byte piece's line time at 600 baud (2.1 s) and the 500 ms pause after it.
    static constexpr std::chrono::milliseconds kTakeOverAfter{5000};
    // The longest the current sender is read before the event loop runs again.
    static constexpr std::chrono::milliseconds kReadSlice{5};

    struct Handlers {
        // Bytes from the sender whose turn it is.
        std::function<void(std::span<const std::uint8_t>)> bytes;
        // Its turn is over (gone, idle, or given way): what it left half-sent ends here.
        std::function<void()> turnEnded;
        // A line for the operator: "sender 127.0.0.1:40312 connected".
        std::function<void(const std::string&)> note;
        // Bytes that were never decoded and never will be: the sender and how many.
        std::function<void(const std::string& sender, std::size_t bytes, const std::string& why)>
            dropped;
    };

    explicit ListenServer(std::chrono::milliseconds idleTimeout);
    // Lets go of every connection without a word to the handlers.
    ~ListenServer();
    ListenServer(const ListenServer&) = delete;
    ListenServer& operator=(const ListenServer&) = delete;

    bool Listen(const QHostAddress& address, std::uint16_t port, std::string& error);
    // Set before the event loop runs: no connection is taken before it does.
    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    QHostAddress address() const { return server_.serverAddress(); }
    std::uint16_t port() const { return server_.serverPort(); }

    // For the end of the program: hands on what the current sender has sent and ends its
    // turn, and reports what the waiting senders sent as dropped.
    void Finish();

  private:
    void Accept();
    void TakeNext();
    void ReadCurrent();
    void EndTurn(const std::string& why);
    void CheckIdle();
    void Release(QTcpSocket* socket);
    static std::string Name(const QTcpSocket* socket);

    struct Waiting {
        QTcpSocket* socket = nullptr;
        QElapsedTimer since;
    };

    std::chrono::milliseconds idleTimeout_;
    Handlers handlers_;
    QTcpServer server_;
    QTcpSocket* current_ = nullptr;
    QElapsedTimer lastHeard_;  // from the current sender
    std::deque<Waiting> waiting_;
    QTimer idleCheck_;
    bool finishing_ = false;  // no more turns: the program ends
};

}  // namespace screensetup::virtual_screen
