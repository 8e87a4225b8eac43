#include "picture/picture_dots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace screensetup {
namespace {

std::vector<Dot> Row(int row, int first, int last) {
    std::vector<Dot> dots;
    for (int column = first; first <= last ? column <= last : column >= last;
         column += first <= last ? 1 : -1) {
        dots.push_back({column, row});
    }
    return dots;
}

struct LineCase {
    std::string name;
    DotPosition from;
    DotPosition to;
    std::vector<Dot> dots;
};

TEST(DotsAlongLineTest, EveryDotTheLinePassesOnceInOrder) {
    const std::vector<LineCase> cases = {
        {"a click", {5.5, 3.5}, {5.5, 3.5}, {{5, 3}}},
        {"a fast drag along a row", {2.5, 8.5}, {61.5, 8.5}, Row(8, 2, 61)},
        {"and back", {61.5, 8.5}, {2.5, 8.5}, Row(8, 61, 2)},
        {"down a column",
         {0.5, 0.2},
         {0.5, 15.9},
         [] {
             std::vector<Dot> dots;
             for (int row = 0; row < 16; ++row) {
                 dots.push_back({0, row});
             }
             return dots;
         }()},
        // Through the dots' centres at 45 degrees: one dot wide, never the neighbours.
        {"a diagonal through centres",
         {61.5, 8.5},
         {53.5, 0.5},
         {{61, 8}, {60, 7}, {59, 6}, {58, 5}, {57, 4}, {56, 3}, {55, 2}, {54, 1}, {53, 0}}},
        // A shallow line takes the dot of each row it really enters, not every other one.
        {"a shallow line",
         {0.5, 0.5},
         {4.5, 1.5},
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {4, 1}}},
        // From outside the picture and past its edges: only the picture's dots.
        {"in from the left", {-10.0, 2.5}, {1.5, 2.5}, {{0, 2}, {1, 2}}},
        {"out past the corner", {62.5, 14.5}, {70.0, 22.0}, {{62, 14}, {63, 15}}},
        {"wholly outside", {-5.0, -5.0}, {-1.0, 20.0}, {}},
    };
    for (const LineCase& line : cases) {
        SCOPED_TRACE(line.name);
        EXPECT_EQ(DotsAlongLine(line.from, line.to), line.dots);
    }
}

TEST(DotsAlongLineTest, AnyLineIsConnectedAndEndsWhereThePointerIs) {
    // Lines between many pointer positions, also far apart and at odd slopes: each step
    // goes to a neighbour (also diagonally), and the last dot is the one under `to`.
    for (int i = 0; i < 400; ++i) {
        const DotPosition from{(i * 37 % 640) / 10.0, (i * 53 % 160) / 10.0};
        const DotPosition to{(i * 71 % 640) / 10.0, (i * 29 % 160) / 10.0};
        const std::vector<Dot> dots = DotsAlongLine(from, to);
        ASSERT_FALSE(dots.empty());
        EXPECT_EQ(dots.front(), (Dot{static_cast<int>(from.column), static_cast<int>(from.row)}));
        EXPECT_EQ(dots.back(), (Dot{static_cast<int>(to.column), static_cast<int>(to.row)}));
        for (std::size_t at = 1; at < dots.size(); ++at) {
            EXPECT_LE(std::abs(dots[at].column - dots[at - 1].column), 1);
            EXPECT_LE(std::abs(dots[at].row - dots[at - 1].row), 1);
            EXPECT_FALSE(dots[at] == dots[at - 1]);
        }
    }
}

TEST(SetDotLitTest, LightsAndDarkensOneDotAsTheScreenShowsIt) {
    MonoPicture picture;
    picture.fill(0xFF);
    for (const Dot dot : {Dot{0, 0}, Dot{63, 15}, Dot{17, 7}, Dot{17, 8}}) {
        SetDotLit(picture, dot.column, dot.row, true);
        EXPECT_TRUE(IsDotLit(picture, dot.column, dot.row));
    }
    EXPECT_EQ(picture[0], 0xFE);    // column 0, rows 0-7: row 0 lit
    EXPECT_EQ(picture[127], 0x7F);  // column 63, rows 8-15: row 15 lit
    EXPECT_EQ(picture[34], 0x7F);   // column 17, row 7
    EXPECT_EQ(picture[35], 0xFE);   // column 17, row 8
    SetDotLit(picture, 17, 7, false);
    SetDotLit(picture, 17, 7, false);  // already dark: stays so
    EXPECT_EQ(picture[34], 0xFF);
    EXPECT_EQ(DrawPictureDots(picture).substr(0, 3), "#..");
}

}  // namespace
}  // namespace screensetup
