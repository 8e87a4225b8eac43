// Font files made from Unifont and from a TrueType font: glyphs land in 16 rows in the
// screen's column layout, with their widths, and FindGlyph finds them in the files.
#include "text/font_generator.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "text/font_file_set.h"
#include "text/glyph_font.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kUnifont = "/usr/share/unifont/unifont.hex";
const fs::path kTrueType = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A glyph found in the files of folder: its columns, and the rows its ink spans.
struct FoundGlyph {
    int width = 0;
    Bytes columns;
    int topRow = 16;     // highest lit row
    int bottomRow = -1;  // lowest lit row
};

FoundGlyph Find(char16_t code, const fs::path& folder) {
    GlyphRecord record{};
    FoundGlyph glyph;
    glyph.width = FindGlyph(code, record, folder);
    if (glyph.width <= 0 || glyph.width > kMaxGlyphWidth) {
        return glyph;
    }
    glyph.columns.assign(record.begin() + 2, record.begin() + 2 + 2 * glyph.width);
    for (int column = 0; column < glyph.width; ++column) {
        for (int row = 0; row < kGlyphRows; ++row) {
            const std::uint8_t byte = glyph.columns[static_cast<std::size_t>(2 * column + row / 8)];
            if (byte & (1u << (row % 8))) {
                glyph.topRow = std::min(glyph.topRow, row);
                glyph.bottomRow = std::max(glyph.bottomRow, row);
            }
        }
    }
    return glyph;
}

FontGeneration Generate(const fs::path& source, const std::vector<CodeRange>& ranges,
                        const fs::path& out) {
    std::string error;
    const auto glyphs = OpenGlyphSource(source, kDefaultPixelSize, error);
    if (!glyphs) {
        ADD_FAILURE() << error;
        return {};
    }
    return GenerateFontFiles(*glyphs, ranges, out);
}

// Debian has no Windows build of FreeType: the Windows build reads Unifont .hex files only.
#if defined(_WIN32)
constexpr bool kHasFreeType = false;
#else
constexpr bool kHasFreeType = true;
#endif

TEST(FontGenerator, UnifontGlyphsKeepTheirRowsAndAreTrimmedToTheirInk) {
    if (!fs::exists(kUnifont)) {
        GTEST_SKIP() << kUnifont << " is missing (package unifont)";
    }
    testing::TempDir out;
    const FontGeneration made = Generate(kUnifont, DefaultCodeRanges(), out.path());
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(made.files.size(), 3u);
    EXPECT_EQ(made.files[0].file, out / "TrueType01.txt");
    EXPECT_EQ(made.files[2].file, out / "TrueType03.txt");
    EXPECT_EQ(made.files[2].drawn, 0x9FFF - 0x4E00 + 1u);

    // Unifont's "A" (0041:0000000018242442427E424242420000) is ink in cells 1-6 of 8,
    // rows 4-13. Column 0 is rows 7-13: 0x80 in the first byte, bits 0-5 in the second.
    const FoundGlyph a = Find(u'A', out.path());
    EXPECT_EQ(a.width, 6);
    EXPECT_EQ(a.columns,
              (Bytes{0x80, 0x3F, 0x60, 0x02, 0x10, 0x02, 0x10, 0x02, 0x60, 0x02, 0x80, 0x3F}));
    EXPECT_EQ(a.bottomRow, 13);

    const FoundGlyph g = Find(u'g', out.path());
    EXPECT_EQ(g.width, 6);
    EXPECT_EQ(g.bottomRow, 15) << "the descender reaches below the baseline";

    const FoundGlyph zhong = Find(u'\u4E2D', out.path());
    EXPECT_EQ(zhong.width, 11);
    EXPECT_EQ(zhong.topRow, 0);
    EXPECT_EQ(zhong.bottomRow, 15);

    // The space has no ink but keeps half its 8-dot cell.
    const FoundGlyph space = Find(u' ', out.path());
    EXPECT_EQ(space.width, 4);
    EXPECT_EQ(space.columns, Bytes(8, 0));
    // Outside the ranges: held by no file.
    GlyphRecord record{};
    EXPECT_FALSE(FontFileSet(out.path()).Find(u'\u3042', record).held);
}

