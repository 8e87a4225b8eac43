#include "port/network_serial_port.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>

#include <algorithm>
#include <thread>

#include "link/pacing.h"
#include "port/port_trace.h"

namespace screensetup {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int MillisecondsLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 24 * 3600 * 1000));
}

// The socket's notifiers need the thread's event dispatcher, which a plain std::thread
// lacks; creating an event loop installs one.
void EnsureEventDispatcher() {
    if (QCoreApplication::instance() != nullptr &&
        QAbstractEventDispatcher::instance() == nullptr) {
        QEventLoop installsDispatcher;
    }
}

}  // namespace

NetworkSerialPort::NetworkSerialPort(milliseconds answerTimeout) : answerTimeout_(answerTimeout) {}

NetworkSerialPort::~NetworkSerialPort() {
    Close();
}

bool NetworkSerialPort::IsOpen() const {
    return socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState;
}

std::string NetworkSerialPort::Timeout() const {
    const auto ms = answerTimeout_.count();
    return "no answer within " +
           (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

PortError NetworkSerialPort::Fail(PortErrorKind kind, const std::string& detail) {
    Close();
    return MakePortError(kind, name_, detail);
}

PortError NetworkSerialPort::Lost() {
    const bool closed = socket_->error() == QAbstractSocket::RemoteHostClosedError ||
                        socket_->error() == QAbstractSocket::UnknownSocketError;
    return Fail(PortErrorKind::DeviceLost,
                closed ? "the server closed the connection"
                       : "the connection was lost: " + socket_->errorString().toStdString());
}

PortError NetworkSerialPort::Open(const std::string& name) {
    if (socket_ != nullptr) {
        return MakePortError(PortErrorKind::Other, name, "already open");
    }
    name_ = name;
    const PortName parsed = ParsePortName(name);
    if (parsed.kind == PortName::Kind::Invalid) {
        return MakePortError(PortErrorKind::BadName, name, parsed.problem);
    }
    if (parsed.kind != PortName::Kind::Network) {
        return MakePortError(PortErrorKind::BadName, name, "not a network port");
    }
    address_ = parsed.address;
    return Connect();
}

PortError NetworkSerialPort::Connect() {
    EnsureEventDispatcher();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(QString::fromStdString(address_.host), address_.port);
    if (!socket_->waitForConnected(static_cast<int>(answerTimeout_.count()))) {
        switch (socket_->error()) {
            case QAbstractSocket::HostNotFoundError:
                return Fail(PortErrorKind::NotFound, "host " + address_.host + " not found");
            case QAbstractSocket::ConnectionRefusedError:
                return Fail(PortErrorKind::Other, "connection refused");
            case QAbstractSocket::SocketTimeoutError:
                return Fail(PortErrorKind::Other, Timeout());
            default:
                return Fail(PortErrorKind::Other, socket_->errorString().toStdString());
        }
    }
    // Pieces are small and timed by the sender; the kernel must not hold them back.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (address_.scheme == NetworkScheme::Rfc2217) {
        telnet_.emplace();
        return SendAll(telnet_->Start(), Clock::now() + answerTimeout_);
    }
    return {};
}

PortError NetworkSerialPort::Configure(const LineSettings& settings) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::Other, name_, "not open");
    }
    baudRate_ = settings.baudRate;
    return telnet_ ? NegotiateLine(settings) : PortError{};
}

PortError NetworkSerialPort::NegotiateLine(const LineSettings& settings) {
    const Deadline until = Clock::now() + answerTimeout_;
    while (telnet_->comPort() == telnet::Rfc2217Client::ComPort::Pending) {
        if (Clock::now() >= until) {
            return Fail(PortErrorKind::Other, Timeout() + " to the Telnet negotiation");
        }
        if (PortError error = Listen(until)) {
            return error;
        }
    }
    if (telnet_->comPort() == telnet::Rfc2217Client::ComPort::Refused) {
        return Fail(PortErrorKind::Unsupported,
                    "the server does not set line settings (RFC 2217); for a raw port use tcp://");
    }
    if (PortError error = SendAll(telnet_->SetLine(settings.baudRate, settings.modemLinesOff),
                                  Clock::now() + answerTimeout_)) {
        return error;
    }
    const Deadline answered = Clock::now() + answerTimeout_;
    while (!telnet_->LineAnswered()) {
        if (Clock::now() >= answered) {
            return Fail(PortErrorKind::Unsupported,
                        "the server did not confirm the line settings: " + Timeout());
        }
        if (PortError error = Listen(answered)) {
            return error;
        }
    }
    if (const std::string mismatch = telnet_->LineMismatch(); !mismatch.empty()) {
        return Fail(PortErrorKind::Unsupported, mismatch);
    }
    return {};
}

PortError NetworkSerialPort::Listen(Deadline until) {
    if (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->waitForReadyRead(MillisecondsLeft(until));
    }
    const QByteArray incoming = socket_->readAll();
    if (telnet_ && !incoming.isEmpty()) {
        const telnet::Bytes replies =
            telnet_->Receive(std::span(reinterpret_cast<const std::uint8_t*>(incoming.constData()),
                                       static_cast<std::size_t>(incoming.size())));
        if (!replies.empty()) {
            return SendAll(replies, Clock::now() + answerTimeout_);
        }
    }
    // Nothing is ever read from the screen: on a raw port what comes back is dropped.
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        return Lost();
    }
    return {};
}

PortError NetworkSerialPort::SendAll(const telnet::Bytes& bytes, Deadline until) {
    const auto size = static_cast<qint64>(bytes.size());
    if (socket_->write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        return Lost();
    }
    while (socket_->bytesToWrite() > 0) {
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            return Lost();
        }
        if (Clock::now() >= until) {
            return Fail(PortErrorKind::WriteFailed, Timeout());
        }
        if (!socket_->waitForBytesWritten(MillisecondsLeft(until)) &&
            socket_->error() != QAbstractSocket::SocketTimeoutError) {
            return Lost();
        }
    }
    return {};
}

PortError NetworkSerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    if (bytes.empty()) {
        return {};
    }
    const Clock::time_point began = Clock::now();
    // A dropped connection shows first as the end of what the server sends.
    if (PortError error = Listen(began)) {
        return error;
    }
    const telnet::Bytes wire =
        telnet_ ? telnet::EscapeData(bytes) : telnet::Bytes(bytes.begin(), bytes.end());
    // The far end's line runs 8N1, as every command sets it.
    const auto lineTime = LineTime(bytes.size(), LineFormat{baudRate_});
    if (PortError error = SendAll(wire, began + lineTime + answerTimeout_)) {
        return error;
    }
    // The far end's line is still sending what the socket took at once; the write is
    // over when the line would be.
    const Deadline done = began + lineTime;
    while (Clock::now() < done) {
        if (PortError error = Listen(done)) {
            return error;
        }
    }
    return {};
}

void NetworkSerialPort::PieceTransmitted(const TransmittedPiece& piece) {
    TracePiece(name_, piece);
}

void NetworkSerialPort::Close() {
    if (socket_ == nullptr) {
        return;
    }
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->disconnectFromHost();  // sends what is still queued, then closes
        if (socket_->state() != QAbstractSocket::UnconnectedState) {
            socket_->waitForDisconnected(static_cast<int>(answerTimeout_.count()));
        }
    }
    socket_->abort();
    socket_.reset();
    telnet_.reset();
}

}  // namespace screensetup
