/*
 * Blocks the three stop signals so that they stay pending instead of ending the process, then
 * collects them one at a time in Wait.
 */
#include "tools/screenctl/cancel_signals.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace screensetup::screenctl {
namespace {

sigset_t CancelSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

CancelRequests::CancelRequests() {
    const sigset_t signals = CancelSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// The signals stay blocked in the constructing thread afterwards.
CancelRequests::~CancelRequests() = default;

bool CancelRequests::Wait(std::chrono::milliseconds timeout) {
    const sigset_t signals = CancelSignals();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    // Nanoseconds must stay below one billion: 1500 ms becomes 1 s and 500,000,000 ns.
    const timespec tick{static_cast<time_t>(seconds.count()),
                        static_cast<long>((timeout - seconds).count() * 1'000'000)};
    // A timeout or an interrupted wait gives -1, hence false.
    return sigtimedwait(&signals, nullptr, &tick) > 0;
}

}  // namespace screensetup::screenctl
