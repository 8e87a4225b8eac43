// What the screen lights for a MonoPicture. A picture bit is 1 for a pixel brighter than
// its threshold and is sent complemented, so the screen lights the dots whose bit is 0:
// the dark parts of the BMP.
#pragma once

#include <string>
#include <vector>

#include "picture/picture_packing.h"

namespace screensetup {

inline constexpr int kPictureColumns = 64;
inline constexpr int kPictureRows = 16;

// column 0-63 from the left, row 0-15 from the top.
bool IsDotLit(const MonoPicture& picture, int column, int row);

// Lights the dot or darkens it.
void SetDotLit(MonoPicture& picture, int column, int row, bool lit);

// A place on the dots, in dots: dot (c, r) covers c <= column < c + 1 and r <= row < r + 1,
// so its centre is (c + 0.5, r + 0.5). A front end divides a pointer position by its dot
// pitch to get one.
struct DotPosition {
    double column = 0;
    double row = 0;
};

struct Dot {
    int column = 0;
    int row = 0;
    friend bool operator==(const Dot&, const Dot&) = default;
};

// Every dot of the 64 x 16 picture that the straight line from one pointer position to
// the next passes through, in order from `from`, each once. Where the line goes exactly
// through the corner of four dots it steps diagonally, so a 45-degree drag through dot
// centres gives a line one dot wide. Dots outside the picture are left out.
std::vector<Dot> DotsAlongLine(DotPosition from, DotPosition to);

// The 64 x 16 dots as 16 lines of text, lit for a lit dot and dark for the others.
std::string DrawPictureDots(const MonoPicture& picture, char lit = '#', char dark = '.');

}  // namespace screensetup
