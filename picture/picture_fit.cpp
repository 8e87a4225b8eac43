#include "picture/picture_fit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "picture/bitmap_reader.h"
#include "picture/bmp_decode.h"
#include "picture/picture_dots.h"

namespace screensetup {
namespace {

// The channel offsets of blue, green and red in a decoded pixel.
struct Channels {
    int blue;
    int green;
    int red;
};

Channels ChannelsOf(ChannelOrder order) {
    return order == ChannelOrder::Bgra ? Channels{0, 1, 2} : Channels{2, 1, 0};
}

std::uint8_t OverWhite(int level, int alpha) {
    return static_cast<std::uint8_t>((level * alpha + 255 * (255 - alpha) + 127) / 255);
}

bool HasPixels(const BgrRows& rows) {
    return rows.width > 0 && rows.height > 0 &&
           rows.bytes.size() == static_cast<std::size_t>(rows.width) * rows.height * 3;
}

// Adds the part of source interval [index * targetCount, (index + 1) * targetCount) that
// each target interval [t * sourceCount, (t + 1) * sourceCount) covers: on a common scale
// of sourceCount * targetCount units both intervals have whole-number ends, so every
// overlap is a whole number too.
template <typename Add>
void ForEachOverlap(std::int64_t index, std::int64_t sourceCount, std::int64_t targetCount,
                    Add add) {
    const std::int64_t low = index * targetCount;
    const std::int64_t high = low + targetCount;
    for (std::int64_t target = low / sourceCount; target * sourceCount < high; ++target) {
        const std::int64_t overlap =
            std::min(high, (target + 1) * sourceCount) - std::max(low, target * sourceCount);
        add(static_cast<std::size_t>(target), static_cast<std::uint64_t>(overlap));
    }
}

}  // namespace

BgrRows WhiteRows(int width, int height) {
    BgrRows rows;
    rows.width = std::max(width, 0);
    rows.height = std::max(height, 0);
    rows.bytes.assign(static_cast<std::size_t>(rows.width) * rows.height * 3, 0xFF);
    return rows;
}

void PutLinesOverWhite(BgrRows& rows, int top, const DecodedLines& lines) {
    const Channels at = ChannelsOf(lines.order);
    const std::size_t width = static_cast<std::size_t>(rows.width);
    for (int i = 0; i < lines.count; ++i) {
        const int line = top + i;
        const std::size_t from = static_cast<std::size_t>(i) * lines.stride;
        if (line < 0 || line >= rows.height || from + width * 4 > lines.bytes.size()) {
            continue;
        }
        const std::uint8_t* in = lines.bytes.data() + from;
        // Picture line `line` is stored row height - 1 - line: rows run bottom first.
        std::uint8_t* out =
            rows.bytes.data() + static_cast<std::size_t>(rows.height - 1 - line) * width * 3;
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
            const int alpha = in[3];
            out[0] = OverWhite(in[at.blue], alpha);
            out[1] = OverWhite(in[at.green], alpha);
            out[2] = OverWhite(in[at.red], alpha);
        }
    }
}

FittedSize FittedSizeOf(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {1, 1};
    }
    std::int64_t fittedWidth = std::int64_t{kPictureRows} * width / height;
    std::int64_t fittedHeight = kPictureRows;
    if (fittedWidth > kPictureColumns) {
        fittedWidth = kPictureColumns;
        fittedHeight = std::int64_t{kPictureColumns} * height / width;
    }
    return {static_cast<int>(std::max<std::int64_t>(fittedWidth, 1)),
            static_cast<int>(std::max<std::int64_t>(fittedHeight, 1))};
}

