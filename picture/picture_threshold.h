// The windowed threshold that turns 24-bit rows into the one-bit image of an import.
// Every source (a BMP of any kind, or a picture a front end decoded) arrives here as
// BgrRows, so each gets the same grey levels and the same dots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/picture_fault.h"

namespace screensetup {

enum PictureReadResult : int {
    PICTURE_READ_FAILED = 0,  // not opened, not a picture, cut short, or not a supported kind
    PICTURE_READ_OK = 1,      // read and binarised
    PICTURE_TOO_LARGE = 2,    // the one-bit image would exceed 128 bytes
};

inline constexpr std::size_t kPictureImageSize = 128;

struct BitmapReadOutcome {
    PictureReadResult result = PICTURE_READ_FAILED;
    std::size_t bytesWritten = 0;  // output row size * height on PICTURE_READ_OK
    PictureFault fault;            // why, on any other result
};

// A picture as 24-bit pixels: blue, green, red, 3 bytes per pixel without padding, rows
// in the order an ordinary BMP stores them (the bottom row of the picture first).
struct BgrRows {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width * height * 3
};

// Grey level of a pixel from its blue, green and red bytes, 0-255.
std::uint8_t GreyLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Bytes of one output row: 4 * ceil(width / 32).
std::size_t OutputRowSize(int width);

// Whether a width x height picture's one-bit image fits in 128 bytes.
bool FitsPictureImage(std::int64_t width, std::int64_t height);

// Binarises rows into out (written only on PICTURE_READ_OK): output row r is stored row r,
// pixel x its bit 0x80 >> (x % 8), set where the pixel is brighter than its threshold.
// Where the window around a pixel (fineness pixels back, fineness - 1 forward on each
// axis) spans more than contrast grey levels, the threshold is the window's mid-range,
// elsewhere the picture's mean. A picture whose image exceeds 128 bytes is refused with
// PICTURE_TOO_LARGE.
BitmapReadOutcome BinariseRows(const BgrRows& rows, std::span<std::uint8_t, kPictureImageSize> out,
                               int contrast, int fineness);

}  // namespace screensetup
