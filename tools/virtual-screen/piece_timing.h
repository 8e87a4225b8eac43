// When the pieces of each frame arrived, and whether they came far enough apart for the
// screen: a piece needs its line time and then the pause the sender's plan gives it
// before the next piece may begin. Reads are recorded as they come; each decoded event
// then takes the arrivals of its own bytes, in stream order.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/line_settings.h"

namespace screensetup::virtual_screen {

using ArrivalClock = std::chrono::steady_clock;

// One read from the device.
struct Arrival {
    std::size_t count = 0;
    ArrivalClock::time_point at;
    std::string localTime;           // as LocalTimeText() gave it
    std::optional<LineFormat> line;  // the device's settings at that moment, if it has any
    // How long the reader sat ready to run but kept off the processor since its previous
    // read: the bytes may have come up to that much before they were stamped.
    std::chrono::milliseconds heldBack{0};
};

struct PieceArrival {
    std::size_t offset = 0;  // in the event's bytes
    std::size_t length = 0;
    std::string localTime;
    std::chrono::milliseconds afterPrevious{0};  // since the previous piece's first byte
};

struct EventTiming {
    std::vector<PieceArrival> pieces;
    std::optional<LineFormat> line;  // in force when the first byte came
    std::string pacing;              // "ok" or "too fast: 3 ms after 128 bytes, needs 2,633 ms"
};

// Arrivals a little early still count as on time: reads are stamped when the event loop
// gets to them, which may be late for one piece and prompt for the next. A piece whose
// read was held back by a busy machine is given that time as well: its bytes may have
// been waiting, so only a gap too short even from their earliest moment is too fast.
inline constexpr std::chrono::milliseconds kPacingSlack{20};

// The time this thread has spent ready to run but waiting for a processor, as the system
// counts it; nothing where the system does not.
std::optional<std::chrono::nanoseconds> TimeKeptWaiting();

class PieceTimer {
  public:
    // baudRate times the line where the device has no settings of its own (a socket).
    explicit PieceTimer(std::uint32_t baudRate) : baudRate_(baudRate) {}

    void Record(Arrival arrival);
    // The timing of event, whose bytes are the next ones of the stream.
    EventTiming Take(const DecodedEvent& event);

  private:
    const Arrival* ArrivalOf(std::size_t streamOffset) const;

    std::uint32_t baudRate_;
    std::deque<Arrival> arrivals_;
    std::size_t firstOffset_ = 0;  // stream offset of arrivals_.front()
    std::size_t taken_ = 0;        // stream offset of the next event
};

// How long count characters take on a line of format, in whole milliseconds as the
// reports give them.
std::chrono::milliseconds LineMilliseconds(std::size_t count, const LineFormat& format);

// How long a frame may go without a byte before it counts as cut short: a paced sender
// leaves a 128-byte piece's line time and a 500 ms pause between two pieces, so the limit
// is that and a second more, and never below 1.5 s.
std::chrono::milliseconds QuietLimit(const LineFormat& format);

// "2,633": thousands grouped as the reports print them.
std::string GroupedNumber(long long value);

}  // namespace screensetup::virtual_screen
