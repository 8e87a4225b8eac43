/*
 * Turns the bytes of a BMP file into rows of blue, green and red bytes, in two steps.
 * ReadBmpLayout works from the header alone: it finds where the palette and rows lie and how many
 * bytes the file must hold, or leaves a fault in the layout. DecodeBmp then takes that layout with
 * the bytes of the same file, checks the length once and hands over to one of three decoders,
 * which all write through a RowWriter. The decoders index palette, masks and fixed-size rows
 * without further checks, so they depend on that length check; the RLE decoder also checks its
 * stream as it goes.
 */
#include "picture/bmp_decode.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <string>

namespace screensetup {
namespace {

// Header fields, little-endian, at these offsets of the file.
constexpr std::size_t kDataOffsetField = 10;
constexpr std::size_t kInfoSizeField = 14;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kBitsField = 28;
constexpr std::size_t kCompressionField = 30;
constexpr std::size_t kColoursUsedField = 46;
// Bit-field masks: red, green, blue, then alpha. Inside a V2 or later information header
// these are its own fields; after a 40-byte one they follow it. Either way at byte 54.
constexpr std::size_t kMaskField = 54;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kClassicInfoSize = 40;

// Widens each byte before shifting, so a top byte of 0x80 or more does not land in the sign bit of
// an int. The caller must make sure that at + 3 lies inside bytes.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Information headers this reader knows: classic, V2, V3, OS/2 2.0, V4, V5.
bool KnownInfoSize(std::size_t size) {
    // A size not listed here is no refusal by itself: ReadBmpLayout still reads such a file when
    // it is uncompressed and not 16-bit.
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Why a depth and compression pair is not read, or empty when it is.
std::string UnsupportedKind(int bits, std::uint32_t compression) {
    const std::string depth = std::to_string(bits) + "-bit";
    switch (compression) {
        case BMP_RGB:
            if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) {
                return {};
            }
            return depth + " BMP";
        // Each RLE kind is tied to one depth, so DecodeRle can tell the two apart by the
        // compression code alone.
        case BMP_RLE8:
            return bits == 8 ? std::string() : "RLE8 BMP at " + depth;
        case BMP_RLE4:
            return bits == 4 ? std::string() : "RLE4 BMP at " + depth;
        case BMP_BITFIELDS:
        case BMP_ALPHABITFIELDS:
            return bits == 16 || bits == 32 ? std::string() : "BMP with bit fields at " + depth;
        case BMP_JPEG:
            return "BMP with JPEG compression";
        case BMP_PNG:
            return "BMP with PNG compression";
        default:
            return "BMP with compression code " + std::to_string(compression);
    }
}

bool IsRle(std::uint32_t compression) {
    return compression == BMP_RLE8 || compression == BMP_RLE4;
}

bool HasMasks(std::uint32_t compression) {
    return compression == BMP_BITFIELDS || compression == BMP_ALPHABITFIELDS;
}

// One colour channel of a 16- or 32-bit pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;  // 0: the channel is absent and reads as 0

    // An n-bit value scaled to 0-255, rounded to nearest.
    std::uint8_t Level(std::uint32_t pixel) const {
        // Also keeps the division below from dividing by zero, since top would be 0.
        if (bits == 0) {
            return 0;
        }
        // 64 bits because a mask may cover all 32 bits, where neither 1 << 32 nor value * 255
        // would fit in 32. Adding top / 2 does the rounding: 5-bit value 16 gives (16 * 255 + 15)
        // / 31 = 132.
        const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    }
};

// A mask must be one run of bits within the pixel.
std::optional<Channel> MakeChannel(std::uint32_t mask, int pixelBits) {
    Channel channel;
    // No mask is valid and yields an absent channel; this is how a picture without alpha passes.
    // It also keeps zero away from the shift below, which would then be 32.
    if (mask == 0) {
        return channel;
    }
    if (pixelBits == 16 && mask > 0xFFFFu) {
        return std::nullopt;
    }
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    // With its low zeros shifted out, a single run is all ones, so adding 1 shares no bit with it.
    // 0x03E0 becomes 0x1F, and 0x1F & 0x20 is 0; a mask with a gap, such as 0x05, leaves 0x05 &
    // 0x06 = 4 and is refused.
    const std::uint32_t run = mask >> channel.shift;
    if ((run & (run + 1)) != 0) {
        return std::nullopt;
    }
    return channel;
}

// Writes pixels of stored rows into BgrRows, turning a top-down file upright.
class RowWriter {
  public:
    // Keeps references only, so the layout and rows must outlive the writer, and rows must have
    // its full size before the first Put.
    RowWriter(const BmpLayout& layout, BgrRows& rows) : layout_(layout), rows_(rows) {}

