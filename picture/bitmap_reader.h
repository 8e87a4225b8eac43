// Reads a BMP file into a one-bit image of at most 128 bytes by a windowed threshold
// (picture_threshold.h): where a (2a x 2a) window around a pixel shows more contrast
// than asked, the pixel is compared with the window's mid-range, elsewhere with the
// picture's mean grey level.
//
// Output rows keep the order of an ordinary bottom-up BMP (a top-down file is read
// upright), each padded to 4 bytes; pixel x of row r is bit 0x80 >> (x % 8) of byte
// r * rowSize + x / 8, set where the pixel is brighter than its threshold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "picture/picture_fault.h"
#include "picture/picture_threshold.h"

namespace screensetup {

// Reads file into out (written only on PICTURE_READ_OK), with the reason for a refusal.
// contrast is 1-250 and fineness 1-5; the caller checks them. Reads every BMP kind of
// bmp_decode.h. The output size is checked from the header before any pixel row is read.
BitmapReadOutcome ReadBitmapPictureFile(const std::filesystem::path& file,
                                        std::span<std::uint8_t, kPictureImageSize> out,
                                        int contrast, int fineness);

// The same on a file's bytes already in memory.
BitmapReadOutcome ReadBitmapPictureFromBytes(std::span<const std::uint8_t> file,
                                             std::span<std::uint8_t, kPictureImageSize> out,
                                             int contrast, int fineness);

// Whether bytes begin as a BMP file does ("BM").
bool LooksLikeBmp(std::span<const std::uint8_t> bytes);

// Decodes a whole BMP file of any size up to kMaxDecodedPixels into rows, for a front
// end that scales it. Empty fault on success.
PictureFault DecodeBitmapBytes(std::span<const std::uint8_t> file, BgrRows& rows);

}  // namespace screensetup
