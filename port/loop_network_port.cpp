/*
 * Carries a screen's bytes over a socket, raw or through a Telnet client, in coroutines that
 * suspend on the shared loop instead of blocking its thread. Open finds and connects the host,
 * Configure settles the line settings when there is a Telnet client, Write paces each piece to the
 * serial line's speed, and Close lets the last bytes get out. Outgoing bytes, Telnet replies
 * included, pass through queued_, which Serve empties while it reads what arrives. Calls on one
 * port must therefore follow one another and never overlap. An error met while serving the socket
 * drops the connection, so the port must be opened again after it.
 */
#include "port/loop_network_port.h"

#include <algorithm>
#include <array>

#include "link/pacing.h"
#include "port/network_serial_port.h"

namespace screensetup {
namespace {

using Clock = net::Clock;
using std::chrono::milliseconds;

// As NetworkSerialPort reads: what one turn reads at most before it looks at its deadline.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerTurn = 4;
// How often a name look-up that has not answered yet is looked at.
constexpr milliseconds kLookUpTick{10};
// How long a close waits for the other side to take what was sent, looking every kUnsentTick.
constexpr milliseconds kCloseGrace{500};
constexpr milliseconds kUnsentTick{5};

// Whole seconds print as seconds and the rest as milliseconds: 5000 gives "5 s", 1500 gives "1500
// ms".
std::string Seconds(milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

std::string LoopNetworkPort::Timeout() const {
    return "no answer within " + Seconds(answerTimeout_);
}

// Forgets all that belongs to one connection, so that no unsent byte or old deadline reaches the
// next. The name stays for the error Fail builds afterwards, and lineEnd_ stays readable after a
// close.
void LoopNetworkPort::Drop() {
    socket_.Close(false);
    telnet_.reset();
    negotiateUntil_.reset();
    holdUntil_.reset();
    queued_.clear();
}

// The connection is dropped before detail is read, so detail must not refer to anything inside
// telnet_ or queued_.
PortError LoopNetworkPort::Fail(PortErrorKind kind, const std::string& detail) {
    Drop();
    return MakePortError(kind, name_, detail);
}

PortError LoopNetworkPort::Lost(const net::Result& result) {
    switch (result.status) {
        case net::Status::Cancelled:
            return Fail(PortErrorKind::Other, "cancelled");
        case net::Status::Closed:
            return Fail(PortErrorKind::DeviceLost, "the server closed the connection");
        default:
            return Fail(PortErrorKind::DeviceLost, "the connection was lost: " + result.detail);
    }
}

Task<PortError> LoopNetworkPort::Open(std::string name) {
    // Checked before name_ is touched, so a second Open leaves the working connection and its name
    // as they were.
    if (socket_.IsOpen()) {
        co_return MakePortError(PortErrorKind::Other, name, "already open");
    }
    name_ = name;
    const PortName parsed = ParsePortName(name);
    if (parsed.kind == PortName::Kind::Invalid) {
        co_return MakePortError(PortErrorKind::BadName, name, parsed.problem);
    }
    if (parsed.kind != PortName::Kind::Network) {
        co_return MakePortError(PortErrorKind::BadName, name, "not a network port");
    }
    address_ = parsed.address;
    co_return co_await Connect();
}

// The look-up and the connect to the first address that takes it, by until.
Task<net::Result> LoopNetworkPort::ConnectSocket(Deadline until) {
    net::NameLookUp lookUp(address_.host, address_.port);
    std::vector<net::Address> addresses;
    for (;;) {
        const net::Result found = lookUp.Check(addresses);
        if (found.status != net::Status::InProgress) {
            if (!found.ok()) {
                co_return found;
            }
            break;
        }
        if (loop_.StopRequested()) {
            co_return net::Result{net::Status::Cancelled, {}};
        }
        const Deadline now = Clock::now();
        if (now >= until) {
            co_return net::Result{net::Status::LookupTooSlow, {}};
        }
        // The nap is cut to the time left: with 4 ms to go it lasts 4 ms, not 10, and the look-up
        // is checked once more before it counts as too slow. A stop ends the nap early and is
        // noticed on the next round.
        co_await loop_.Sleep(std::min(now + kLookUpTick, until), true);
    }
    // This is the result when the look-up succeeds with an empty list.
    net::Result last{net::Status::Failed, "no address"};
    for (const net::Address& address : addresses) {
        last = socket_.StartConnect(address);
        if (last.status == net::Status::InProgress) {
            const EventLoop::WaitResult waited =
                co_await loop_.Ready(socket_, true, until, true, true);
            // A finished wait says only that the attempt is over; FinishConnect tells whether it
            // succeeded.
            if (waited.result.ok()) {
                last = socket_.FinishConnect();
            } else {
                socket_.Close(false);
                last = waited.result;
            }
        }
        // A refused or failed address lets the next one be tried. A timeout or a stop ends the
        // search, since all addresses share the same deadline and the same stop. When none
        // connects, the caller sees the last address's result.
        if (last.ok() || last.status == net::Status::TimedOut ||
            last.status == net::Status::Cancelled) {
            co_return last;
        }
    }
    co_return last;
}

Task<PortError> LoopNetworkPort::Connect() {
    queued_.clear();
    // One deadline covers the look-up, the connect and the Telnet start: with 5 s allowed, 2 s
    // spent connecting leave 3 s for the rest.
    const Deadline until = Clock::now() + answerTimeout_;
    const net::Result connected = co_await ConnectSocket(until);
    switch (connected.status) {
        case net::Status::Done:
            break;
        case net::Status::NotFound:
            co_return Fail(PortErrorKind::NotFound, "host " + address_.host + " not found");
        case net::Status::LookupTooSlow:
            co_return Fail(PortErrorKind::Other, "looking up host " + address_.host +
                                                     " took longer than " +
                                                     Seconds(answerTimeout_));
        case net::Status::Refused: {
            PortError refused = Fail(PortErrorKind::Other, "connection refused");
            refused.passing = true;  // a screen that is starting up or serving another sender
            co_return refused;
        }
        case net::Status::TimedOut:
            co_return Fail(PortErrorKind::Other, Timeout());
        case net::Status::Cancelled:
            co_return Fail(PortErrorKind::Other, "cancelled");
        default:
            co_return Fail(PortErrorKind::Other, connected.detail);
    }
    if (address_.scheme == NetworkScheme::Rfc2217) {
        // Left for the first Configure, which waits for the server's answers within what remains
        // of the same time. Here only the opening requests have to go out.
        negotiateUntil_ = until;
        telnet_.emplace();
        queued_ = telnet_->Start();
        bool expired = false;
        if (PortError error = co_await Serve(until, true, Until::QueueEmpty, expired)) {
            co_return error;
        }
        if (expired) {
            co_return Fail(PortErrorKind::Other, Timeout() + " to the Telnet negotiation");
        }
    }
    co_return PortError{};
}

Task<PortError> LoopNetworkPort::Configure(LineSettings settings) {
    if (!IsOpen()) {
        co_return MakePortError(PortErrorKind::Other, name_, "not open");
    }
    // Kept for a raw connection too: nothing can be set there, but Write still derives its line
    // time from this rate.
    baudRate_ = settings.baudRate;
    if (!telnet_) {
        co_return PortError{};
    }
    co_return co_await NegotiateLine(settings);
}

Task<PortError> LoopNetworkPort::NegotiateLine(LineSettings settings) {
    // The first call uses what is left of the opening deadline. It is cleared at once, so a later
    // call gets a full answer timeout instead of a deadline long past.
    const Deadline until = negotiateUntil_.value_or(Clock::now() + answerTimeout_);
    negotiateUntil_.reset();
    bool expired = false;
    using ComPort = telnet::Rfc2217Client::ComPort;
    if (PortError error = co_await Serve(until, true, Until::ComPortKnown, expired)) {
        co_return error;
    }
    if (expired) {
        co_return Fail(PortErrorKind::Other, Timeout() + " to the Telnet negotiation");
    }
    if (telnet_->comPort() == ComPort::Refused) {
        co_return Fail(
            PortErrorKind::Unsupported,
            "the server does not set line settings (RFC 2217); for a raw port use tcp://");
    }
    // Queued only once the server is known to accept line settings; the wait below then needs both
    // the request sent and the answers in.
    const telnet::Bytes setLine = telnet_->SetLine(settings.baudRate, settings.modemLinesOff);
    queued_.insert(queued_.end(), setLine.begin(), setLine.end());
    if (PortError error = co_await Serve(until, true, Until::LineAnswered, expired)) {
        co_return error;
    }
    if (expired) {
        // The server has already agreed to set line settings, so silence here is reported as
        // Unsupported, unlike the first wait's expiry.
        co_return Fail(PortErrorKind::Unsupported,
                       "the server did not confirm the line settings: " + Timeout());
    }
    if (const std::string mismatch = telnet_->LineMismatch(); !mismatch.empty()) {
        co_return Fail(PortErrorKind::Unsupported, mismatch);
    }
    co_return PortError{};
}

bool LoopNetworkPort::Reached(Until what) const {
    using ComPort = telnet::Rfc2217Client::ComPort;
    switch (what) {
        case Until::Deadline:
            // Never reached, so such a Serve ends only when its time is up or the connection
            // fails.
            return false;
        case Until::QueueEmpty:
            return QueueEmpty();
        // This case and the next read telnet_, so they may be asked for only while there is a
        // Telnet client.
        case Until::ComPortKnown:
            return telnet_->comPort() != ComPort::Pending;
        case Until::LineAnswered:
            return QueueEmpty() && telnet_->LineAnswered();
    }
    return false;
}

// Running out of time is not an error here: expired is set, the connection stays open, and the
// caller decides what it means. For Until::Deadline it is the normal end.
Task<PortError> LoopNetworkPort::Serve(Deadline until, bool stoppable, Until what, bool& expired) {
    const auto done = [this, what] { return Reached(what); };
    expired = false;
    for (;;) {
        if (done()) {
            co_return PortError{};
        }
        // Writability is asked for only while something is queued. An idle socket is nearly always
        // writable, so asking without need would wake the loop again and again.
        const EventLoop::WaitResult waited =
            co_await loop_.Ready(socket_, !QueueEmpty(), until, stoppable);
        if (waited.result.status == net::Status::TimedOut) {
            expired = true;
            co_return PortError{};
        }
        if (!waited.result.ok()) {
            co_return Lost(waited.result);
        }
        if (waited.ready.writable && !QueueEmpty()) {
            std::size_t sent = 0;
            if (const net::Result result = socket_.Send(queued_, sent); !result.ok()) {
                co_return Lost(result);
            }
            // The socket may take only part: 10 bytes sent of 30 leave 20 at the front for the
            // next round.
            queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(sent));
        }
        if (waited.ready.readable) {
            if (PortError error = TakeIncoming(until)) {
                co_return error;
            }
        }
        // Looked at before the stop and the deadline, so that a goal reached in this round counts
        // even if time ran out meanwhile. The two checks after it are needed because a socket that
        // is always ready may never let the wait itself report a stop or a timeout.
        if (done()) {
            co_return PortError{};
        }
        if (stoppable && loop_.StopRequested()) {
            co_return Lost({net::Status::Cancelled, {}});
        }
        if (Clock::now() >= until) {
            expired = true;
            co_return PortError{};
        }
    }
}

// Not a coroutine on purpose of the shared buffer: it is filled and used up with no suspension
// between, so another port cannot overwrite it.
PortError LoopNetworkPort::TakeIncoming(Deadline until) {
    // One loop thread serves every screen: one buffer for all of them.
    thread_local std::array<std::uint8_t, kReadChunk> buffer;
    // The first read happens even past the deadline, which Write's opening look relies on. Four
    // reads of 64 KiB cap a call at 256 KiB, so one talkative server cannot hold up the other
    // screens; the remainder waits in the socket.
    for (int reads = 0; reads < kReadsPerTurn && (reads == 0 || Clock::now() < until); ++reads) {
        std::size_t got = 0;
        if (const net::Result result = socket_.Receive(buffer, got); !result.ok()) {
            return Lost(result);
        }
        if (got == 0) {
            break;
        }
        if (telnet_) {
            replies_.clear();
            telnet_->Receive(std::span(buffer).first(got), replies_);
            // A batch of replies is queued whole or not at all, so no Telnet command is cut in
            // two. The limit counts everything queued and keeps a server that asks but does not
            // read from growing the queue without end.
            if (queued_.size() + replies_.size() <= NetworkSerialPort::kMaxQueuedReplies) {
                queued_.insert(queued_.end(), replies_.begin(), replies_.end());
            }
        }
        if (got < buffer.size()) {
            break;
        }
    }
    return {};
}

// The bytes are copied into the queue only after a first Serve that may suspend, so the caller
// must keep them alive while awaiting.
Task<PortError> LoopNetworkPort::Write(std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) {
        co_return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    if (bytes.empty()) {
        co_return PortError{};
    }
    // Already past when Serve gets it as a deadline, so the first call looks at the socket once
    // and does not linger.
    const Clock::time_point began = Clock::now();
    bool expired = false;
    // A dropped connection shows first as the end of what the server sends. A piece once
    // begun goes out whole: no stop here.
    if (PortError error = co_await Serve(began, false, Until::Deadline, expired)) {
        co_return error;
    }
    const telnet::Bytes wire =
        telnet_ ? telnet::EscapeData(bytes) : telnet::Bytes(bytes.begin(), bytes.end());
    queued_.insert(queued_.end(), wire.begin(), wire.end());
    // Counts the caller's bytes, not the escaped ones, since Telnet escapes do not travel on the
    // serial line. With a line time of 2 s and a timeout of 5 s, sending may take 7 s from began;
    // if the socket takes all in 0.2 s, the last Serve waits the other 1.8 s.
    const auto lineTime = LineTime(bytes.size(), LineFormat{baudRate_});
    if (PortError error =
            co_await Serve(began + lineTime + answerTimeout_, false, Until::QueueEmpty, expired)) {
        co_return error;
    }
    if (expired) {
        co_return Fail(PortErrorKind::WriteFailed, Timeout());
    }
    // The far end's line is still sending what the socket took at once.
    if (PortError error = co_await Serve(began + lineTime, false, Until::Deadline, expired)) {
        co_return error;
    }
    // Computed from began, not read from the clock, so a late wake-up of the loop does not shift
    // the pauses timed from it.
    lineEnd_ = began + lineTime;
    holdUntil_ = lineEnd_ + NetworkSerialPort::kCloseHold;
    co_return PortError{};
}

Task<Nothing> LoopNetworkPort::Close() {
    if (!socket_.IsOpen()) {
        Drop();
        co_return Nothing{};
    }
    // Keeps the connection until holdUntil_, dropping what comes; a connection that ends or
    // a stop ends the wait.
    if (holdUntil_) {
        const Deadline until = *holdUntil_;
        holdUntil_.reset();
        thread_local std::array<std::uint8_t, 4096> unread;
        // Input is read and thrown away because closing a TCP socket with unread data can reset
        // the connection and lose bytes still on their way. Reaching until ends the loop too, as a
        // wait that is not ok.
        while (Clock::now() < until) {
            const EventLoop::WaitResult waited = co_await loop_.Ready(socket_, false, until, true);
            if (!waited.result.ok()) {
                break;
            }
            std::size_t got = 0;
            if (waited.ready.readable && (!socket_.Receive(unread, got).ok() || got == 0)) {
                break;
            }
        }
    }
    // The last bytes reach the other side before the end of the connection does.
    const Deadline grace = Clock::now() + kCloseGrace;
    // This nap ignores a stop: a stoppable one would return at once after a stop and turn the loop
    // into a busy spin. The grace time bounds it instead.
    while (socket_.Unsent() > 0 && Clock::now() < grace) {
        co_await loop_.Sleep(Clock::now() + kUnsentTick, false);
    }
    Drop();
    co_return Nothing{};
}

}  // namespace screensetup
