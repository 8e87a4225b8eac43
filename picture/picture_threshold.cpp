/*
 * Reduces a 24-bit picture to one bit a pixel by comparing each grey level with a threshold taken
 * from the pixel's surroundings. BinariseRows checks the buffer and the size, computes the grey
 * levels and lets Binarise work on a local image, from which the finished rows are copied to the
 * caller. The size check and the writer both take their row stride from OutputRowSize, so they
 * agree on the room a picture needs.
 */
#include "picture/picture_threshold.h"

#include <algorithm>
#include <array>

namespace screensetup {
namespace {

// Sets the bit of every pixel brighter than its threshold.
void Binarise(const std::vector<std::uint8_t>& grey, int width, int height,
              std::size_t outputRowSize, int contrast, int fineness, std::uint8_t* out) {
    std::uint64_t sum = 0;
    for (const std::uint8_t level : grey) {
        sum += level;
    }
    // Needs at least one pixel, or this divides by zero; BinariseRows refuses empty pictures
    // beforehand.
    const int mean = static_cast<int>(sum / grey.size());
    // A reach beyond the picture clamps to it, and one below 0 leaves the window as empty
    // as a reach of 0 does, so clamping changes no result and keeps x + reach in range.
    const int reach = std::clamp(fineness, 0, std::max(width, height));

    std::fill(out, out + outputRowSize * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The window's end is exclusive: with a reach of 3, y = 10 covers rows 7 to 12, while y =
        // 0 covers only rows 0 to 2.
        const int top = std::max(0, y - reach);
        const int bottom = std::min(height, y + reach);
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - reach);
            const int right = std::min(width, x + reach);
            // These start values are crossed, so an empty window gives hi - lo = -255 and falls
            // back to the mean for any contrast from 1 up.
            int hi = 0;
            int lo = 255;
            for (int wy = top; wy < bottom; ++wy) {
                for (int wx = left; wx < right; ++wx) {
                    const int level = grey[static_cast<std::size_t>(wy) * width + wx];
                    hi = std::max(hi, level);
                    lo = std::min(lo, level);
                }
            }
            // With contrast 100, a window from 40 to 200 gives threshold 120; one from 40 to 140
            // spans exactly 100 and still uses the mean.
            const int threshold = hi - lo > contrast ? (hi + lo) / 2 : mean;
            // Strictly brighter, so a picture of one uniform grey sets no bits.
            if (grey[static_cast<std::size_t>(y) * width + x] > threshold) {
                out[static_cast<std::size_t>(y) * outputRowSize + x / 8] |=
                    static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
}

}  // namespace

// Adding 128 before the shift rounds to the nearest level: pure red gives 19763 >> 8 = 77, and
// white stays 255.
std::uint8_t GreyLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    // The weights add up to 256, so the result stays within 0-255.
    return static_cast<std::uint8_t>((29 * blue + 150 * green + 77 * red + 128) >> 8);
}

// Rows are padded to whole 32-bit words: 64 pixels take 8 bytes, 65 take 12.
std::size_t OutputRowSize(int width) {
    return (static_cast<std::size_t>(width) + 31) / 32 * 4;
}

bool FitsPictureImage(std::int64_t width, std::int64_t height) {
    // Wider than 1024 or higher than 128 never fits, and keeps the product small.
    if (width <= 0 || height <= 0 || width > 1024 || height > 128) {
        return false;
    }
    // The padding counts: 64 x 16 fills exactly 128 bytes, while 65 x 11 needs 132 and is refused.
    return static_cast<std::int64_t>(OutputRowSize(static_cast<int>(width))) * height <=
           static_cast<std::int64_t>(kPictureImageSize);
}

BitmapReadOutcome BinariseRows(const BgrRows& rows, std::span<std::uint8_t, kPictureImageSize> out,
                               int contrast, int fineness) {
    BitmapReadOutcome outcome;
    // The exact length matters because the grey loop reads three bytes for every pixel without
    // checking again.
    if (rows.width <= 0 || rows.height <= 0 ||
        rows.bytes.size() != static_cast<std::size_t>(rows.width) * rows.height * 3) {
        outcome.fault = FaultWithDetail(PictureFaultKind::Corrupt, "no pixels");
        return outcome;
    }
    if (!FitsPictureImage(rows.width, rows.height)) {
        outcome.result = PICTURE_TOO_LARGE;
        outcome.fault = TooLargeFault(rows.width, rows.height);
        return outcome;
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(rows.width) * rows.height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint8_t* bgr = rows.bytes.data() + 3 * i;
        grey[i] = GreyLevel(bgr[0], bgr[1], bgr[2]);
    }
    const std::size_t rowSize = OutputRowSize(rows.width);
    std::array<std::uint8_t, kPictureImageSize> image{};
    Binarise(grey, rows.width, rows.height, rowSize, contrast, fineness, image.data());
    outcome.result = PICTURE_READ_OK;
    outcome.bytesWritten = rowSize * static_cast<std::size_t>(rows.height);
    // Only the picture's own rows are copied, so the rest of out keeps what the caller put there.
    std::copy_n(image.begin(), outcome.bytesWritten, out.begin());
    return outcome;
}

}  // namespace screensetup
