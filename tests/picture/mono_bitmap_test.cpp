/*
 * Checks that a one-bit picture encoded as a BMP comes back through the bitmap reader and
 * PackPicture with the same dots at several contrasts and finenesses. Saving to disk must write
 * exactly the encoded bytes, or fail with a text that names the file.
 */
#include "picture/mono_bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "picture/bitmap_reader.h"
#include "picture/picture_packing.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

MonoPicture PictureOf(int seed) {
    MonoPicture picture;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] =
            static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed) * 11) ^ (i >> 2));
    }
    return picture;
}

TEST(MonoBitmapTest, SavedPictureImportsAgainToTheSameDots) {
    MonoPicture oneDot;
    oneDot.fill(0xFF);
    // The mean is 255 / 1024, taken as 0, so black dots stay dark only because a pixel must be
    // above its threshold, not equal to it.
    oneDot[0] = 0xFE;  // only the top-left dot lit
    for (const MonoPicture& picture : {PictureOf(1), PictureOf(2), oneDot}) {
        const auto file = EncodeMonoBitmap(picture);
        // Headers, two palette entries of 4 bytes, then 16 rows of 8 bytes.
        ASSERT_EQ(file.size(), 54u + 8u + 128u);
        for (const int contrast : {1, 100, 250}) {
            for (const int fineness : {1, 3, 5}) {
                SCOPED_TRACE(std::to_string(contrast) + "/" + std::to_string(fineness));
                std::array<std::uint8_t, kPictureImageSize> image{};
                const auto outcome = ReadBitmapPictureFromBytes(file, image, contrast, fineness);
                ASSERT_EQ(outcome.result, PICTURE_READ_OK);
                EXPECT_EQ(PackPicture(image), picture);
            }
        }
    }
}

TEST(MonoBitmapTest, SavedFileHoldsTheEncodingAndAFailureSaysWhy) {
    const testing::TempDir folder;
    const MonoPicture picture = PictureOf(3);
    std::string why;
    ASSERT_TRUE(SaveMonoBitmap(folder / "dots.bmp", picture, &why)) << why;
    EXPECT_EQ(testing::ReadAll(folder / "dots.bmp"), EncodeMonoBitmap(picture));
    // The folder does not exist, and saving must not create it.
    EXPECT_FALSE(SaveMonoBitmap(folder / "missing" / "dots.bmp", picture, &why));
    EXPECT_NE(why.find("dots.bmp"), std::string::npos) << why;
}

}  // namespace
}  // namespace screensetup
