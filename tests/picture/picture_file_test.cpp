// Picture files of every format, as the panel and screenctl import them: each gives the
// same dots as the plain 24-bit BMP of the same pixels.
#include "picture/qt/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "picture/bitmap_reader.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

const auto* const kApp =
    ::testing::AddGlobalTestEnvironment(new testing::QtApplication<QCoreApplication>);

using Bytes = std::vector<std::uint8_t>;
using testing::Rgb;

const std::vector<Rgb> kColours = {testing::kBlack, testing::kWhite, {255, 0, 0},
                                   {0, 0, 255},     {255, 0, 255},   {255, 255, 0}};

int ColourIndex(int x, int y) {
    return (x / 3 + y / 2 + (x * y) % 3) % static_cast<int>(kColours.size());
}

// Pixel x of stored row y of a BMP: the image's line height - 1 - y.
QImage ImageOf(int width, int height, const testing::PixelFunction& pixel) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, height - 1 - y);
            image.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    }
    return image;
}

Rgb ColourPixel(int x, int y) {
    return kColours[static_cast<std::size_t>(ColourIndex(x, y))];
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QString Write(const testing::TempDir& dir, const std::string& name, const QByteArray& bytes) {
    return QString::fromStdString(
        dir.Write(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
            .string());
}

QString Write(const testing::TempDir& dir, const std::string& name, const Bytes& bytes) {
    return QString::fromStdString(dir.Write(name, bytes).string());
}

void ExpectSameImport(const PictureImport& got, const PictureImport& want) {
    ASSERT_EQ(want.result, PICTURE_READ_OK);
    EXPECT_EQ(got.result, PICTURE_READ_OK) << DescribePictureFault(got.fault);
    EXPECT_EQ(got.bytesWritten, want.bytesWritten);
    EXPECT_EQ(got.image, want.image);
}

TEST(PictureFileTest, EveryFormatImportsLikeThe24BitBmpOfTheSamePixels) {
    testing::TempDir dir;
    const QImage picture = ImageOf(64, 16, ColourPixel);
    // The same pixels with the white ones transparent, whatever colour they carry.
    QImage transparent = picture;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (ColourIndex(x, 15 - y) == 1) {
                transparent.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    const PictureOptions options{40, 2, false, false};
    const PictureImport want =
        ReadPictureImage(dir.Write("plain.bmp", testing::MakeBmp24(64, 16, ColourPixel)), 40, 2);
    struct Case {
        const char* name;
        QString file;
    };
    const Case cases[] = {
        {"PNG", Write(dir, "p.png", Encoded(picture, "PNG"))},
        {"PNG, transparent as white", Write(dir, "t.png", Encoded(transparent, "PNG"))},
        {"PPM", Write(dir, "p.ppm", Encoded(picture, "PPM"))},
        {"RLE8 BMP", Write(dir, "r.bmp", testing::MakeRleBmp(8, 64, 16, kColours, ColourIndex))},
        {"V5 BMP",
         Write(dir, "v5.bmp", testing::MakeBmp24WithInfoHeader(64, 16, 124, ColourPixel))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameImport(ImportPictureFile(c.file, options), want);
    }
}

TEST(PictureFileTest, FittingAFourTimesCopyGivesTheSmallPicture) {
    testing::TempDir dir;
    const auto twoColour = [](int x, int y) {
        return (x / 5 + y / 3) % 2 == 0 ? testing::kBlack : testing::kWhite;
    };
    const PictureImport want =
        ReadPictureImage(dir.Write("small.bmp", testing::MakeBmp24(64, 16, twoColour)), 100, 3);
    const auto large = [&](int x, int y) { return twoColour(x / 4, y / 4); };
    const PictureOptions fit{100, 3, true, false};
    struct Case {
        const char* name;
        QString file;
    };
    const Case cases[] = {
        {"PNG 256 x 64", Write(dir, "large.png", Encoded(ImageOf(256, 64, large), "PNG"))},
        {"BMP 256 x 64", Write(dir, "large.bmp", testing::MakeBmp24(256, 64, large))},
        {"RLE8 BMP 256 x 64",
         Write(dir, "large-rle.bmp",
               testing::MakeRleBmp(8, 256, 64, {testing::kBlack, testing::kWhite},
                                   [&](int x, int y) { return large(x, y).red == 255 ? 1 : 0; }))},
        {"the 64 x 16 itself", Write(dir, "same.bmp", testing::MakeBmp24(64, 16, twoColour))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameImport(ImportPictureFile(c.file, fit), want);
    }
    // Without fitting the large picture is refused, and the reason offers fitting.
    const PictureImport refused = ImportPictureFile(cases[0].file, {100, 3, false, false});
    EXPECT_EQ(refused.result, PICTURE_TOO_LARGE);
    EXPECT_EQ(DescribePictureFault(refused.fault), "256 × 64 is larger than 64 × 16");
}

TEST(PictureFileTest, AWidePictureIsCentredOnWhite) {
    testing::TempDir dir;
    // 128 x 16 all black: fitted to 64 x 8, rows 4-11 of the screen, white above and below.
    QImage black(128, 16, QImage::Format_RGB32);
    black.fill(Qt::black);
    const PictureImport import =
        ImportPictureFile(Write(dir, "wide.png", Encoded(black, "PNG")), {100, 3, true, false});
    ASSERT_EQ(import.result, PICTURE_READ_OK);
    const MonoPicture packed = PackPicture(import.image);
    // Lit (bit 0) only in screen rows 4-11 of every column.
    for (int column = 0; column < 64; ++column) {
        EXPECT_EQ(packed[2 * column], 0x0F) << column;
        EXPECT_EQ(packed[2 * column + 1], 0xF0) << column;
    }
}

TEST(PictureFileTest, InvertSwapsThePicturesDotsOnly) {
    testing::TempDir dir;
    const QString file = Write(dir, "small.bmp", testing::MakeBmp24(40, 16, ColourPixel));
    const PictureImport plain = ImportPictureFile(file, {60, 2, false, false});
    const PictureImport inverted = ImportPictureFile(file, {60, 2, false, true});
    ASSERT_EQ(inverted.result, PICTURE_READ_OK);
    for (std::size_t i = 0; i < plain.image.size(); ++i) {
        // 40 pixels: bytes 0-4 of each 8-byte row are the picture's, 5-7 padding.
        const std::uint8_t mask = i % 8 < 5 ? 0xFF : 0x00;
        EXPECT_EQ(inverted.image[i], plain.image[i] ^ mask) << i;
    }
}

// png with the size in its header changed to width x height (its data keeps the pixels
// it had), the header's CRC-32 made right so the header itself is sound.
QByteArray ClaimingSize(QByteArray png, quint32 width, quint32 height) {
    const auto put32 = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            png[at + i] = static_cast<char>(value >> (24 - 8 * i));
        }
    };
    put32(16, width);
    put32(20, height);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    put32(29, ~crc);
    return png;
}

TEST(PictureFileTest, RefusalsSayWhy) {
    testing::TempDir dir;
    const QByteArray png = Encoded(ImageOf(64, 16, ColourPixel), "PNG");
    // A PNG whose header claims 50,000 x 50,000 pixels (its data holds only 64 x 16).
    const QByteArray bomb = ClaimingSize(png, 50000, 50000);
    Bytes cutBmp = testing::MakeBmp24(64, 16, ColourPixel);
    cutBmp.resize(3000);
    struct Case {
        const char* name;
        QString file;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", QString::fromStdString((dir / "absent.png").string()),
         "file missing or unreadable (no such file)"},
        {"a folder", QString::fromStdString(dir.path().string()),
         "file missing or unreadable (a folder)"},
        {"text", Write(dir, "notes.png", QByteArray("just some words, not a picture")),
         "not a picture file"},
        {"BMP cut short", Write(dir, "cut.bmp", cutBmp), "cut short at byte 3000 of 3126"},
        {"PNG too large", Write(dir, "big.png", Encoded(ImageOf(128, 32, ColourPixel), "PNG")),
         "128 × 32 is larger than 64 × 16"},
        {"PNG bomb", Write(dir, "bomb.png", bomb),
         "unsupported kind: a picture of 50000 × 50000 pixels, more than 33554432 to decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureImport import = ImportPictureFile(c.file, {100, 3, false, false});
        EXPECT_NE(import.result, PICTURE_READ_OK);
        EXPECT_EQ(DescribePictureFault(import.fault), c.reason);
    }
    // Cut short or damaged PNG data is refused too, whatever Qt calls it.
    const PictureImport damaged =
        ImportPictureFile(Write(dir, "half.png", png.left(png.size() / 2)), {100, 3, false, false});
    EXPECT_EQ(damaged.result, PICTURE_READ_FAILED);
    EXPECT_NE(damaged.fault.kind, PictureFaultKind::None);
    // The bomb is also refused when fitting, which decodes whole pictures.
    EXPECT_EQ(ImportPictureFile(cases[5].file, {100, 3, true, false}).result, PICTURE_READ_FAILED);
}

// Pictures at the pixel limit are judged from their headers: each header here claims
// 8192 x 4096 over data of 64 x 16, so a reason other than the header's means the data
// was decoded (or tried).
TEST(PictureFileTest, PicturesAtTheLimitAreJudgedFromTheirHeaders) {
    testing::TempDir dir;
    QImage deep = ImageOf(64, 16, ColourPixel).convertToFormat(QImage::Format_RGBA64);
    const QByteArray deepPng = Encoded(deep, "PNG");
    ASSERT_EQ(static_cast<quint8>(deepPng[24]), 16) << "a PNG of 16 bits a channel";
    // Sixteen bits a channel within the limits decode, as the same pixels in eight.
    ExpectSameImport(
        ImportPictureFile(Write(dir, "deep.png", deepPng), {100, 3, false, false}),
        ImportPictureFile(Write(dir, "flat.png", Encoded(ImageOf(64, 16, ColourPixel), "PNG")),
                          {100, 3, false, false}));
    const struct {
        const char* name;
        QByteArray png;
        bool fit;
        PictureReadResult result;
        std::string reason;
    } cases[] = {
        {"8 bits, as it is", ClaimingSize(Encoded(ImageOf(64, 16, ColourPixel), "PNG"), 8192, 4096),
         false, PICTURE_TOO_LARGE, "8192 × 4096 is larger than 64 × 16"},
        {"16 bits, as it is", ClaimingSize(deepPng, 8192, 4096), false, PICTURE_TOO_LARGE,
         "8192 × 4096 is larger than 64 × 16"},
        {"16 bits, fitted", ClaimingSize(deepPng, 8192, 4096), true, PICTURE_READ_FAILED,
         "unsupported kind: a picture of 8192 × 4096 pixels at 64 bits a pixel, more than 128 "
         "MB to decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureImport import =
            ImportPictureFile(Write(dir, "limit.png", c.png), {100, 3, c.fit, false});
        EXPECT_EQ(import.result, c.result);
        EXPECT_EQ(DescribePictureFault(import.fault), c.reason);
    }
}

// A file that reports a size of 0 yet never ends (/proc/self/pagemap) is read no further
// than the limit of a picture file.
TEST(PictureFileTest, AFileIsReadNoFurtherThanTheLimitWhateverSizeItReports) {
    testing::TempDir dir;
    std::filesystem::create_symlink("/proc/self/pagemap", dir / "picture.png");
    const QString file = QString::fromStdString((dir / "picture.png").string());
    for (const bool fit : {false, true}) {
        const PictureImport import = ImportPictureFile(file, {100, 3, fit, false});
        EXPECT_EQ(import.result, PICTURE_READ_FAILED);
        EXPECT_EQ(DescribePictureFault(import.fault),
                  "unsupported kind: a file of more than 268435456 bytes");
    }
}

TEST(PictureFileTest, FilterListsEveryReadableKind) {
    const QString filter =
        PictureFileFilter(QStringLiteral("Pictures"), QStringLiteral("All files"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Pictures (*.bmp"))) << filter.toStdString();
    for (const char* kind : {"*.png", "*.gif", "*.jpg", "BMP (*.bmp)", "All files (*)"}) {
        EXPECT_TRUE(filter.contains(QLatin1String(kind))) << kind;
    }
}

}  // namespace
}  // namespace screensetup
