// The size a PNG, GIF or JPEG file claims, read from its first bytes without decoding it,
// and the limits a picture is judged by before it is decoded: the same on every platform,
// whatever decoder comes after (some decode the whole picture as soon as they are given it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/picture_fault.h"

namespace screensetup {

struct PictureHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Bits a decoded pixel takes: 64 for a PNG of 16-bit colour channels (with or without
    // alpha), else 32.
    int decodedBits = 32;
};

// The header of a PNG (its IHDR), a GIF (its logical screen) or a JPEG (its first frame
// header, SOF0-SOF15); nothing for any other kind or a header cut short.
std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes);

// The most one decoded picture may take: the largest picture decoded, four bytes a pixel.
inline constexpr std::int64_t kMaxDecodedBytes = (std::int64_t{1} << 25) * 4;

// Why a width x height picture of decodedBits a pixel is not decoded: more than
// kMaxDecodedPixels pixels, more than kMaxDecodedBytes at more than 32 bits a pixel, or,
// when it will not be fitted (mayFit false), larger than the screen's 128 bytes. Empty
// when it may be decoded.
PictureFault DecodeLimitFault(std::int64_t width, std::int64_t height, int decodedBits,
                              bool mayFit);

}  // namespace screensetup