TEST(FontGenerator, TrueTypeGlyphsFitSixteenRowsWithDescendersBelowTheBaseline) {
    if (!kHasFreeType) {
        GTEST_SKIP() << "this build reads Unifont .hex files only";
    }
    if (!fs::exists(kTrueType)) {
        GTEST_SKIP() << kTrueType << " is missing (package fonts-wqy-microhei)";
    }
    testing::TempDir out;
    const FontGeneration made =
        Generate(kTrueType, {{0x0020, 0x007E}, {0x4E00, 0x4E2D}}, out.path());
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(made.files.size(), 2u);

    const FoundGlyph a = Find(u'A', out.path());
    const FoundGlyph h = Find(u'H', out.path());
    const FoundGlyph g = Find(u'g', out.path());
    const FoundGlyph zhong = Find(u'\u4E2D', out.path());
    for (const auto& [name, glyph] :
         {std::pair{"A", a}, std::pair{"H", h}, std::pair{"g", g}, std::pair{"zhong", zhong}}) {
        EXPECT_GE(glyph.width, 4) << name;
        EXPECT_LE(glyph.width, 16) << name;
        EXPECT_GE(glyph.topRow, 0) << name;
        EXPECT_LE(glyph.bottomRow, 15) << name;
    }
    // Capitals stand on one baseline; "g" goes below it, "A" does not.
    EXPECT_EQ(a.bottomRow, h.bottomRow);
    EXPECT_GT(g.bottomRow, a.bottomRow);
    EXPECT_LT(g.topRow, a.bottomRow);
    // The ideograph is wider and taller than a capital.
    EXPECT_GT(zhong.width, a.width);
    EXPECT_GE(zhong.bottomRow - zhong.topRow, a.bottomRow - a.topRow);
    EXPECT_GE(Find(u' ', out.path()).width, 2);
}

TEST(FontGenerator, HexSourcesNarrowRangesToTheirGlyphsAndReplaceAnEarlierSet) {
    testing::TempDir dir;
    // 0043 is 16 dots wide: the whole top row, then the last dot of the bottom row.
    const std::string wide = "FFFF" + std::string(14 * 4, '0') + "0001";
    const fs::path hex = dir.Write("small.hex",
                                   "0041:00000000000000000000000000008001\n"
                                   "# not a glyph line\n"
                                   "0043:" +
                                       wide +
                                       "\n"
                                       "0044:xyz\n"
                                       "1F600:00000000000000000000000000000000\n");
    const fs::path out = dir / "fonts";
    fs::create_directories(out);
    dir.Write("fonts/TrueType05.txt", std::string_view("an earlier set"));

    const FontGeneration made = Generate(hex, {{0x0040, 0x0050}, {0x0060, 0x0070}}, out);
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(made.files.size(), 1u);
    EXPECT_EQ(made.files[0].range.first, 0x0041);
    EXPECT_EQ(made.files[0].range.last, 0x0043);
    EXPECT_EQ(made.files[0].drawn, 2u);
    EXPECT_EQ(made.files[0].blank, 1u);
    ASSERT_EQ(made.empty.size(), 1u);
    EXPECT_EQ(made.empty[0].first, 0x0060);
    EXPECT_EQ(made.removed, std::vector<fs::path>{out / "TrueType05.txt"});
    EXPECT_FALSE(fs::exists(out / "TrueType05.txt"));

    // 0041: the top-left dot of row 14 and the right end of row 15 of an 8-dot cell: two
    // columns seven apart, trimmed to eight.
    const FoundGlyph a = Find(u'A', out);
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.columns, (Bytes{0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}));
    const FoundGlyph c = Find(u'C', out);
    EXPECT_EQ(c.width, 16);
    EXPECT_EQ(c.columns[0], 0x01);
    EXPECT_EQ(c.columns[30], 0x01);
    EXPECT_EQ(c.columns[31], 0x80);
    // 0042 lies inside the range without a glyph: held, width byte 0, drawn blank.
    GlyphRecord record{};
    EXPECT_EQ(FindGlyph(u'B', record, out), 0);
    // 0040 lies before the first glyph: not held at all.
    EXPECT_EQ(FindGlyph(u'@', record, out), kMissingGlyphWidth);
}

// Other users' links and the file size limit are POSIX matters.
#if !defined(_WIN32)
constexpr uid_t kOtherUser = 54321;  // an account nobody has: the other user

fs::path SmallHex(const testing::TempDir& dir) {
    return dir.Write("small.hex", std::string_view("0041:00000000000000000000000000008001\n"));
}

// In a folder another user may write, their links lead nowhere: neither a font
// file that is a link to the victim's file nor an output folder that is a link to the
// victim's font folder is followed, and nothing there is written or removed.
TEST(FontGenerator, LinksAnotherUserPlantedInASharedFolderAreNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting another user's links needs root";
    }
    testing::TempDir dir;
    const fs::path hex = SmallHex(dir);
    const fs::path victim = dir / "victim";
    fs::create_directories(victim);
    const fs::path precious = dir.Write("victim/TrueType05.txt", std::string_view("precious"));
    for (const mode_t mode : {0777, 01777}) {
        SCOPED_TRACE(mode);
        const fs::path shared = dir / ("shared" + std::to_string(mode));
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
        fs::create_symlink(precious, shared / "TrueType01.txt");
        ASSERT_EQ(::lchown((shared / "TrueType01.txt").c_str(), kOtherUser, kOtherUser), 0);
        fs::create_symlink(victim, shared / "fonts");
        ASSERT_EQ(::lchown((shared / "fonts").c_str(), kOtherUser, kOtherUser), 0);

        FontGeneration made = Generate(hex, {{0x0041, 0x0041}}, shared);
        EXPECT_EQ(made.error, (shared / "TrueType01.txt").string() +
                                  " is a symbolic link in a shared folder, owned by another "
                                  "user: not followed");
        made = Generate(hex, {{0x0041, 0x0041}}, shared / "fonts" / "");
        EXPECT_EQ(made.error, (shared / "fonts").string() +
                                  " is a symbolic link in a shared folder, owned by another "
                                  "user: not followed");
        EXPECT_TRUE(made.removed.empty());
        EXPECT_EQ(testing::ReadAll(precious), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
        EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator{}), 1);
    }
}

