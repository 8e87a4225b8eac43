// What the screen lights for a MonoPicture. A picture bit is 1 for a pixel brighter than
// its threshold and is sent complemented, so the screen lights the dots whose bit is 0:
// the dark parts of the BMP.
#pragma once

#include <string>

#include "picture/picture_packing.h"

namespace screensetup {

inline constexpr int kPictureColumns = 64;
inline constexpr int kPictureRows = 16;

// column 0-63 from the left, row 0-15 from the top.
bool IsDotLit(const MonoPicture& picture, int column, int row);

// The 64 x 16 dots as 16 lines of text, lit for a lit dot and dark for the others.
std::string DrawPictureDots(const MonoPicture& picture, char lit = '#', char dark = '.');

}  // namespace screensetup
