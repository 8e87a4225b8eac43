// The network screens of a fleet served on one event loop: each screen a coroutine that
// walks the profile's parts as ApplyProfileToScreen does, its waits on the loop.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

#include "profile/profile_send.h"

namespace screensetup {

// Serves jobs[i] for each i in which, at most lanes at once, on the calling thread, into
// reports[i]; done(i) as each ends. The first lanes screens start spread over
// options.spreadStarts.
void ServeOnLoop(const std::vector<ScreenJob>& jobs, const std::vector<std::size_t>& which,
                 std::size_t lanes, const FleetOptions& options, std::stop_token stop,
                 std::vector<ScreenReport>& reports, const std::function<void(std::size_t)>& done);

// How long the n-th of count screens waits before it starts, spread evenly over spread.
std::chrono::milliseconds StartDelay(std::size_t n, std::size_t count,
                                     std::chrono::milliseconds spread);

}  // namespace screensetup
