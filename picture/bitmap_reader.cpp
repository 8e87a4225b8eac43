#include "picture/bitmap_reader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <vector>

#include "link/regular_file.h"

namespace screensetup {
namespace {

constexpr std::size_t kHeaderSize = 54;  // file header and information header

// Header fields, little-endian, at these offsets.
constexpr std::size_t kWidthOffset = 18;
constexpr std::size_t kHeightOffset = 22;
constexpr std::size_t kBitsOffset = 28;
constexpr std::size_t kCompressionOffset = 30;

// Every size the reader derives must stay within a 32-bit int, as the format's own
// fields do; a header that needs more is not a picture this tool can take.
constexpr std::int64_t kSizeLimit = std::numeric_limits<std::int32_t>::max();

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Bytes of a row of bitCount bits, padded to a multiple of 4.
std::int64_t PaddedRowSize(std::int64_t bitCount) {
    return (bitCount + 31) / 32 * 4;
}

// What the 54-byte header says, and where the rest of the file lies.
struct BitmapLayout {
    PictureReadResult verdict = PICTURE_READ_FAILED;  // OK means the body may be read
    int width = 0;
    int height = 0;
    int bits = 0;
    std::size_t paletteSize = 0;    // bytes of colour table after the header
    std::size_t sourceRowSize = 0;  // bytes per stored pixel row
    std::size_t outputRowSize = 0;  // bytes per one-bit output row
    std::size_t bodySize = 0;       // colour table and pixel rows
};

bool SupportedDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Decides from the header alone, so a file that is refused (or too large) is never read
// further. header holds at least kHeaderSize bytes.
BitmapLayout ReadLayout(std::span<const std::uint8_t> header) {
    BitmapLayout layout;
    if (header[0] != 0x42 || header[1] != 0x4D) {
        return layout;
    }
    const auto width = static_cast<std::int32_t>(Le32(header, kWidthOffset));
    const auto height = static_cast<std::int32_t>(Le32(header, kHeightOffset));
    const int bits = Le16(header, kBitsOffset);
    // A negative height is a top-down file; its rows would come out upside down.
    if (width <= 0 || height <= 0 || !SupportedDepth(bits) ||
        Le32(header, kCompressionOffset) != 0) {
        return layout;
    }
    const std::int64_t rowBits = std::int64_t{width} * bits;
    if (rowBits > kSizeLimit) {
        return layout;
    }
    const std::int64_t sourceRowSize = PaddedRowSize(rowBits);
    const std::int64_t outputRowSize = PaddedRowSize(width);
    if (sourceRowSize * height > kSizeLimit || std::int64_t{width} * height > kSizeLimit ||
        outputRowSize * height > kSizeLimit) {
        return layout;
    }
    if (outputRowSize * height > static_cast<std::int64_t>(kPictureImageSize)) {
        layout.verdict = PICTURE_TOO_LARGE;
        return layout;
    }
    // From here width <= 1024 and height <= 128, so every size below is small.
    layout.verdict = PICTURE_READ_OK;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.paletteSize = bits < 24 ? (std::size_t{1} << bits) * 4 : 0;
    layout.sourceRowSize = static_cast<std::size_t>(sourceRowSize);
    layout.outputRowSize = static_cast<std::size_t>(outputRowSize);
    layout.bodySize = layout.paletteSize + layout.sourceRowSize * static_cast<std::size_t>(height);
    return layout;
}

// Index into the colour table of pixel x in a paletted row; the leftmost pixel of each
// byte sits in its high bits.
unsigned PaletteIndex(const std::uint8_t* row, int bits, int x) {
    switch (bits) {
        case 1:
            return (row[x / 8] >> (7 - x % 8)) & 0x01u;
        case 4:
            return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0Fu;
        default:
            return row[x];
    }
}

// One grey level per pixel, rows in file order without padding.
std::vector<std::uint8_t> GreyImage(const BitmapLayout& layout, const std::uint8_t* palette,
                                    const std::uint8_t* rows) {
    const auto width = static_cast<std::size_t>(layout.width);
    std::vector<std::uint8_t> grey(width * static_cast<std::size_t>(layout.height));
    for (int y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * layout.sourceRowSize;
        std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < layout.width; ++x) {
            const std::uint8_t* bgr = nullptr;
            if (layout.bits == 24) {
                bgr = row + 3 * x;
            } else if (layout.bits == 32) {
                bgr = row + 4 * x;  // the fourth byte is unused
            } else {
                // The table always has 2^bits entries, so every index has one.
                bgr = palette + 4 * PaletteIndex(row, layout.bits, x);
            }
            out[x] = GreyLevel(bgr[0], bgr[1], bgr[2]);
        }
    }
    return grey;
}

// Sets the bit of every pixel brighter than its threshold. Where the window around the
// pixel (reach pixels back, reach - 1 forward on each axis) spans more than contrast
// grey levels, the threshold is the window's mid-range, elsewhere the picture's mean.
void Binarise(const std::vector<std::uint8_t>& grey, int width, int height,
              std::size_t outputRowSize, int contrast, int fineness, std::uint8_t* out) {
    std::uint64_t sum = 0;
    for (const std::uint8_t level : grey) {
        sum += level;
    }
    const int mean = static_cast<int>(sum / grey.size());
    // A reach beyond the picture clamps to it, and one below 0 leaves the window as empty
    // as a reach of 0 does, so clamping changes no result and keeps x + reach in range.
    const int reach = std::clamp(fineness, 0, std::max(width, height));

    std::fill(out, out + outputRowSize * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const int top = std::max(0, y - reach);
        const int bottom = std::min(height, y + reach);
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - reach);
            const int right = std::min(width, x + reach);
            int hi = 0;
            int lo = 255;
            for (int wy = top; wy < bottom; ++wy) {
                for (int wx = left; wx < right; ++wx) {
                    const int level = grey[static_cast<std::size_t>(wy) * width + wx];
                    hi = std::max(hi, level);
                    lo = std::min(lo, level);
                }
            }
            const int threshold = hi - lo > contrast ? (hi + lo) / 2 : mean;
            if (grey[static_cast<std::size_t>(y) * width + x] > threshold) {
                out[static_cast<std::size_t>(y) * outputRowSize + x / 8] |=
                    static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
}

// body: the bytes after the header, at least layout.bodySize of them.
BitmapReadOutcome Convert(const BitmapLayout& layout, std::span<const std::uint8_t> body,
                          std::span<std::uint8_t, kPictureImageSize> out, int contrast,
                          int fineness) {
    const std::uint8_t* palette = body.data();
    const std::uint8_t* rows = body.data() + layout.paletteSize;
    const std::vector<std::uint8_t> grey = GreyImage(layout, palette, rows);

    std::array<std::uint8_t, kPictureImageSize> image{};
    Binarise(grey, layout.width, layout.height, layout.outputRowSize, contrast, fineness,
             image.data());
    const std::size_t written = layout.outputRowSize * static_cast<std::size_t>(layout.height);
    std::copy_n(image.begin(), written, out.begin());
    return {PICTURE_READ_OK, written};
}

}  // namespace

std::uint8_t GreyLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    // The weights add up to 256, so the result stays within 0-255.
    return static_cast<std::uint8_t>((29 * blue + 150 * green + 77 * red + 128) >> 8);
}