    // Does not check its arguments: x must be below the width and storedRow below the height.
    void Put(int x, int storedRow, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
        // BgrRows holds the bottom row first. In a top-down picture 3 rows high, stored row 0 is
        // the top one and goes to row 2.
        const int row = layout_.topDown ? layout_.height - 1 - storedRow : storedRow;
        std::uint8_t* at =
            rows_.bytes.data() + (static_cast<std::size_t>(row) * layout_.width + x) * 3;
        at[0] = blue;
        at[1] = green;
        at[2] = red;
    }

  private:
    const BmpLayout& layout_;
    BgrRows& rows_;
};

// A view of the colour table inside the file, four bytes an entry, of which blue, green and red
// are used. Nothing is copied, so the file's bytes must outlive it. The table must lie wholly
// inside the file, which the needed size checked by DecodeBmp covers.
class Palette {
  public:
    Palette(const BmpLayout& layout, std::span<const std::uint8_t> file)
        : entries_(file.subspan(layout.paletteAt, layout.paletteEntries * 4)) {}

    // An index past the table (possible only when the header shortens the table) is black.
    void Put(RowWriter& writer, int x, int row, unsigned index) const {
        if (index * 4 + 3 >= entries_.size()) {
            writer.Put(x, row, 0, 0, 0);
            return;
        }
        writer.Put(x, row, entries_[index * 4], entries_[index * 4 + 1], entries_[index * 4 + 2]);
    }

  private:
    std::span<const std::uint8_t> entries_;
};

unsigned PaletteIndex(const std::uint8_t* row, int bits, int x) {
    switch (bits) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 9 reads byte 1 shifted right by 6.
            return (row[x / 8] >> (7 - x % 8)) & 0x01u;
        case 4:
            // The high half comes first: byte 0x3A holds index 3, then index 10.
            return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0Fu;
        default:
            return row[x];
    }
}

PictureFault Corrupt(std::string what) {
    return FaultWithDetail(PictureFaultKind::Corrupt, std::move(what));
}

