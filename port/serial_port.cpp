/*
 * Supplies the waits, device paths and error texts that port code builds on. MapPortName turns
 * COMn into the platform's own path and leaves other names alone. MakePortError words a failure
 * around the name it is given, and for a missing device asks MeantNetworkName whether a network
 * port was meant. Pause has a plain stoppable wait, which SleepPause replaces with one that a stop
 * request cuts short.
 */
#include "port/serial_port.h"

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "port/port_name.h"

namespace screensetup {
namespace {

// The n of "COMn" (any letter case, n from 1, no leading zero), or 0 for any other name.
unsigned long ComPortNumber(const std::string& name) {
    constexpr std::size_t kPrefix = 3;
    constexpr std::size_t kMaxDigits = 6;  // far beyond any real port, well inside the type
    // Bare "COM" is refused here too, so name[kPrefix] below is a real character.
    if (name.size() <= kPrefix || name.size() > kPrefix + kMaxDigits) {
        return 0;
    }
    for (std::size_t i = 0; i < kPrefix; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return 0;
        }
    }
    // Besides "COM01" this refuses "COM0", which keeps 0 free to mean no match.
    if (name[kPrefix] == '0') {
        return 0;
    }
    unsigned long number = 0;
    for (std::size_t i = kPrefix; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return 0;
        }
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return number;
}

}  // namespace

// The basic version sleeps the whole duration and notices a stop only afterwards. False means a
// stop was requested, even if the full time has passed.
bool Pause::SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
    Sleep(duration);
    return !stop.stop_requested();
}

void Pause::SleepUntil(Clock::time_point when) {
    std::this_thread::sleep_until(when);
}

void SleepPause::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

bool SleepPause::SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
    // No stop can come through such a token, so a plain sleep is enough.
    if (!stop.stop_possible()) {
        Sleep(duration);
        return true;
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate is never true, so a spurious wakeup does not end the wait; the stop token or
    // the elapsed time does. Nobody else can notify, as the condition variable is local.
    woken.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

std::string MapPortName(const std::string& name) {
    const unsigned long number = ComPortNumber(name);
    if (number == 0) {
        return name;
    }
#if defined(_WIN32)
    // The device namespace reaches every port; a bare "COM10" and above would not open.
    return "\\\\.\\COM" + std::to_string(number);
#else
    // COM ports count from 1 and ttyS devices from 0: COM1 is /dev/ttyS0. The zero case has
    // returned above, so the subtraction cannot wrap.
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
}

PortError MakePortError(PortErrorKind kind, const std::string& name, const std::string& detail) {
    // A detail replaces the generic text rather than adding to it.
    const auto withDetail = [&](const char* generic) {
        return name + ": " + (detail.empty() ? std::string(generic) : detail);
    };
    switch (kind) {
        case PortErrorKind::None:
            return {};
        case PortErrorKind::BadName:
            return {kind, BadPortNameMessage(name, detail)};
        case PortErrorKind::NotFound:
            if (const std::string meant = MeantNetworkName(name); !meant.empty()) {
                return {kind,
                        withDetail("no such device") + "; a network port is written " + meant};
            }
            return {kind, withDetail("no such device")};
        case PortErrorKind::Busy:
            // The one kind that sets the third member; detail is not used here.
            return {kind, name + " is busy", true};
        case PortErrorKind::PermissionDenied:
            return {kind, name + ": permission denied: " +
                              (detail.empty() ? "add your user to the group that owns the device"
                                              : detail)};
        case PortErrorKind::Unsupported:
            return {kind, withDetail("the device refuses the line settings")};
        case PortErrorKind::WriteFailed:
            return {kind, withDetail("write failed")};
        case PortErrorKind::DeviceLost:
            return {kind, withDetail("the device was disconnected")};
        case PortErrorKind::Other:
            break;
    }
    return {PortErrorKind::Other, withDetail("cannot be used")};
}

}  // namespace screensetup
