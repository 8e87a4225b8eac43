/*
 * Works out, from timed reads of a byte stream, when each piece of a decoded event arrived and
 * whether the gaps between pieces were long enough. Record queues the reads; Take finds the reads
 * that hold an event's bytes, compares the gaps with the planned ones and drops the reads it has
 * used up. The two meet only through running stream offsets, so reads must be recorded in stream
 * order and before the event that contains their bytes is taken.
 */
#include "tools/virtual-screen/piece_timing.h"

#include <algorithm>
#include <fstream>

#include "link/command_frame.h"
#include "link/number_text.h"
#include "link/pacing.h"

namespace screensetup::virtual_screen {

using std::chrono::milliseconds;

milliseconds LineMilliseconds(std::size_t count, const LineFormat& format) {
    // Whole milliseconds, as the reports give them.
    return std::chrono::duration_cast<milliseconds>(screensetup::LineTime(count, format));
}

milliseconds QuietLimit(const LineFormat& format) {
    constexpr std::size_t kLongestPiece = 128;
    constexpr milliseconds kLongestPause{500};
    constexpr milliseconds kMargin{1000};
    constexpr milliseconds kAtLeast{1500};
    // If 128 bytes take 2,133 ms on the line, the limit is 2,133 + 500 + 1,000 = 3,633 ms.
    return std::max(kAtLeast, LineMilliseconds(kLongestPiece, format) + kLongestPause + kMargin);
}

std::string GroupedNumber(long long value) {
    const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    // Appended, not "-" + text: GCC 12 at -O3 takes that for an overlapping copy.
    std::string text = value < 0 ? "-" : "";
    // FormatCount gets the magnitude alone, so the sign stays outside the grouping: -2633 becomes
    // "-2,633".
    text += FormatCount(magnitude);
    return text;
}

// The kernel keeps a running total for the calling thread, so a wait is the difference between two
// calls made on the same thread.
std::optional<std::chrono::nanoseconds> TimeKeptWaiting() {
    // Linux: the time on the processor, then the time waiting in its run queue, in ns.
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0;
    long long waiting = 0;
    // Both numbers must parse; an absent or short file fails the stream and gives nullopt rather
    // than a zero wait.
    if (stat >> running >> waiting) {
        return std::chrono::nanoseconds{waiting};
    }
    return std::nullopt;
}

void PieceTimer::Record(Arrival arrival) {
    // A read without bytes covers no stream offset, so it is left out of the queue.
    if (arrival.count > 0) {
        arrivals_.push_back(std::move(arrival));
    }
}

const Arrival* PieceTimer::ArrivalOf(std::size_t streamOffset) const {
    std::size_t start = firstOffset_;
    for (const Arrival& arrival : arrivals_) {
        // With reads of 100 and 28 bytes from offset 0, offset 99 belongs to the first and 100 to
        // the second.
        if (streamOffset < start + arrival.count) {
            return &arrival;
        }
        start += arrival.count;
    }
    // An offset past the recorded bytes gets the latest read. The pointer refers into the queue
    // and must not be used once Take has popped that entry.
    return arrivals_.empty() ? nullptr : &arrivals_.back();
}

EventTiming PieceTimer::Take(const DecodedEvent& event) {
    const std::size_t begin = taken_;
    const std::size_t size = event.bytes.size();
    taken_ += size;

    EventTiming timing;
    const Arrival* first = ArrivalOf(begin);
    if (first != nullptr) {
        timing.line = first->line;
    }
    const LineFormat format = timing.line.value_or(LineFormat{baudRate_});

    // The screen's pieces of a command frame are those its sender plans; anything else
    // (a reading, bytes that make no frame) is one piece.
    PiecePlan plan;
    if (event.command() != nullptr) {
        plan = PlanWrites(CommandFrame(event.bytes.begin(), event.bytes.end()), format);
    }
    if (plan.empty()) {
        // One piece over the whole event keeps the loop below from running zero times, so pieces
        // is never empty.
        plan = {{0, size, milliseconds{0}, {}}};
    }

    const Arrival* previous = nullptr;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const WritePiece& piece = plan[i];
        const Arrival* arrival = ArrivalOf(begin + piece.offset);
        PieceArrival pieceArrival{piece.offset, piece.length, {}, milliseconds{0}};
        if (arrival != nullptr) {
            pieceArrival.localTime = arrival->localTime;
            if (previous != nullptr) {
                pieceArrival.afterPrevious =
                    std::chrono::duration_cast<milliseconds>(arrival->at - previous->at);
            }
        }
        // The first gap that is too short sets the text, and later ones do not replace it.
        if (i > 0 && timing.pacing.empty()) {
            const WritePiece& before = plan[i - 1];
            const milliseconds needed = LineMilliseconds(before.length, format) + before.pauseAfter;
            const milliseconds heldBack =
                previous != nullptr ? previous->heldBack : milliseconds{0};
            // Pieces that came in one read have a gap of 0. If 2,633 ms are needed, a gap of 2,600
            // with 10 held back gives 2,630 with the slack and is too fast; 13 held back just
            // passes.
            if (pieceArrival.afterPrevious + heldBack + kPacingSlack < needed) {
                timing.pacing = "too fast: " + GroupedNumber(pieceArrival.afterPrevious.count()) +
                                " ms after " +
                                GroupedNumber(static_cast<long long>(before.length)) +
                                " bytes, needs " + GroupedNumber(needed.count()) + " ms";
            }
        }
        timing.pieces.push_back(std::move(pieceArrival));
        previous = arrival;
    }
    if (timing.pacing.empty()) {
        timing.pacing = "ok";
    }

    // Arrivals wholly before the next event are no longer needed.
    while (!arrivals_.empty() && firstOffset_ + arrivals_.front().count <= taken_) {
        firstOffset_ += arrivals_.front().count;
        arrivals_.pop_front();
    }
    return timing;
}

}  // namespace screensetup::virtual_screen