// RLE8 and RLE4: runs of one index (RLE4: two alternating), literal stretches, end of
// line, end of picture and a jump.
PictureFault DecodeRle(const BmpLayout& layout, std::span<const std::uint8_t> file,
                       RowWriter& writer) {
    const Palette palette(layout, file);
    const bool rle8 = layout.compression == BMP_RLE8;
    const std::size_t end = file.size();
    // Picks the half of an RLE4 byte by the pixel's place in its run or stretch, not by its
    // column. A run of 5 with byte 0x3A gives 3, 10, 3, 10, 3, wherever it starts.
    const auto index = [rle8](std::uint8_t byte, int i) -> unsigned {
        return rle8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0Fu);
    };
    // Pixels the stream skips keep colour index 0.
    for (int row = 0; row < layout.height; ++row) {
        for (int column = 0; column < layout.width; ++column) {
            palette.Put(writer, column, row, 0);
        }
    }
    // The needed size includes rowsAt, so at starts no further than end and the unsigned end - at
    // cannot wrap. Each later step forward is checked first to keep it so.
    std::size_t at = layout.rowsAt;
    int x = 0;
    int y = 0;
    // Pixels past the row's end are dropped, as Windows and other readers do: writers pad
    // a row's last run out to a multiple of four pixels (ImageMagick) or more.
    const auto put = [&](unsigned colourIndex) {
        // Only the column is checked here; whoever calls put must first have checked that y is
        // below the height. Since x stops at the width, a jump after an overlong run counts from
        // there.
        if (x < layout.width) {
            palette.Put(writer, x++, y, colourIndex);
        }
    };
    const auto pastLastRow = [] { return Corrupt("RLE data goes on past the last row"); };
    for (;;) {
        if (end - at < 2) {
            // A stream may stop without its end mark once every row is done.
            if (y >= layout.height) {
                break;
            }
            // The stream does not tell its length in advance, so no needed size is given.
            return CutShortFault(end, 0);
        }
        const int count = file[at];
        const std::uint8_t code = file[at + 1];
        at += 2;
        if (count > 0) {
            // Checked only when pixels are due, so an end of line after the last row, followed by
            // the end mark, is accepted.
            if (y >= layout.height) {
                return pastLastRow();
            }
            for (int i = 0; i < count; ++i) {
                put(index(code, i));
            }
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of picture
            break;
        } else if (code == 2) {  // jump right and up
            if (end - at < 2) {
                return CutShortFault(end, 0);
            }
            x += file[at];
            y += file[at + 1];
            at += 2;
            // Landing exactly on the width or height is allowed, as nothing is written yet. At
            // width 10 and x = 8, a jump of 2 passes and one of 3 is refused; pixels that follow
            // are then dropped by put or refused by the row check.
            if (x > layout.width || y > layout.height) {
                return Corrupt("an RLE jump leaves the picture");
            }
        } else {  // code pixels given one by one, padded to a 2-byte boundary
            // RLE4 packs two pixels in a byte, rounded up: 5 pixels take 3 bytes and are padded to
            // 4.
            const std::size_t bytes = rle8 ? code : (code + 1u) / 2;
            const std::size_t padded = bytes + bytes % 2;
            if (end - at < padded) {
                return CutShortFault(end, 0);
            }
            if (y >= layout.height) {
                return pastLastRow();
            }
            for (int i = 0; i < code; ++i) {
                put(index(file[at + (rle8 ? i : i / 2)], i));
            }
            at += padded;
        }
    }
    return {};
}

PictureFault DecodeMasked(const BmpLayout& layout, std::span<const std::uint8_t> file,
                          RowWriter& writer) {
    std::uint32_t masks[4] = {0x7C00u, 0x03E0u, 0x001Fu, 0};  // 5-5-5 when none are given
    if (HasMasks(layout.compression)) {
        // After a 40-byte header, BMP_BITFIELDS brings three masks only, and the bytes after them
        // are not a mask. Headers of 56 bytes or more have room for the fourth.
        const bool alpha = layout.compression == BMP_ALPHABITFIELDS || layout.infoSize >= 56;
        for (std::size_t i = 0; i < (alpha ? 4u : 3u); ++i) {
            masks[i] = Le32(file, kMaskField + 4 * i);
        }
    }
    Channel channels[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto channel = MakeChannel(masks[i], layout.bits);
        if (!channel) {
            return Corrupt("a bit-field mask is not one run of bits");
        }
        channels[i] = *channel;
    }
    const auto pixelAt = [&](int x, int y) {
        const std::size_t at = layout.rowsAt + y * layout.sourceRowSize;
        return layout.bits == 16 ? std::uint32_t{Le16(file, at + 2 * x)} : Le32(file, at + 4 * x);
    };
    // Alpha counts only when some pixel uses it: writers often leave it 0 throughout.
    bool alphaUsed = false;
    // Looks through the pixels before any is written and stops at the first with alpha. Without
    // this, a picture whose alpha is 0 throughout would come out all white.
    if (channels[3].bits > 0) {
        for (int y = 0; y < layout.height && !alphaUsed; ++y) {
            for (int x = 0; x < layout.width && !alphaUsed; ++x) {
                alphaUsed = (pixelAt(x, y) & channels[3].mask) != 0;
            }
        }
    }
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t pixel = pixelAt(x, y);
            std::uint8_t bgr[3] = {channels[2].Level(pixel), channels[1].Level(pixel),
                                   channels[0].Level(pixel)};
            if (alphaUsed) {
                // Transparent parts count as white.
                const unsigned opacity = channels[3].Level(pixel);
                for (std::uint8_t& level : bgr) {
                    // Mixes the level with white by opacity, the 127 rounding to nearest. Level
                    // 100 at opacity 128 gives (12800 + 32385 + 127) / 255 = 177; opacity 255
                    // leaves the level as it is.
                    level = static_cast<std::uint8_t>(
                        (level * opacity + 255 * (255 - opacity) + 127) / 255);
                }
            }
            writer.Put(x, y, bgr[0], bgr[1], bgr[2]);
        }
    }
    return {};
}

