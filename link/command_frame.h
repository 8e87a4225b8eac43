// The command frame every screen command shares:
//   FF FF FF | code | length (high, low) | payload | checksum
// The length counts the whole frame, preamble and checksum included; the checksum is
// the sum of all preceding bytes modulo 256. Nothing is escaped or terminated.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace screensetup {

using CommandFrame = std::vector<std::uint8_t>;

enum CommandCode : std::uint8_t {
    CMD_TEXT_MESSAGE = 0x81,
    CMD_PICTURE_MESSAGE = 0x82,
    CMD_DISPLAY_MODE = 0x86,
    CMD_LINK_SETTINGS = 0x87,
    CMD_SET_CLOCK = 0x88,
    CMD_LOGO = 0x89,
    CMD_NO_SIGNAL = 0x8A,
    CMD_LANGUAGE = 0x8B,
};

inline constexpr std::size_t kFramePreambleSize = 3;
inline constexpr std::size_t kFrameHeaderSize = 6;     // preamble, code, two length bytes
inline constexpr std::size_t kFrameOverhead = 7;       // header and checksum
inline constexpr std::size_t kMaxFrameLength = 65535;  // the 16-bit length field

// Serial rates indexed by a baud selector's item; the panel offers the first seven.
inline constexpr std::array<std::uint32_t, 8> BaudRateTable = {600,  1200,  2400,  4800,
                                                               9600, 14400, 19200, 38400};

// Stores 0xFF in the first three bytes of buffer.
void WriteFramePreamble(std::uint8_t* buffer);

// Unsigned sum of count bytes; the frame stores its low eight bits after them.
std::uint32_t FrameChecksum(const std::uint8_t* bytes, std::size_t count);

// A complete frame around payload. The payload must leave the frame within
// kMaxFrameLength; callers that take outside input check that first.
CommandFrame BuildCommandFrame(std::uint8_t code, std::span<const std::uint8_t> payload);

// The same in two steps, for a payload written straight into the frame: BeginCommandFrame
// gives the header with room for payloadCapacity more bytes, the caller appends the
// payload, and FinishCommandFrame sets the length and appends the checksum.
CommandFrame BeginCommandFrame(std::uint8_t code, std::size_t payloadCapacity = 0);
void FinishCommandFrame(CommandFrame& frame);

// The command's name ("CMD_SET_CLOCK"), or an empty string for an unknown code.
std::string CommandName(std::uint8_t code);

// A built frame, or the reason nothing is to be sent.
struct FrameOutcome {
    CommandFrame frame;   // empty when refused
    std::string refusal;  // one line for the operator; empty when the frame was built

    bool built() const { return refusal.empty(); }
    static FrameOutcome Built(CommandFrame f) { return {std::move(f), {}}; }
    static FrameOutcome Refused(std::string why) { return {{}, std::move(why)}; }
};

}  // namespace screensetup