// A font file that cannot be written says why (here the file size limit stands in for a
// full disk).
TEST(FontGenerator, AFailedWriteKeepsItsReason) {
    testing::TempDir dir;
    const fs::path hex = SmallHex(dir);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // writes beyond the limit fail with EFBIG instead
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const auto glyphs = OpenGlyphSource(hex, kDefaultPixelSize, error);
        error = glyphs ? GenerateFontFiles(*glyphs, {{0x0041, 0x0041}}, dir / "out").error : error;
        ::write(pipe[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string error(512, '\0');
    error.resize(static_cast<std::size_t>(
        std::max<ssize_t>(0, ::read(pipe[0], error.data(), error.size()))));
    ::close(pipe[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(error, "cannot write " + (dir / "out" / "TrueType01.txt").string() + ": " +
                         std::strerror(EFBIG));
    EXPECT_FALSE(fs::exists(dir / "out" / "TrueType01.txt"));
}
#endif

// A BDF font of two 8 x 16 glyphs whose bitmaps reach two rows below the baseline, as
// Unifont's do: "A" and "g" drawn as in Unifont.
std::string SmallBdf() {
    const auto glyph = [](const char* name, int code, const char* rows) {
        std::string text = std::string("STARTCHAR ") + name + "\nENCODING " + std::to_string(code) +
                           "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n";
        for (int row = 0; row < 16; ++row) {
            text += std::string(rows + 2 * row, 2) + "\n";
        }
        return text + "ENDCHAR\n";
    };
    return "STARTFONT 2.1\n"
           "FONT -test-small-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
           "SIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -2\n"
           "STARTPROPERTIES 4\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
           "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
           "CHARS 2\n" +
           glyph("A", 'A', "0000000018242442427E424242420000") +
           glyph("g", 'g', "0000000000023A44444438203C42423C") + "ENDFONT\n";
}

TEST(FontGenerator, BitmapFontsAreDrawnAtTheirOwnSizeOnTheSameRows) {
    if (!kHasFreeType) {
        GTEST_SKIP() << "this build reads Unifont .hex files only";
    }
    testing::TempDir dir;
    const fs::path bdf = dir.Write("small.bdf", SmallBdf());
    const FontGeneration made = Generate(bdf, {{u'A', u'z'}}, dir / "fonts");
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(made.files.size(), 1u);
    EXPECT_EQ(made.files[0].range.first, u'A');
    EXPECT_EQ(made.files[0].range.last, u'g');
    // The same columns as Unifont's "A" from its .hex line.
    const FoundGlyph a = Find(u'A', dir / "fonts");
    EXPECT_EQ(a.columns,
              (Bytes{0x80, 0x3F, 0x60, 0x02, 0x10, 0x02, 0x10, 0x02, 0x60, 0x02, 0x80, 0x3F}));
    EXPECT_EQ(Find(u'g', dir / "fonts").bottomRow, 15);
}

TEST(FontGenerator, SourcesThatCannotBeReadAreRefusedWithAReason) {
    testing::TempDir dir;
    struct Case {
        fs::path path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {dir / "absent.ttf", "not a file"},
        {dir.Write("text.ttf", std::string_view("not a font")),
         kHasFreeType ? "as a font" : "reads Unifont .hex files only"},
        {dir.Write("empty.hex", std::string_view("no glyphs here\n")), "no glyph lines"},
        {dir.path(), "not a file"},
    };
#if !defined(_WIN32)
    // A file that reports a size of 0 and never ends, nor holds a line break.
    fs::create_symlink("/proc/self/pagemap", dir / "endless.hex");
    cases.push_back(
        {dir / "endless.hex", "endless.hex is larger than 64 MB, more than any .hex font"});
#endif
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(OpenGlyphSource(c.path, kDefaultPixelSize, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(CodeRanges, ParsesHexRangesAndRefusesAnythingElse) {
    std::string error;
    const auto parsed = ParseCodeRanges("0020-007E,00a0-00ff,20AC", error);
    ASSERT_TRUE(parsed.has_value()) << error;
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ((*parsed)[1].first, 0x00A0);
    EXPECT_EQ((*parsed)[1].last, 0x00FF);
    EXPECT_EQ((*parsed)[2].first, 0x20AC);
    EXPECT_EQ((*parsed)[2].last, 0x20AC);
    EXPECT_EQ(FormatCodeRanges(DefaultCodeRanges()), "0020-007E,00A0-00FF,4E00-9FFF");

    for (const char* text : {"", "0020-", "-007E", "007E-0020", "10000-10010", "zz", "0020-007E,",
                             "0020 - 007E", "0,1,2,3,4,5,6,7,8,9,A"}) {
        error.clear();
        EXPECT_FALSE(ParseCodeRanges(text, error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace screensetup
