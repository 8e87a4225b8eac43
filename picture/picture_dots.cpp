#include "picture/picture_dots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace screensetup {

bool IsDotLit(const MonoPicture& picture, int column, int row) {
    const std::uint8_t byte = picture[2 * column + (row >= 8 ? 1 : 0)];
    return (byte & (1u << (row % 8))) == 0;
}

void SetDotLit(MonoPicture& picture, int column, int row, bool lit) {
    std::uint8_t& byte = picture[static_cast<std::size_t>(2 * column + (row >= 8 ? 1 : 0))];
    const auto bit = static_cast<std::uint8_t>(1u << (row % 8));
    // A lit dot is a 0 bit.
    byte = lit ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
}

std::vector<Dot> DotsAlongLine(DotPosition from, DotPosition to) {
    // The dots the line crosses, one boundary at a time: t runs from 0 at `from` to 1 at
    // `to`, and the next boundary crossed is the nearer of the next column boundary and
    // the next row boundary.
    std::vector<Dot> dots;
    const auto keep = [&dots](int column, int row) {
        if (column >= 0 && column < kPictureColumns && row >= 0 && row < kPictureRows) {
            dots.push_back({column, row});
        }
    };
    if (!std::isfinite(from.column) || !std::isfinite(from.row) || !std::isfinite(to.column) ||
        !std::isfinite(to.row)) {
        return dots;
    }
    // Far outside the picture a position counts as just outside it, so the count of
    // steps stays small and every int conversion holds.
    const auto clampColumn = [](double column) { return std::clamp(column, -2.0, 66.0); };
    const auto clampRow = [](double row) { return std::clamp(row, -2.0, 18.0); };
    from = {clampColumn(from.column), clampRow(from.row)};
    to = {clampColumn(to.column), clampRow(to.row)};

    int column = static_cast<int>(std::floor(from.column));
    int row = static_cast<int>(std::floor(from.row));
    const int endColumn = static_cast<int>(std::floor(to.column));
    const int endRow = static_cast<int>(std::floor(to.row));
    const double dx = to.column - from.column;
    const double dy = to.row - from.row;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const int stepColumn = dx < 0 ? -1 : 1;
    const int stepRow = dy < 0 ? -1 : 1;
    const double deltaColumn = dx != 0 ? 1 / std::abs(dx) : kNever;
    const double deltaRow = dy != 0 ? 1 / std::abs(dy) : kNever;
    double nextColumn = dx > 0   ? (column + 1 - from.column) / dx
                        : dx < 0 ? (from.column - column) / -dx
                                 : kNever;
    double nextRow = dy > 0 ? (row + 1 - from.row) / dy : dy < 0 ? (from.row - row) / -dy : kNever;
    // Crossings this close count as one: through the corner.
    constexpr double kSameCrossing = 1e-9;
    keep(column, row);
    while (column != endColumn || row != endRow) {
        // Each pass moves at least one step towards the end, so the loop ends.
        const bool moveColumn =
            column != endColumn && (row == endRow || nextColumn <= nextRow + kSameCrossing);
        const bool moveRow =
            row != endRow && (column == endColumn || nextRow <= nextColumn + kSameCrossing);
        if (moveColumn) {
            column += stepColumn;
            nextColumn += deltaColumn;
        }
        if (moveRow) {
            row += stepRow;
            nextRow += deltaRow;
        }
        keep(column, row);
    }
    return dots;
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
