#include "tools/virtual-screen/listen_server.h"

#include <QTcpSocket>

#include <algorithm>

namespace screensetup::virtual_screen {

ListenServer::ListenServer(std::chrono::milliseconds idleTimeout) : idleTimeout_(idleTimeout) {
    server_.setMaxPendingConnections(static_cast<int>(kMaxWaiting) + 1);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
    idleCheck_.setInterval(100);
    QObject::connect(&idleCheck_, &QTimer::timeout, [this] { CheckIdle(); });
    idleCheck_.start();
}

ListenServer::~ListenServer() {
    idleCheck_.stop();
    QObject::disconnect(&server_, nullptr, nullptr, nullptr);
    if (current_ != nullptr) {
        Release(current_);
        current_ = nullptr;
    }
    for (const Waiting& waiting : waiting_) {
        Release(waiting.socket);
    }
    waiting_.clear();
}

bool ListenServer::Listen(const QHostAddress& address, std::uint16_t port, std::string& error) {
    if (!server_.listen(address, port)) {
        error = server_.errorString().toStdString();
        return false;
    }
    return true;
}

std::string ListenServer::Name(const QTcpSocket* socket) {
    return socket->peerAddress().toString().toStdString() + ':' +
           std::to_string(socket->peerPort());
}

// Closes a connection with no more signals from it: none may reach a handler after this.
void ListenServer::Release(QTcpSocket* socket) {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

void ListenServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Read ahead at most this much until its turn; TCP holds back the rest.
        socket->setReadBufferSize(kKeptPerSender);
        if (waiting_.size() >= kMaxWaiting && current_ != nullptr) {
            handlers_.dropped(
                Name(socket), static_cast<std::size_t>(socket->bytesAvailable()),
                "turned away: " + std::to_string(kMaxWaiting) + " senders wait already");
            Release(socket);
            continue;
        }
        Waiting waiting{socket, {}};
        waiting.since.start();
        waiting_.push_back(waiting);
    }
    TakeNext();
}

void ListenServer::TakeNext() {
    if (current_ != nullptr || waiting_.empty() || finishing_) {
        return;
    }
    // The first that has something to send goes first; else the one that came first.
    auto next = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& waiting) {
        return waiting.socket->bytesAvailable() > 0;
    });
    if (next == waiting_.end()) {
        next = waiting_.begin();
    }
    current_ = next->socket;
    waiting_.erase(next);
    lastHeard_.start();
    handlers_.note("sender " + Name(current_) + " connected");
    QObject::connect(current_, &QTcpSocket::readyRead, [this] { ReadCurrent(); });
    QObject::connect(current_, &QTcpSocket::disconnected, [this] {
        // What it sent before it went is still to be read, a slice a turn.
        if (current_ != nullptr && current_->bytesAvailable() == 0) {
            EndTurn("disconnected");
        } else if (current_ != nullptr) {
            QTimer::singleShot(0, current_, [this] { ReadCurrent(); });
        }
    });
    if (current_->bytesAvailable() > 0) {
        ReadCurrent();  // what came while it waited
    } else if (current_->state() != QAbstractSocket::ConnectedState) {
        EndTurn("disconnected");  // it left while it waited, with nothing said
    }
}

// One slice of what the current sender sent: 4 KB reads for at most kReadSlice, and
// never more than the read buffer holds. Qt reads on from the system once the buffer has
// room, on the event loop's next turn.
void ListenServer::ReadCurrent() {
    QElapsedTimer slice;
    slice.start();
    while (current_ != nullptr && current_->bytesAvailable() > 0 &&
           !slice.hasExpired(kReadSlice.count())) {
        const QByteArray bytes = current_->read(4096);
        lastHeard_.start();
        handlers_.bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
    }
    if (current_ == nullptr) {
        return;
    }
    if (current_->bytesAvailable() > 0) {
        // More than one slice was waiting: the rest on the next turn of the event loop.
        QTimer::singleShot(0, current_, [this] { ReadCurrent(); });
    } else if (current_->state() != QAbstractSocket::ConnectedState) {
        EndTurn("disconnected");
    }
}

void ListenServer::EndTurn(const std::string& why) {
    if (current_ == nullptr) {
        return;
    }
    QTcpSocket* const ended = current_;
    current_ = nullptr;
    handlers_.turnEnded();
    handlers_.note("sender " + Name(ended) + ' ' + why);
    Release(ended);
    TakeNext();
}

void ListenServer::CheckIdle() {
    // Waiting senders that have said nothing for the idle time hold a place for nobody.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const bool silent = it->socket->bytesAvailable() == 0;
        if (silent && (it->since.hasExpired(idleTimeout_.count()) ||
                       it->socket->state() != QAbstractSocket::ConnectedState)) {
            handlers_.note("sender " + Name(it->socket) + " closed while it waited: " +
                           (it->socket->state() == QAbstractSocket::ConnectedState
                                ? "it sent nothing"
                                : "it left without a word"));
            Release(it->socket);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    if (current_ == nullptr) {
        TakeNext();
        return;
    }
    if (current_->bytesAvailable() > 0) {
        return;  // still being read
    }
    const qint64 quietMs = lastHeard_.elapsed();
    if (quietMs >= idleTimeout_.count()) {
        EndTurn("closed: nothing came for " + std::to_string(quietMs / 1000) + " s");
        return;
    }
    const bool someoneHasBytes =
        std::any_of(waiting_.begin(), waiting_.end(),
                    [](const Waiting& waiting) { return waiting.socket->bytesAvailable() > 0; });
    if (someoneHasBytes && quietMs >= kTakeOverAfter.count()) {
        EndTurn("gave way to a waiting sender after " + std::to_string(quietMs) + " ms quiet");
    }
}

void ListenServer::Finish() {
    idleCheck_.stop();
    finishing_ = true;
    if (current_ != nullptr) {
        // What is read ahead already: at most one slice.
        const QByteArray bytes = current_->read(kKeptPerSender);
        if (!bytes.isEmpty()) {
            handlers_.bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
        }
        if (current_ != nullptr && current_->bytesAvailable() > 0) {
            handlers_.dropped(Name(current_), static_cast<std::size_t>(current_->bytesAvailable()),
                              "the screen stopped");
        }
        EndTurn("disconnected: the screen stopped");
    }
    for (const Waiting& waiting : waiting_) {
        if (waiting.socket->bytesAvailable() > 0) {
            handlers_.dropped(Name(waiting.socket),
                              static_cast<std::size_t>(waiting.socket->bytesAvailable()),
                              "the screen stopped before its turn");
        }
        Release(waiting.socket);
    }
    waiting_.clear();
}

}  // namespace screensetup::virtual_screen
