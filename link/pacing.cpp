#include "link/pacing.h"

#include <algorithm>

namespace screensetup {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kPieceSize = 128;
constexpr milliseconds kTextPause{200};
constexpr milliseconds kPicturePause{500};
constexpr milliseconds kLanguagePause{500};

// Consecutive 128-byte pieces and then the rest, each followed by pause.
PiecePlan InPieces(std::size_t size, milliseconds pause) {
    PiecePlan plan;
    for (std::size_t offset = 0; offset < size; offset += kPieceSize) {
        plan.push_back({offset, std::min(kPieceSize, size - offset), pause});
    }
    return plan;
}

// The first 128 bytes and then all the rest, each followed by pause.
PiecePlan InTwoPieces(std::size_t size, milliseconds pause) {
    PiecePlan plan{{0, std::min(kPieceSize, size), pause}};
    if (size > kPieceSize) {
        plan.push_back({kPieceSize, size - kPieceSize, pause});
    }
    return plan;
}

// The pieces and pauses of frame, before line times.
PiecePlan PlanPieces(const CommandFrame& frame) {
    const std::size_t size = frame.size();
    if (size == 0) {
        return {};
    }
    if (size <= 3) {  // too short to carry a command code
        return {{0, size, milliseconds{0}}};
    }
    switch (frame[3]) {
        case CMD_TEXT_MESSAGE:
            return InPieces(size, kTextPause);
        // A picture frame is 136 bytes, so 128 + 8; the 7-byte message frame without a
        // picture goes out whole.
        case CMD_PICTURE_MESSAGE:
        case CMD_LOGO:
        case CMD_NO_SIGNAL:
            return InTwoPieces(size, kPicturePause);
        case CMD_LANGUAGE:
            return {{0, size, kLanguagePause}};
        default:
            return {{0, size, milliseconds{0}}};
    }
}

}  // namespace

int HalfBitsPerCharacter(const LineFormat& format) {
    const int parityBits = format.parity == Parity::None ? 0 : 1;
    int stopHalfBits = 2;
    if (format.stopBits == StopBits::OneAndHalf) {
        stopHalfBits = 3;
    } else if (format.stopBits == StopBits::Two) {
        stopHalfBits = 4;
    }
    return 2 * (1 + format.dataBits + parityBits) + stopHalfBits;
}

std::chrono::microseconds LineTime(std::size_t bytes, const LineFormat& format) {
    if (format.baudRate == 0) {
        return std::chrono::microseconds{0};
    }
    // Half bits over twice the rate, in 64 bits: no frame comes near overflowing them.
    const auto halfBits = static_cast<std::uint64_t>(bytes) *
                          static_cast<std::uint64_t>(HalfBitsPerCharacter(format));
    const std::uint64_t halfBitsPerSecond = 2 * static_cast<std::uint64_t>(format.baudRate);
    const std::uint64_t micros = (halfBits * 1'000'000 + halfBitsPerSecond - 1) / halfBitsPerSecond;
    return std::chrono::microseconds{static_cast<std::int64_t>(micros)};
}

PiecePlan PlanWrites(const CommandFrame& frame, const LineFormat& format) {
    PiecePlan plan = PlanPieces(frame);
    for (WritePiece& piece : plan) {
        piece.lineTime = LineTime(piece.length, format);
    }
    return plan;
}

}  // namespace screensetup