BitmapReadOutcome ReadBitmapPictureFromBytes(std::span<const std::uint8_t> file,
                                             std::span<std::uint8_t, kPictureImageSize> out,
                                             int contrast, int fineness) {
    if (file.size() < kHeaderSize) {
        return {};
    }
    const BitmapLayout layout = ReadLayout(file.first(kHeaderSize));
    if (layout.verdict != PICTURE_READ_OK) {
        return {layout.verdict, 0};
    }
    // Pixel data is taken right after the header and colour table whatever the header's
    // data offset says. Bytes beyond the last row are ignored.
    const auto body = file.subspan(kHeaderSize);
    if (body.size() < layout.bodySize) {
        return {};
    }
    return Convert(layout, body, out, contrast, fineness);
}

int ReadBitmapPicture(const std::filesystem::path& file, std::uint8_t* out, int contrast,
                      int fineness, std::size_t* bytesWritten) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (out == nullptr) {
        return PICTURE_READ_FAILED;
    }
    std::ifstream in;
    OpenRegularFile(file, in);
    if (!in) {
        return PICTURE_READ_FAILED;
    }
    // The header decides how much more to read, so a file claiming a huge picture is
    // refused without reading (or allocating for) its rows.
    std::vector<std::uint8_t> bytes(kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), kHeaderSize)) {
        return PICTURE_READ_FAILED;
    }
    const BitmapLayout layout = ReadLayout(bytes);
    if (layout.verdict != PICTURE_READ_OK) {
        return layout.verdict;
    }
    bytes.resize(kHeaderSize + layout.bodySize);
    if (!in.read(reinterpret_cast<char*>(bytes.data() + kHeaderSize),
                 static_cast<std::streamsize>(layout.bodySize))) {
        return PICTURE_READ_FAILED;
    }
    const BitmapReadOutcome outcome = Convert(
        layout, std::span(bytes).subspan(kHeaderSize),
        std::span<std::uint8_t, kPictureImageSize>(out, kPictureImageSize), contrast, fineness);
    if (bytesWritten != nullptr) {
        *bytesWritten = outcome.bytesWritten;
    }
    return outcome.result;
}

}  // namespace screensetup
