// What an import does with a decoded picture, the same on every platform: a decoder (the
// BMP reader, or a front end's decoder for any other kind) only hands over pixels; laying
// them over white, fitting them to 64 x 16 and the threshold happen here, in integer
// arithmetic, so the same pixels give the same dots whatever decoded them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/picture_options.h"
#include "picture/picture_slots.h"
#include "picture/picture_threshold.h"

namespace screensetup {

// The byte order of a decoded pixel: four bytes, the alpha straight (not premultiplied).
enum class ChannelOrder { Rgba, Bgra };

// Decoded lines of a picture, top line first, stride bytes from one line to the next.
struct DecodedLines {
    std::span<const std::uint8_t> bytes;
    std::size_t stride = 0;
    int count = 0;
    ChannelOrder order = ChannelOrder::Rgba;
};

// Rows for width x height decoded pixels, white until lines are put in.
BgrRows WhiteRows(int width, int height);

// Puts lines.count decoded lines into rows from picture line top (0 is the picture's top
// line), each channel laid over white by its alpha: (level * alpha + 255 * (255 - alpha)
// + 127) / 255, so a transparent pixel is white. Lines beyond rows are left out.
void PutLinesOverWhite(BgrRows& rows, int top, const DecodedLines& lines);

// The size a width x height picture takes when fitted, keeping its shape: 16 rows high
// and 16 * width / height columns wide (rounded down) when that is at most 64, else 64
// columns wide and 64 * height / width rows high; never below 1 x 1.
struct FittedSize {
    int width = 0;
    int height = 0;
};
FittedSize FittedSizeOf(int width, int height);

// The picture scaled to its fitted size by area averaging, centred on a white 64 x 16
// picture (left (64 - w) / 2, top (16 - h) / 2). Each fitted pixel is the mean of the
// picture's pixels under it, each weighted by the part of it covered, per channel, rounded
// to the nearest level (halves up): exact integer arithmetic, the same result on every
// compiler. Empty rows (no pixels) come back as they are.
BgrRows FitRows(const BgrRows& rows);

// An import of decoded rows with options: fitted when asked, the threshold, inverted when
// asked (the picture's dots only).
PictureImport ImportDecodedRows(const BgrRows& rows, const PictureOptions& options);

// An import of a BMP file's bytes with options: as it is through the BMP reader (its size
// judged from the header before any row is decoded), or decoded whole and fitted.
PictureImport ImportBmpBytes(std::span<const std::uint8_t> file, const PictureOptions& options);

}  // namespace screensetup
