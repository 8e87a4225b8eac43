#include "port/network_serial_port.h"

#include <array>

#include "link/pacing.h"

namespace screensetup {
namespace {

using Clock = net::Clock;
using std::chrono::milliseconds;

// What one turn reads at most before it looks at its deadline and its queue again.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerTurn = 4;

std::string Seconds(milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

NetworkSerialPort::NetworkSerialPort(milliseconds answerTimeout) : answerTimeout_(answerTimeout) {}

NetworkSerialPort::~NetworkSerialPort() {
    Close();
}

bool NetworkSerialPort::IsOpen() const {
    return socket_ != nullptr && socket_->IsOpen();
}

std::string NetworkSerialPort::Timeout() const {
    return "no answer within " + Seconds(answerTimeout_);
}

PortError NetworkSerialPort::Fail(PortErrorKind kind, const std::string& detail) {
    holdUntil_.reset();  // nothing more reaches the server
    Close();
    return MakePortError(kind, name_, detail);
}

PortError NetworkSerialPort::Lost(const net::Result& result) {
    switch (result.status) {
        case net::Status::Cancelled:
            return Fail(PortErrorKind::Other, "cancelled");
        case net::Status::Closed:
            return Fail(PortErrorKind::DeviceLost, "the server closed the connection");
        default:
            return Fail(PortErrorKind::DeviceLost, "the connection was lost: " + result.detail);
    }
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
    socket_ = std::make_unique<net::Socket>();
    queued_.clear();
    // The look-up and the connect share one deadline.
    const Deadline until = Clock::now() + answerTimeout_;
    const net::Result connected = socket_->Connect(address_.host, address_.port, until, stop_);
    switch (connected.status) {
        case net::Status::Done:
            break;
        case net::Status::NotFound:
            return Fail(PortErrorKind::NotFound, "host " + address_.host + " not found");
        case net::Status::LookupTooSlow:
            return Fail(PortErrorKind::Other, "looking up host " + address_.host +
                                                  " took longer than " + Seconds(answerTimeout_));
        case net::Status::Refused: {
            PortError refused = Fail(PortErrorKind::Other, "connection refused");
            refused.passing = true;  // a screen that is starting up or serving another sender
            return refused;
        }
        case net::Status::TimedOut:
            return Fail(PortErrorKind::Other, Timeout());
        case net::Status::Cancelled:
            return Fail(PortErrorKind::Other, "cancelled");
        default:
            return Fail(PortErrorKind::Other, connected.detail);
    }
    if (address_.scheme == NetworkScheme::Rfc2217) {
        // The negotiation that follows shares this deadline: a server cannot stretch the
        // wait by taking its time to accept.
        negotiateUntil_ = until;
        telnet_.emplace();
        queued_ = telnet_->Start();
        bool expired = false;
        if (PortError error = Serve(
                until, stop_, [this] { return QueueEmpty(); }, expired)) {
            return error;
        }
        if (expired) {
            return Fail(PortErrorKind::Other, Timeout() + " to the Telnet negotiation");
        }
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

// The negotiation and the answers to the line settings share one deadline, the connect's
// for the first settings after it, so a server that agrees late cannot stretch the wait.
PortError NetworkSerialPort::NegotiateLine(const LineSettings& settings) {
    const Deadline until = negotiateUntil_.value_or(Clock::now() + answerTimeout_);
    negotiateUntil_.reset();
    bool expired = false;
    using ComPort = telnet::Rfc2217Client::ComPort;
    if (PortError error = Serve(
            until, stop_, [this] { return telnet_->comPort() != ComPort::Pending; }, expired)) {
        return error;
    }
    if (expired) {
        return Fail(PortErrorKind::Other, Timeout() + " to the Telnet negotiation");
    }
    if (telnet_->comPort() == ComPort::Refused) {
        return Fail(PortErrorKind::Unsupported,
                    "the server does not set line settings (RFC 2217); for a raw port use tcp://");
    }
    const telnet::Bytes setLine = telnet_->SetLine(settings.baudRate, settings.modemLinesOff);
    queued_.insert(queued_.end(), setLine.begin(), setLine.end());
    if (PortError error = Serve(
            until, stop_, [this] { return QueueEmpty() && telnet_->LineAnswered(); }, expired)) {
        return error;
    }
    if (expired) {
        return Fail(PortErrorKind::Unsupported,
                    "the server did not confirm the line settings: " + Timeout());
    }
    if (const std::string mismatch = telnet_->LineMismatch(); !mismatch.empty()) {
        return Fail(PortErrorKind::Unsupported, mismatch);
    }
    return {};
}

template <typename Done>
PortError NetworkSerialPort::Serve(Deadline until, std::stop_token stop, Done done, bool& expired) {
    expired = false;
    for (;;) {
        if (done()) {
            return {};
        }
        net::Socket::Ready ready;
        const net::Result waited = socket_->Wait(!QueueEmpty(), until, stop, ready);
        if (waited.status == net::Status::TimedOut) {
            expired = true;
            return {};
        }
        if (!waited.ok()) {
            return Lost(waited);
        }
        if (ready.writable && !QueueEmpty()) {
            std::size_t sent = 0;
            if (const net::Result result = socket_->Send(queued_, sent); !result.ok()) {
                return Lost(result);
            }
            queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(sent));
        }
        if (ready.readable) {
            if (PortError error = TakeIncoming(until)) {
                return error;
            }
        }
        if (done()) {
            return {};
        }
        // A server that never stops sending must not keep the deadline from coming.
        if (stop.stop_requested()) {
            return Lost({net::Status::Cancelled, {}});
        }
        if (Clock::now() >= until) {
            expired = true;
            return {};
        }
    }
}

// Reads a bounded slice of what waits. Nothing is ever read from the screen: on a raw
// port it is dropped as it comes; over Telnet only the answers are kept.
PortError NetworkSerialPort::TakeIncoming(Deadline until) {
    std::array<std::uint8_t, kReadChunk> buffer;
    // One slice at least, which shows a connection that ended; the others only while the
    // deadline has not passed, so a server that sends without end cannot hold the wait
    // past it by more than one slice, even on a machine too busy to read fast.
    for (int reads = 0; reads < kReadsPerTurn && (reads == 0 || Clock::now() < until); ++reads) {
        std::size_t got = 0;
        if (const net::Result result = socket_->Receive(buffer, got); !result.ok()) {
            return Lost(result);
        }
        if (got == 0) {
            break;
        }
        if (telnet_) {
            replies_.clear();
            telnet_->Receive(std::span(buffer).first(got), replies_);
            // Replies to a server that does not read them are dropped past the bound.
            if (queued_.size() + replies_.size() <= kMaxQueuedReplies) {
                queued_.insert(queued_.end(), replies_.begin(), replies_.end());
            }
        }
        if (got < buffer.size()) {
            break;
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
    bool expired = false;
    // A dropped connection shows first as the end of what the server sends. A piece once
    // begun goes out whole: no stop here.
    if (PortError error = Serve(
            began, {}, [] { return false; }, expired)) {
        return error;
    }
    const telnet::Bytes wire =
        telnet_ ? telnet::EscapeData(bytes) : telnet::Bytes(bytes.begin(), bytes.end());
    queued_.insert(queued_.end(), wire.begin(), wire.end());
    // The far end's line runs 8N1, as every command sets it.
    const auto lineTime = LineTime(bytes.size(), LineFormat{baudRate_});
    if (PortError error = Serve(
            began + lineTime + answerTimeout_, {}, [this] { return QueueEmpty(); }, expired)) {
        return error;
    }
    if (expired) {
        return Fail(PortErrorKind::WriteFailed, Timeout());
    }
    // The far end's line is still sending what the socket took at once; the write is
    // over when the line would be.
    if (PortError error = Serve(
            began + lineTime, {}, [] { return false; }, expired)) {
        return error;
    }
    holdUntil_ = began + lineTime + kCloseHold;
    return {};
}

// Keeps the connection until holdUntil_, dropping what comes; a connection that ends or a
// stop ends the wait.
void NetworkSerialPort::HoldBeforeClose() {
    if (!holdUntil_) {
        return;
    }
    const Deadline until = *holdUntil_;
    holdUntil_.reset();
    std::array<std::uint8_t, 4096> unread;
    while (Clock::now() < until) {
        net::Socket::Ready ready;
        if (!socket_->Wait(false, until, stop_, ready).ok()) {
            return;
        }
        std::size_t got = 0;
        if (ready.readable && (!socket_->Receive(unread, got).ok() || got == 0)) {
            return;
        }
    }
}

void NetworkSerialPort::Close() {
    if (socket_ == nullptr) {
        return;
    }
    HoldBeforeClose();
    socket_->Close();
    socket_.reset();
    telnet_.reset();
    negotiateUntil_.reset();
    queued_.clear();
}

}  // namespace screensetup