void DecodeUncompressed(const BmpLayout& layout, std::span<const std::uint8_t> file,
                        RowWriter& writer) {
    const Palette palette(layout, file);
    for (int y = 0; y < layout.height; ++y) {
        // Steps by the padded row size, not by the width, so the fill bytes at a row's end are
        // passed over.
        const std::uint8_t* row = file.data() + layout.rowsAt + y * layout.sourceRowSize;
        for (int x = 0; x < layout.width; ++x) {
            if (layout.bits == 24) {
                writer.Put(x, y, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            } else if (layout.bits == 32) {
                writer.Put(x, y, row[4 * x], row[4 * x + 1], row[4 * x + 2]);  // 4th unused
            } else {
                palette.Put(writer, x, y, PaletteIndex(row, layout.bits, x));
            }
        }
    }
}

}  // namespace

// Needs only the first kBmpHeaderSize bytes. With a fault set, the other fields may be only partly
// filled, so callers must look at the fault before using them.
BmpLayout ReadBmpLayout(std::span<const std::uint8_t> header) {
    BmpLayout layout;
    if (header.size() < kBmpHeaderSize || header[0] != 0x42 || header[1] != 0x4D) {
        layout.fault.kind = PictureFaultKind::NotPicture;
        return layout;
    }
    layout.infoSize = Le32(header, kInfoSizeField);
    // Must come before the width and height are read, since this short header lays out its fields
    // differently.
    if (layout.infoSize == 12) {
        layout.fault = FaultWithDetail(PictureFaultKind::Unsupported, "OS/2 BMP (12-byte header)");
        return layout;
    }
    const auto width = static_cast<std::int32_t>(Le32(header, kWidthField));
    const auto height = static_cast<std::int32_t>(Le32(header, kHeightField));
    layout.bits = Le16(header, kBitsField);
    layout.compression = Le32(header, kCompressionField);
    // The lowest 32-bit value is refused because it has no positive counterpart, and the height is
    // negated below.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        layout.fault = Corrupt("a picture of " + std::to_string(width) + " × " +
                               std::to_string(height) + " pixels");
        return layout;
    }
    if (std::string kind = UnsupportedKind(layout.bits, layout.compression); !kind.empty()) {
        layout.fault = FaultWithDetail(PictureFaultKind::Unsupported, std::move(kind));
        return layout;
    }
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    if (layout.topDown && IsRle(layout.compression)) {
        layout.fault = FaultWithDetail(PictureFaultKind::Unsupported, "top-down RLE BMP");
        return layout;
    }
    // Both at most 2^31 - 1 and bits at most 32, so 64 bits hold every product here.
    const std::uint64_t rowBits = std::uint64_t(layout.width) * std::uint64_t(layout.bits);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes.
    const std::uint64_t rowSize = (rowBits + 31) / 32 * 4;
    // The length of an RLE stream is not known from the header, so needed then reaches only as far
    // as its start.
    const std::uint64_t pixelBytes = IsRle(layout.compression) ? 0 : rowSize * layout.height;
    const std::size_t entries = layout.bits <= 8 ? std::size_t{1} << layout.bits : 0;

    const bool classic = !KnownInfoSize(layout.infoSize) || layout.infoSize == kClassicInfoSize;
    // In this branch the header's own data offset and colour count are not consulted. The rows
    // start at 54 + 256 * 4 = 1078 for 8 bits, at 62 for 1 bit and at 54 for 24 bits.
    if (classic && layout.compression == BMP_RGB && layout.bits != 16) {
        // The rows follow the colour table, which follows the 54 bytes.
        layout.paletteAt = kBmpHeaderSize;
        layout.paletteEntries = entries;
        layout.rowsAt = kBmpHeaderSize + entries * 4;
    } else {
        if (!KnownInfoSize(layout.infoSize)) {
            layout.fault =
                Corrupt("an information header of " + std::to_string(layout.infoSize) + " bytes");
            return layout;
        }
        std::size_t masks = 0;  // masks after a 40-byte header
        if (layout.infoSize == kClassicInfoSize) {
            masks = layout.compression == BMP_BITFIELDS        ? 12
                    : layout.compression == BMP_ALPHABITFIELDS ? 16
                                                               : 0;
        }
        layout.paletteAt = kFileHeaderSize + layout.infoSize + masks;
        const std::uint32_t used = Le32(header, kColoursUsedField);
        // A count of 0, or one not below the full table, means the full table. An 8-bit picture
        // stating 16 colours gets 16 entries, and higher indices are drawn black.
        layout.paletteEntries = used > 0 && used < entries ? used : entries;
        layout.rowsAt = Le32(header, kDataOffsetField);
        if (layout.rowsAt < layout.paletteAt) {
            layout.fault = Corrupt("the pixels start at byte " + std::to_string(layout.rowsAt) +
                                   ", inside the header");
            return layout;
        }
    }
    layout.sourceRowSize = static_cast<std::size_t>(std::min<std::uint64_t>(rowSize, SIZE_MAX));
    const std::uint64_t rowsEnd = layout.rowsAt + pixelBytes;
    const std::uint64_t paletteEnd = layout.paletteAt + layout.paletteEntries * 4;
    // Room for four masks is asked for even when three are read, so DecodeMasked can read them
    // unchecked.
    const std::uint64_t masksEnd =
        HasMasks(layout.compression) ? std::uint64_t{kMaskField + 16} : 0;
    // The furthest end of anything the decoders read by fixed position. A 24-bit picture of 10 × 4
    // with a 40-byte header needs 54 + 4 * 32 = 182 bytes. The cap matters where size_t is
    // narrower than 64 bits.
    layout.needed = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>({rowsEnd, paletteEnd, masksEnd}), SIZE_MAX));
    return layout;
}

