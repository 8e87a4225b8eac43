// Reads a BMP file into a one-bit image of at most 128 bytes by a windowed threshold:
// where a (2a x 2a) window around a pixel shows more contrast than asked, the pixel is
// compared with the window's mid-range, elsewhere with the picture's mean grey level.
//
// Output rows keep the file's order (an ordinary BMP stores its bottom row first), each
// padded to 4 bytes; pixel x of row r is bit 0x80 >> (x % 8) of byte r * rowSize + x / 8,
// set where the pixel is brighter than its threshold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace screensetup {

enum PictureReadResult : int {
    PICTURE_READ_FAILED = 0,  // not opened, not a BMP, cut short, or not a supported kind
    PICTURE_READ_OK = 1,      // read and binarised
    PICTURE_TOO_LARGE = 2,    // the one-bit image would exceed 128 bytes
};

inline constexpr std::size_t kPictureImageSize = 128;

struct BitmapReadOutcome {
    PictureReadResult result = PICTURE_READ_FAILED;
    std::size_t bytesWritten = 0;  // output row size * height on PICTURE_READ_OK
};

// Grey level of a pixel from its blue, green and red bytes, 0-255.
std::uint8_t GreyLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Reads file into out (128 bytes, written only on PICTURE_READ_OK). contrast is 1-250
// and fineness 1-5; the caller checks them. Reads 24-bit and 32-bit uncompressed files
// and 1-, 4- and 8-bit files through their colour table; other kinds, compressed files,
// and a width or height of 0 or below fail. The output size is checked from the header
// before any pixel row is read.
int ReadBitmapPicture(const std::filesystem::path& file, std::uint8_t* out, int contrast,
                      int fineness, std::size_t* bytesWritten = nullptr);

// The same on a file's bytes already in memory.
BitmapReadOutcome ReadBitmapPictureFromBytes(std::span<const std::uint8_t> file,
                                             std::span<std::uint8_t, kPictureImageSize> out,
                                             int contrast, int fineness);

}  // namespace screensetup