BgrRows FitRows(const BgrRows& rows) {
    if (!HasPixels(rows)) {
        return rows;
    }
    const std::int64_t sourceWidth = rows.width;
    const std::int64_t sourceHeight = rows.height;
    const FittedSize size = FittedSizeOf(rows.width, rows.height);
    const std::size_t width = static_cast<std::size_t>(size.width);
    // Each fitted pixel's weighted sums per channel; its weights add up to the picture's
    // pixel count (the fitted pixel's area on the common scale), at most 255 times that
    // for a sum, far inside 64 bits.
    std::vector<std::uint64_t> sums(width * static_cast<std::size_t>(size.height) * 3, 0);
    std::vector<std::uint64_t> line(width * 3);
    // Rows run bottom first in the picture and in the result alike, and averaging over
    // areas treats both directions the same, so stored rows map onto stored rows.
    for (std::int64_t y = 0; y < sourceHeight; ++y) {
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* pixel =
            rows.bytes.data() + static_cast<std::size_t>(y * sourceWidth) * 3;
        for (std::int64_t x = 0; x < sourceWidth; ++x, pixel += 3) {
            ForEachOverlap(x, sourceWidth, size.width,
                           [&](std::size_t column, std::uint64_t weight) {
                               for (std::size_t c = 0; c < 3; ++c) {
                                   line[column * 3 + c] += pixel[c] * weight;
                               }
                           });
        }
        ForEachOverlap(y, sourceHeight, size.height, [&](std::size_t row, std::uint64_t weight) {
            std::uint64_t* sum = sums.data() + row * width * 3;
            for (std::size_t i = 0; i < width * 3; ++i) {
                sum[i] += line[i] * weight;
            }
        });
    }
    const std::uint64_t area = static_cast<std::uint64_t>(sourceWidth * sourceHeight);
    BgrRows fitted = WhiteRows(kPictureColumns, kPictureRows);
    const std::size_t left = static_cast<std::size_t>((kPictureColumns - size.width) / 2);
    const int top = (kPictureRows - size.height) / 2;
    // The rows below the picture, in stored order (bottom first).
    const std::size_t below = static_cast<std::size_t>(kPictureRows - top - size.height);
    for (std::size_t row = 0; row < static_cast<std::size_t>(size.height); ++row) {
        const std::uint64_t* sum = sums.data() + row * width * 3;
        std::uint8_t* out = fitted.bytes.data() + ((below + row) * kPictureColumns + left) * 3;
        for (std::size_t i = 0; i < width * 3; ++i) {
            out[i] = static_cast<std::uint8_t>((sum[i] + area / 2) / area);
        }
    }
    return fitted;
}

PictureImport ImportDecodedRows(const BgrRows& rows, const PictureOptions& options) {
    BgrRows fitted;
    if (options.fit) {
        fitted = FitRows(rows);
    }
    const BgrRows& used = options.fit ? fitted : rows;
    PictureImport import = ImportRows(used, options.contrast, options.fineness);
    if (import.result == PICTURE_READ_OK && options.invert) {
        InvertImportDots(import, used.width, used.height);
    }
    return import;
}

PictureImport ImportBmpBytes(std::span<const std::uint8_t> file, const PictureOptions& options) {
    if (options.fit) {
        BgrRows rows;
        if (PictureFault fault = DecodeBitmapBytes(file, rows)) {
            PictureImport import;
            import.image.fill(kImageFillByte);
            import.result =
                fault.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE : PICTURE_READ_FAILED;
            import.fault = std::move(fault);
            return import;
        }
        return ImportDecodedRows(rows, options);
    }
    PictureImport import;
    import.image.fill(kImageFillByte);
    BitmapReadOutcome outcome =
        ReadBitmapPictureFromBytes(file, import.image, options.contrast, options.fineness);
    import.result = outcome.result;
    import.bytesWritten = outcome.bytesWritten;
    import.fault = std::move(outcome.fault);
    if (import.result == PICTURE_READ_OK && options.invert) {
        // Read as it is, the picture has the size its header gives.
        const BmpLayout layout = ReadBmpLayout(file.first(kBmpHeaderSize));
        InvertImportDots(import, layout.width, layout.height);
    }
    return import;
}

}  // namespace screensetup
