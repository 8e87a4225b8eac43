#include "picture/picture_dots.h"

namespace screensetup {

bool IsDotLit(const MonoPicture& picture, int column, int row) {
    const std::uint8_t byte = picture[2 * column + (row >= 8 ? 1 : 0)];
    return (byte & (1u << (row % 8))) == 0;
}

std::string DrawPictureDots(const MonoPicture& picture, char lit, char dark) {
    std::string text;
    text.reserve(kPictureRows * (kPictureColumns + 1));
    for (int row = 0; row < kPictureRows; ++row) {
        for (int column = 0; column < kPictureColumns; ++column) {
            text += IsDotLit(picture, column, row) ? lit : dark;
        }
        text += '\n';
    }
    return text;
}

}  // namespace screensetup