PictureFault DecodeBmp(const BmpLayout& layout, std::span<const std::uint8_t> file, BgrRows& rows) {
    if (layout.fault) {
        return layout.fault;
    }
    // Comes before the rows are allocated, so the header's claimed size cannot ask for more memory
    // than the limit allows. The product is taken in 64 bits, as two int sizes could overflow.
    if (std::int64_t{layout.width} * layout.height > kMaxDecodedPixels) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a picture of " + std::to_string(layout.width) + " × " +
                                   std::to_string(layout.height) + " pixels, more than " +
                                   std::to_string(kMaxDecodedPixels) + " to decode");
    }
    if (file.size() < layout.needed) {
        return CutShortFault(file.size(), layout.needed);
    }
    // Up to here a refusal leaves rows untouched; a fault found later by a decoder leaves it
    // resized and perhaps partly drawn.
    rows.width = layout.width;
    rows.height = layout.height;
    rows.bytes.assign(static_cast<std::size_t>(layout.width) * layout.height * 3, 0);
    RowWriter writer(layout, rows);
    if (IsRle(layout.compression)) {
        return DecodeRle(layout, file, writer);
    }
    // Uncompressed 16-bit pixels go this way too, as they hold packed channels rather than palette
    // indices.
    if (layout.bits == 16 || HasMasks(layout.compression)) {
        return DecodeMasked(layout, file, writer);
    }
    DecodeUncompressed(layout, file, writer);
    return {};
}

}  // namespace screensetup
