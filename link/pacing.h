// How a frame is cut into writes, how long each piece takes on the line and how long
// the sender pauses after it, as the screen needs it: settings frames in one write, the
// language frame then 500 ms, text messages in 128-byte pieces with 200 ms each, picture
// frames as 128 + 8 bytes with 500 ms each.
//
// A pause counts from the moment its piece has left the line, never sooner than the
// piece's line time after its write began: a write returns once the driver holds the
// bytes, long before they are out at low rates.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/command_frame.h"

namespace screensetup {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// How each character is framed on the line. Every command goes out as 8 data bits, no
// parity, one stop bit; other framings come from devices read as they are (a virtual
// screen's pseudo-terminal).
struct LineFormat {
    std::uint32_t baudRate = 600;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineFormat&) const = default;
};

// Bits one character occupies on the line, in half bits (1.5 stop bits exist): start bit,
// data bits, a parity bit unless there is none, stop bits. 8N1 gives 20.
int HalfBitsPerCharacter(const LineFormat& format);

// The time bytes take on the line: bytes × bits per character ÷ baud, rounded up to the
// next microsecond so a pause that waits for it never starts early. Zero at 0 baud.
std::chrono::microseconds LineTime(std::size_t bytes, const LineFormat& format);

struct WritePiece {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::chrono::milliseconds pauseAfter{0};  // counted from the end of the line time
    std::chrono::microseconds lineTime{0};    // LineTime(length, the plan's format)

    bool operator==(const WritePiece&) const = default;
};

using PiecePlan = std::vector<WritePiece>;

// The writes for frame, taken from its command code and length, with their line times
// at format. A frame with an unknown code goes out in one write without a pause.
PiecePlan PlanWrites(const CommandFrame& frame, const LineFormat& format);

}  // namespace screensetup
