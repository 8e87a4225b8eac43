/*
 * Assembles a frame in one byte vector in a fixed order: a header whose length is still zero, the
 * payload, then the real length and a checksum over everything before it. BuildCommandFrame runs
 * these steps for a payload already at hand; other callers append their own bytes between
 * BeginCommandFrame and FinishCommandFrame. Nothing is shared between calls except the frame
 * passed along.
 */
#include "link/command_frame.h"

namespace screensetup {

void WriteFramePreamble(std::uint8_t* buffer) {
    buffer[0] = 0xFF;
    buffer[1] = 0xFF;
    buffer[2] = 0xFF;
}

std::uint32_t FrameChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return sum;
}

CommandFrame BuildCommandFrame(std::uint8_t code, std::span<const std::uint8_t> payload) {
    CommandFrame frame = BeginCommandFrame(code, payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    FinishCommandFrame(frame);
    return frame;
}

CommandFrame BeginCommandFrame(std::uint8_t code, std::size_t payloadCapacity) {
    // Appended piece by piece: GCC 12 at -O3 cannot see that a copy into a vector sized
    // beforehand fits, and warns of an overflow that cannot happen.
    CommandFrame frame(kFrameHeaderSize);
    WriteFramePreamble(frame.data());
    frame[3] = code;
    // The overhead includes the checksum byte, so FinishCommandFrame appends it without
    // reallocating while the payload stays within payloadCapacity.
    frame.reserve(kFrameOverhead + payloadCapacity);
    return frame;
}

// Call this once, after the whole payload: a second call would count the old checksum as payload.
// The length is stored before summing because the checksum covers it: FF FF FF 8B 00 08 01 sums to
// 0x391, so 0x91 is appended.
void FinishCommandFrame(CommandFrame& frame) {
    const std::size_t length = frame.size() + 1;  // the checksum to come
    frame[4] = static_cast<std::uint8_t>(length >> 8);
    frame[5] = static_cast<std::uint8_t>(length);
    frame.push_back(static_cast<std::uint8_t>(FrameChecksum(frame.data(), length - 1)));
}

std::string CommandName(std::uint8_t code) {
    switch (code) {
        case CMD_TEXT_MESSAGE:
            return "CMD_TEXT_MESSAGE";
        case CMD_PICTURE_MESSAGE:
            return "CMD_PICTURE_MESSAGE";
        case CMD_DISPLAY_MODE:
            return "CMD_DISPLAY_MODE";
        case CMD_LINK_SETTINGS:
            return "CMD_LINK_SETTINGS";
        case CMD_SET_CLOCK:
            return "CMD_SET_CLOCK";
        case CMD_LOGO:
            return "CMD_LOGO";
        case CMD_NO_SIGNAL:
            return "CMD_NO_SIGNAL";
        case CMD_LANGUAGE:
            return "CMD_LANGUAGE";
        default:
            return {};
    }
}

}  // namespace screensetup
