// `screenctl fontgen` as registered on a command line: files written, exit codes for
// sources it cannot read, and bad ranges refused as usage errors.
#include "tools/screenctl/fontgen_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "text/glyph_font.h"

namespace screensetup::screenctl {
namespace {

namespace fs = std::filesystem;

// Parses args as `screenctl fontgen ...`; -2 when the parser refuses them.
int RunFontgen(std::vector<std::string> args) {
    CLI::App app;
    int exitCode = -1;
    AddFontgenCommand(app, exitCode);
    args.insert(args.begin(), "fontgen");
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError&) {
        return -2;
    }
    return exitCode;
}

TEST(FontgenCommand, WritesTheFontFilesOfTheGivenRanges) {
    testing::TempDir dir;
    const fs::path hex =
        dir.Write("font.hex", std::string_view("0041:00000000000000000000000000008001\n"
                                               "0042:00000000000000000000000000000001\n"));
    const fs::path out = dir / "out";
    EXPECT_EQ(RunFontgen({hex.string(), "--out", out.string(), "--ranges", "0041-0041,0042"}), 0);
    GlyphRecord record{};
    EXPECT_EQ(FindGlyph(u'A', record, out), 8);
    EXPECT_EQ(FindGlyph(u'B', record, out), 1);
    EXPECT_TRUE(fs::exists(out / "TrueType02.txt"));
}

TEST(FontgenCommand, RefusesWhatItCannotUse) {
    testing::TempDir dir;
    const fs::path hex =
        dir.Write("font.hex", std::string_view("0041:00000000000000000000000000008001\n"));
    const std::string out = (dir / "out").string();
    // A source that cannot be read, or holds nothing in the ranges: refused.
    EXPECT_EQ(RunFontgen({(dir / "absent.ttf").string(), "--out", out}), 3);
    EXPECT_EQ(RunFontgen({hex.string(), "--out", out, "--ranges", "0061-007A"}), 3);
    // A folder that cannot be made (a file stands in its place): refused.
    EXPECT_EQ(RunFontgen({hex.string(), "--out", hex.string()}), 3);
    // Malformed ranges, sizes and missing arguments: usage errors.
    EXPECT_EQ(RunFontgen({hex.string(), "--out", out, "--ranges", "0041-"}), -2);
    EXPECT_EQ(RunFontgen({hex.string(), "--out", out, "--pixel-size", "2"}), -2);
    EXPECT_EQ(RunFontgen({hex.string()}), -2);
    EXPECT_FALSE(fs::exists(dir / "out" / "TrueType01.txt"));
}

}  // namespace
}  // namespace screensetup::screenctl
