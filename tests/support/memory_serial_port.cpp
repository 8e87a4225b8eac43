/*
 * Plays a serial device in memory and logs what is done to it. A port checks its own open flag,
 * then hands the call and its name to the device, which decides under its mutex whether the call
 * fails, appends an event and returns the error. Failures set up by a test stay in force until set
 * again. The device's clock moves only in Drain, RecordPause and RecordWaitUntil, so timing
 * follows from the calls and not from the machine's speed.
 */
#include "tests/support/memory_serial_port.h"

#include <algorithm>
#include <utility>

namespace screensetup {
namespace {

PortEvent EventOf(PortEvent::Kind kind, bool failed = false) {
    PortEvent event;
    event.kind = kind;
    event.failed = failed;
    return event;
}

}  // namespace

void MemoryDevice::FailOpen(PortErrorKind kind) {
    std::lock_guard lock(mutex_);
    openError_ = kind;
}

void MemoryDevice::FailConfigure() {
    std::lock_guard lock(mutex_);
    configureFails_ = true;
}

void MemoryDevice::FailWritesAfter(std::size_t count, PortErrorKind kind) {
    std::lock_guard lock(mutex_);
    // The count starts at this call: bytes written earlier do not use it up, and a new call
    // replaces what was left.
    writeBudget_ = count;
    writeError_ = kind;
}

void MemoryDevice::FailDrain(PortErrorKind kind) {
    std::lock_guard lock(mutex_);
    drainError_ = kind;
}

void MemoryDevice::SetDrainTime(std::chrono::microseconds duration) {
    std::lock_guard lock(mutex_);
    drainTime_ = duration;
}

Pause::Clock::time_point MemoryDevice::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

// Returns a copy taken under the lock, so the caller can walk it while other threads go on
// logging.
std::vector<PortEvent> MemoryDevice::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::uint8_t> MemoryDevice::Received() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> received;
    // Needs no check of the kind, since only Write events carry bytes. The part of a failed write
    // that got through is included.
    for (const PortEvent& event : events_) {
        received.insert(received.end(), event.bytes.begin(), event.bytes.end());
    }
    return received;
}

bool MemoryDevice::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

PortError MemoryDevice::Open(const std::string& name) {
    std::lock_guard lock(mutex_);
    PortError error;
    // A failure set by the test wins over Busy, even while another port holds the device.
    if (openError_ != PortErrorKind::None) {
        error = MakePortError(openError_, name);
    } else if (held_) {
        error = MakePortError(PortErrorKind::Busy, name);
    }
    // A refused open must not clear the flag, because the port that holds the device still has it.
    held_ = held_ || !error;
    PortEvent event = EventOf(PortEvent::Kind::Open, bool(error));
    event.name = name;
    events_.push_back(std::move(event));
    return error;
}

PortError MemoryDevice::Configure(const std::string& name, const LineSettings& settings) {
    std::lock_guard lock(mutex_);
    PortEvent event = EventOf(PortEvent::Kind::Configure, configureFails_);
    // The settings are logged even when they are refused, so a test can see what was asked for.
    event.settings = settings;
    events_.push_back(std::move(event));
    return configureFails_ ? MakePortError(PortErrorKind::Unsupported, name) : PortError{};
}

PortError MemoryDevice::Write(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    std::size_t taken = bytes.size();
    // With 10 bytes left, a write of 6 passes and leaves 4; a second write of 6 delivers 4 and
    // fails. A write that fits exactly succeeds, and so does an empty one at 0.
    if (writeBudget_) {
        taken = std::min(taken, *writeBudget_);
        *writeBudget_ -= taken;
    }
    const bool failed = taken < bytes.size();
    PortEvent event = EventOf(PortEvent::Kind::Write, failed);
    event.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    events_.push_back(std::move(event));
    return failed ? MakePortError(writeError_, name) : PortError{};
}

PortError MemoryDevice::Drain(const std::string& name) {
    std::lock_guard lock(mutex_);
    // The time passes even when the drain then fails.
    now_ += drainTime_;
    const bool failed = drainError_ != PortErrorKind::None;
    events_.push_back(EventOf(PortEvent::Kind::Drain, failed));
    return failed ? MakePortError(drainError_, name) : PortError{};
}

// Does not check who holds the device; MemorySerialPort calls it only while its own open flag is
// set.
void MemoryDevice::Close() {
    std::lock_guard lock(mutex_);
    held_ = false;
    events_.push_back(EventOf(PortEvent::Kind::Close));
}

void MemoryDevice::RecordPause(std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex_);
    PortEvent event = EventOf(PortEvent::Kind::Pause);
    event.pause = duration;
    events_.push_back(std::move(event));
    now_ += duration;
}

void MemoryDevice::RecordWaitUntil(Pause::Clock::time_point when) {
    std::lock_guard lock(mutex_);
    // Time never runs backwards here, and a moment already reached, even exactly now, leaves no
    // event.
    if (when <= now_) {
        return;  // the line time ran out during the drain: nothing to wait for
    }
    PortEvent event = EventOf(PortEvent::Kind::LineWait);
    // Logs the remaining time, not the target: at 3000 µs with a target of 5000 µs the wait is
    // 2000 µs. It must be worked out before the clock is moved.
    event.wait = std::chrono::duration_cast<std::chrono::microseconds>(when - now_);
    events_.push_back(std::move(event));
    now_ = when;
}

PortError MemorySerialPort::Open(const std::string& name) {
    // Opening an open port is refused here, without an event in the log, and the port keeps its
    // name and stays open.
    if (open_) {
        return MakePortError(PortErrorKind::Busy, name);
    }
    PortError error = device_.Open(name);
    open_ = !error;
    // Kept even after a failed open, so that later "not open" errors can name the port.
    name_ = name;
    return error;
}

PortError MemorySerialPort::Configure(const LineSettings& settings) {
    // A call on a closed port never reaches the device, so it leaves no event.
    if (!open_) {
        return MakePortError(PortErrorKind::Other, name_, "not open");
    }
    return device_.Configure(name_, settings);
}

PortError MemorySerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (!open_) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    return device_.Write(name_, bytes);
}

PortError MemorySerialPort::Drain() {
    if (!open_) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    return device_.Drain(name_);
}

void MemorySerialPort::Close() {
    // Makes repeated closing harmless: the destructor also calls this, and the log still gets one
    // Close per successful open.
    if (open_) {
        open_ = false;
        device_.Close();
    }
}

}  // namespace screensetup
