/*
 * Turns hex text into bytes, adds up the pauses and line times of a plan, and adapts a raw output
 * pointer to the span that the bitmap reader takes. The functions share no state, and an empty
 * text or plan gives an empty vector or a zero sum.
 */
#include "tests/support/test_helpers.h"

#include <span>

#include "link/hex.h"

namespace screensetup {

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            ++i;
            continue;
        }
        // A digit without a partner rejects the whole text: "4B 5" gives nothing, not the single
        // byte 0x4B.
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "4B" gives 4 * 16 + 11 = 75, or 0x4B.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

std::chrono::milliseconds TotalPause(const PiecePlan& plan) {
    std::chrono::milliseconds total{0};
    for (const WritePiece& piece : plan) {
        total += piece.pauseAfter;
    }
    return total;
}

std::chrono::microseconds TotalLineTime(const PiecePlan& plan) {
    std::chrono::microseconds total{0};
    for (const WritePiece& piece : plan) {
        total += piece.lineTime;
    }
    return total;
}

PictureReadResult ReadBitmapPicture(const std::filesystem::path& file, std::uint8_t* out,
                                    int contrast, int fineness, std::size_t* bytesWritten) {
    // Cleared before the null check, so a caller that passes a null out still reads a count of 0.
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (out == nullptr) {
        return PICTURE_READ_FAILED;
    }
    // The span takes its length on trust from the constant, so out must really have
    // kPictureImageSize bytes.
    const BitmapReadOutcome outcome = ReadBitmapPictureFile(
        file, std::span<std::uint8_t, kPictureImageSize>(out, kPictureImageSize), contrast,
        fineness);
    if (bytesWritten != nullptr) {
        *bytesWritten = outcome.bytesWritten;
    }
    return outcome.result;
}

}  // namespace screensetup
