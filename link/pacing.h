// How a frame is cut into writes and how long the sender pauses after each, as the
// screen needs it: settings frames in one write, the language frame then 500 ms,
// text messages in 128-byte pieces with 200 ms each, picture frames as 128 + 8 bytes
// with 500 ms each.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "link/command_frame.h"

namespace screensetup {

struct WritePiece {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::chrono::milliseconds pauseAfter{0};

    bool operator==(const WritePiece&) const = default;
};

using PiecePlan = std::vector<WritePiece>;

// The writes for frame, taken from its command code and length. A frame with an
// unknown code goes out in one write without a pause.
PiecePlan PlanWrites(const CommandFrame& frame);

// The sum of the pauses of a plan.
std::chrono::milliseconds TotalPause(const PiecePlan& plan);

}  // namespace screensetup
