/*
 * Builds a 190-byte one-bit BMP in memory from the picture's dots, then passes it to the atomic
 * writer. The buffer starts zeroed, so header fields that are not set, compression among them,
 * stay 0, and so does every pixel bit until a dark dot sets it.
 */
#include "picture/mono_bitmap.h"

#include <string_view>

#include "files/atomic_file.h"
#include "picture/picture_dots.h"

namespace screensetup {
namespace {

constexpr std::uint32_t kHeaderSize = 54;
constexpr std::uint32_t kPaletteSize = 8;        // black, white
// BMP rows are padded to a multiple of 4 bytes; 64 / 8 = 8 already is one, so no padding is
// written.
constexpr std::uint32_t kRowSize = 8;            // 64 pixels at one bit
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// Stores the low byte first whatever the host's byte order: 190 becomes BE 00 00 00. The caller
// must leave four bytes from at, as nothing checks the range.
void PutLe32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeMonoBitmap(const MonoPicture& picture) {
    const std::uint32_t pixels = kRowSize * kPictureRows;
    std::vector<std::uint8_t> file(kHeaderSize + kPaletteSize + pixels, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    PutLe32(file, 10, kHeaderSize + kPaletteSize);
    PutLe32(file, 14, 40);
    PutLe32(file, 18, kPictureColumns);
    // A positive height declares bottom-up rows, so it must agree with the row order used below.
    PutLe32(file, 22, kPictureRows);
    file[26] = 1;  // planes
    file[28] = 1;  // bits per pixel
    PutLe32(file, 34, pixels);
    PutLe32(file, 38, kPixelsPerMetre);
    PutLe32(file, 42, kPixelsPerMetre);
    PutLe32(file, 46, 2);
    // Entry 0 black, entry 1 white (blue, green, red, unused).
    file[kHeaderSize + 4] = 0xFF;
    file[kHeaderSize + 5] = 0xFF;
    file[kHeaderSize + 6] = 0xFF;
    for (int row = 0; row < kPictureRows; ++row) {
        // The bottom row of the screen is stored first.
        const std::size_t at = kHeaderSize + kPaletteSize +
                               static_cast<std::size_t>(kPictureRows - 1 - row) * kRowSize;
        for (int column = 0; column < kPictureColumns; ++column) {
            if (!IsDotLit(picture, column, row)) {
                // The leftmost pixel is the high bit: column 10 sets 0x20 in byte 1 of its row.
                file[at + column / 8] |= static_cast<std::uint8_t>(0x80u >> (column % 8));
            }
        }
    }
    return file;
}

bool SaveMonoBitmap(const std::filesystem::path& file, const MonoPicture& picture,
                    std::string* why) {
    // The view below borrows this buffer, so it needs a name that outlives the call.
    const std::vector<std::uint8_t> bytes = EncodeMonoBitmap(picture);
    return WriteFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
}

}  // namespace screensetup
