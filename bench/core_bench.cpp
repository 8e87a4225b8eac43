// Speed of the core: the text frame of a 4,095-character message over ten font files
// (against looking every character up with its own file opens, and against a message of
// one character from each file), and the BMP import.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "picture/bitmap_reader.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"
#include "text/font_file_writer.h"
#include "text/glyph_font.h"
#include "text/text_frame.h"

namespace screensetup {
namespace {

constexpr int kFontFiles = 10;
constexpr char16_t kFirstCode = 0x4E00;
constexpr int kCodesPerFile = 500;
constexpr std::size_t kMessageLength = 4095;  // the longest message of 7-column glyphs

// Ten font files of 7-column glyphs, each holding its own range of codes.
const testing::TempDir& FontFolder() {
    static const testing::TempDir dir;
    static const bool written = [] {
        for (int file = 0; file < kFontFiles; ++file) {
            std::vector<GlyphColumns> glyphs(kCodesPerFile);
            for (int i = 0; i < kCodesPerFile; ++i) {
                glyphs[i].columnBytes.assign(14, static_cast<std::uint8_t>(i));
            }
            const auto bytes =
                BuildFontFile(static_cast<char16_t>(kFirstCode + file * kCodesPerFile), glyphs, 34);
            dir.Write(FontFileNameTable[file], bytes);
        }
        return true;
    }();
    (void)written;
    return dir;
}

// A message that visits every file, mostly different characters.
std::u16string LongMessage() {
    std::u16string text;
    for (std::size_t i = 0; i < kMessageLength; ++i) {
        text += static_cast<char16_t>(kFirstCode + (i * 7) % (kFontFiles * kCodesPerFile));
    }
    return text;
}

void BM_TextFrame4095Chars(benchmark::State& state) {
    const auto& folder = FontFolder();
    const std::u16string text = LongMessage();
    for (auto _ : state) {
        auto built = BuildTextMessageFrame(text, folder.path());
        benchmark::DoNotOptimize(built.outcome.frame.data());
    }
}
BENCHMARK(BM_TextFrame4095Chars)->Unit(benchmark::kMillisecond);

// One character from each file: what a frame costs before its characters, the ten
// files read once each.
void BM_TextFrameTenFilesOneCharEach(benchmark::State& state) {
    const auto& folder = FontFolder();
    std::u16string text;
    for (int file = 0; file < kFontFiles; ++file) {
        text += static_cast<char16_t>(kFirstCode + file * kCodesPerFile);
    }
    for (auto _ : state) {
        auto built = BuildTextMessageFrame(text, folder.path());
        benchmark::DoNotOptimize(built.outcome.frame.data());
    }
}
BENCHMARK(BM_TextFrameTenFilesOneCharEach)->Unit(benchmark::kMillisecond);

// The same cells gathered with one FindGlyph per character, each opening the files anew.
void BM_TextFrame4095CharsOpeningPerLookup(benchmark::State& state) {
    const auto& folder = FontFolder();
    const std::u16string text = LongMessage();
    for (auto _ : state) {
        std::vector<std::uint8_t> cells;
        cells.reserve(text.size() * 16);
        GlyphRecord record;
        for (const char16_t code : text) {
            const int width = FindGlyph(code, record, folder.path());
            const int columns = width == 0 ? 7 : width;
            cells.insert(cells.end(), record.begin() + 2, record.begin() + 2 + 2 * columns);
            cells.push_back(0);
            cells.push_back(0);
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_TextFrame4095CharsOpeningPerLookup)->Unit(benchmark::kMillisecond);

void BM_BmpImport64x16(benchmark::State& state) {
    testing::TempDir dir;
    const auto file =
        dir.Write("picture.bmp", testing::MakeBmp24(64, 16, [](int x, int y) {
                      return testing::Grey(static_cast<std::uint8_t>((x * 4 + y * 16) & 0xFF));
                  }));
    std::array<std::uint8_t, kPictureImageSize> out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadBitmapPicture(file, out.data(), 100, 3));
    }
}
BENCHMARK(BM_BmpImport64x16)->Unit(benchmark::kMicrosecond);

void BM_BmpRefuseHugeHeader(benchmark::State& state) {
    testing::TempDir dir;
    const auto file = dir.Write("huge.bmp", testing::MakeBmpHeader(20000, 20000, 24));
    std::array<std::uint8_t, kPictureImageSize> out{};
    for (auto _ : state) {
        if (ReadBitmapPicture(file, out.data(), 100, 3) != PICTURE_TOO_LARGE) {
            state.SkipWithError("not refused as too large");
        }
    }
}
BENCHMARK(BM_BmpRefuseHugeHeader)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace screensetup

BENCHMARK_MAIN();
