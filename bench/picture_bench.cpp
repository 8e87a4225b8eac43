// Speed of picture imports: a 64 x 16 BMP of every kind through the core reader, and a
// 4,000 x 3,000 PNG decoded, fitted to 64 x 16 and binarised as the front ends do it.
#include <benchmark/benchmark.h>

#include <QImage>

#include <array>
#include <string>
#include <vector>

#include "picture/bitmap_reader.h"
#include "picture/qt/picture_file.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"

namespace screensetup {
namespace {

using testing::Rgb;

// Index picks from this table by position, so its modulus of 4 must match the number of entries.
// The palette and RLE files take the same table as their palette, which keeps the picture
// identical across kinds.
const std::vector<Rgb> kColours = {testing::kBlack, testing::kWhite, {255, 0, 0}, {0, 0, 255}};

int Index(int x, int y) {
    // For example, x = 10, y = 5 gives (3 + 2 + 50 % 3) % 4 = 7 % 4 = 3, blue. Where y is a
    // multiple of 3 the product term is zero, so equal pixels come in runs of three.
    return (x / 3 + y / 2 + (x * y) % 3) % 4;
}
Rgb Pixel(int x, int y) {
    return kColours[static_cast<std::size_t>(Index(x, y))];
}

// The case numbers are also positions in kKindNames and the arguments given to DenseRange, so a
// new kind must be added in all three places.
std::vector<std::uint8_t> KindFile(int kind) {
    switch (kind) {
        case 0:
            return testing::MakeBmp24(64, 16, Pixel);
        case 1:
            return testing::MakeBmp24WithInfoHeader(64, 16, 124, Pixel);
        case 2:
            return testing::MakePalettedBmp(8, 64, 16, kColours, Index);
        case 3:
            return testing::MakeRleBmp(8, 64, 16, kColours, Index);
        case 4:
            return testing::MakeRleBmp(4, 64, 16, kColours, Index);
        case 5:
            return testing::MakeMaskedBmp(16, 64, 16, {0xF800, 0x07E0, 0x001F}, 40, Pixel);
        default: {
            // The negative height set below reverses the order in which the stored rows are read,
            // so the source is flipped first: row 0 asks for Pixel(x, 15).
            auto file = testing::MakeMaskedBmp(32, 64, 16, {0xFF0000, 0xFF00, 0xFF}, 124,
                                               [](int x, int y) { return Pixel(x, 15 - y); });
            testing::SetBmpHeight(file, -16);  // top-down
            return file;
        }
    }
}

const char* const kKindNames[] = {"24-bit", "V5 24-bit",    "8-bit",          "RLE8",
                                  "RLE4",   "16-bit 5-6-5", "32-bit top-down"};

void BM_BmpImport64x16(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    testing::TempDir dir;
    // Written once before the timed loop, so building the file does not count but reading it does.
    const auto file = dir.Write("picture.bmp", KindFile(kind));
    std::array<std::uint8_t, kPictureImageSize> out{};
    for (auto _ : state) {
        if (ReadBitmapPicture(file, out.data(), 100, 3) != PICTURE_READ_OK) {
            state.SkipWithError("not read");
        }
    }
    state.SetLabel(kKindNames[kind]);
}
// DenseRange includes both ends: seven runs, kinds 0 to 6.
BENCHMARK(BM_BmpImport64x16)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_PngFit4000x3000(benchmark::State& state) {
    testing::TempDir dir;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // The masks keep each channel within 0 to 255: x = 40, y = 10 gives 290 & 0xFF = 34,
            // 34 and 30.
            line[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3) & 0xFF);
        }
    }
    const QString file = QString::fromStdString((dir / "photo.png").string());
    // Encoding stays outside the timed loop.
    photo.save(file, "PNG");
    const PictureOptions fit{100, 3, true, false};
    for (auto _ : state) {
        if (ImportPictureFile(file, fit).result != PICTURE_READ_OK) {
            state.SkipWithError("not imported");
        }
    }
}
// A fixed count replaces the library's own choice of iterations.
BENCHMARK(BM_PngFit4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace screensetup

BENCHMARK_MAIN();
