// screenctl apply on hostile profiles and site files: deep nesting, one profile under
// many spellings, too many profiles, names that could forge lines, lenient numbers and a
// message too long for its frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "profile/profile_text.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/text/font_fixtures.h"
#include "text/glyph_font.h"

namespace screensetup {
namespace {

using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

// Runs screenctl apply as a child process on files written to a temp folder, then checks its exit
// code and what it printed. A test writes profiles or a site file through dir_, often with Screen
// for the site's tables, and hands the path to Apply, which adds the subcommand and the fonts
// folder. In these tests exit code 2 goes with a usage error, 3 with refused input and 4 with
// screens that could not be reached. Count tells a message printed once from one repeated for each
// screen.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string Screen(const std::string& name, const std::string& port, const std::string& profile) {
    return "[[screen]]\nname = \"" + name + "\"\nport = \"" + port + "\"\nprofile = \"" + profile +
           "\"\n";
}

// GoogleTest builds a new fixture for each test, so the files of one test are not seen by the
// next.
class ScreenctlSiteTest : public ::testing::Test {
  protected:
    ScreenctlSiteTest() {
        const auto font = testing::UniformFont(u'a', 26, 5, 34);
        // The font goes in under the first name of the font table because Apply passes this same
        // folder to --fonts.
        dir_.Write(FontFileNameTable[0], std::string(font.begin(), font.end()));
    }

    // The list is taken by value, so the caller's copy stays as it was. The command line becomes
    // apply, the test's own arguments, then --fonts and the folder.
    ProcessResult Apply(std::vector<std::string> args) {
        args.insert(args.begin(), "apply");
        args.insert(args.end(), {"--fonts", dir_.path().string()});
        return RunProcess(SCREENCTL_PATH, args);
    }

    TempDir dir_;
};

TEST_F(ScreenctlSiteTest, ADeeplyNestedProfileIsRefusedByEveryReader) {
    std::string levels = "a";
    // Starts at 1 because levels already holds the first "a", which makes 150,000 levels against a
    // limit of 8.
    for (int i = 1; i < 150000; ++i) {
        levels += ".a";
    }
    const auto deep = dir_.Write("d.toml", "format = 1\n[" + levels + "]\n");
    const std::string reason = "line 2: tables, lists or keys nested deeper than 8 levels";
    // Nothing needs to listen at this port: exit code 3 rather than 4 shows that the profile is
    // refused before a connection is the problem.
    const ProcessResult direct = Apply({deep.string(), "--port", "tcp://127.0.0.1:1"});
    EXPECT_EQ(direct.exitCode, 3);
    EXPECT_EQ(direct.err, "refused: " + deep.string() + ": " + reason + "\n");

    // The site names the profile by its bare file name, yet the message must give the full path,
    // with the screen's name in front.
    const auto site =
        dir_.Write("site.toml", "format = 1\n" + Screen("one", "tcp://127.0.0.1:1", "d.toml"));
    const ProcessResult bySite = Apply({"--site", site.string()});
    EXPECT_EQ(bySite.exitCode, 3);
    EXPECT_EQ(bySite.err, "refused: screen one: " + deep.string() + ": " + reason + "\n");

    const auto deepSite = dir_.Write("deep-site.toml", "format = 1\n[" + levels + "]\n");
    const ProcessResult siteItself = Apply({"--site", deepSite.string()});
    EXPECT_EQ(siteItself.exitCode, 3);
    EXPECT_EQ(siteItself.err, "refused: " + deepSite.string() + ": " + reason + "\n");
}

// One file named through many spellings is read and built once: the note about the
// character no font file has comes once, not once per spelling.
TEST_F(ScreenctlSiteTest, AProfileUnderManySpellingsIsBuiltOnce) {
    ScreenProfile profile;
    profile.messageText = u"鱼";
    dir_.Write("p.toml", WriteProfileText(profile));
    std::filesystem::create_directory(dir_ / "a");
    // A link makes a second file name for the same profile, which tidying up the dots in a path
    // would not reveal.
    std::filesystem::create_symlink(dir_ / "p.toml", dir_ / "link.toml");
    std::string site = "format = 1\n";
    for (int i = 0; i < 200; ++i) {
        // Each i gives a different string: 1 gives "./p.toml" and 4 gives "a/../././p.toml". The
        // folder "a" has to exist for "a/.." to resolve.
        std::string spelling = i % 2 == 0 ? "a/../" : "./";
        for (int j = 0; j < i / 2; ++j) {
            spelling += "./";
        }
        site += Screen("s" + std::to_string(i), "tcp://127.0.0.1:1",
                       spelling + (i % 3 == 0 ? "link.toml" : "p.toml"));
    }
    const ProcessResult result = Apply({"--site", dir_.Write("site.toml", site).string()});
    EXPECT_EQ(result.exitCode, 4) << result.err;  // nothing listens at port 1
    EXPECT_EQ(Count(result.err, "in no font file"), 1u) << result.err;
    EXPECT_EQ(Count(result.out, ": failed at clock: "), 200u);
}

TEST_F(ScreenctlSiteTest, ASiteNamesABoundedNumberOfProfiles) {
    std::string site = "format = 1\n";
    // One file more than the limit, each of them present and well formed, so the count is the only
    // ground for refusal and s257 is the first screen over it.
    for (int i = 1; i <= 257; ++i) {
        const std::string name = "p" + std::to_string(i) + ".toml";
        dir_.Write(name, "format = 1\n");
        site += Screen("s" + std::to_string(i), "tcp://127.0.0.1:1", name);
    }
    const ProcessResult result = Apply({"--site", dir_.Write("site.toml", site).string()});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err,
              "refused: screen s257: the site file names more than 256 different profile files; "
              "a site takes at most 256\n");
    // Empty output shows that the first 256 screens were not attempted before the refusal.
    EXPECT_EQ(result.out, "");
}

// Nothing a site file says reaches the terminal as a control character, and a port
// name with a NUL in it is refused rather than cut short.
TEST_F(ScreenctlSiteTest, ASiteCannotForgeLinesOrCutAPortShort) {
    dir_.Write("p.toml", "format = 1\n");
    const struct {
        std::string screen;
        std::string err;
    } cases[] = {
        {Screen("a", "/dev/null\\u0000x", "p.toml"),
         "line 4: screen 1 port \"/dev/null\\x00x\" holds a control character"},
        {Screen("a\\u001b[2K\\rscale-1: sent (8 parts, 2,113 bytes)", "COM1", "p.toml"),
         "line 3: screen 1 name \"a\\x1B[2K\\rscale-1: sent (8 parts, 2,113 bytes)\" holds a "
         "control character"},
        {Screen("a", "COM1", "p\\u001b[31m.toml"),
         "line 5: screen 1 profile \"p\\x1B[31m.toml\" holds a control character"},
    };
    for (const auto& c : cases) {
        const auto site = dir_.Write("site.toml", "format = 1\n" + c.screen);
        const ProcessResult result = Apply({"--site", site.string()});
        EXPECT_EQ(result.exitCode, 3) << c.err;
        EXPECT_EQ(result.err, "refused: " + site.string() + ": " + c.err + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// The numbers of apply follow the rule of every other command: a whole number as it is
// written, or a usage error.
TEST_F(ScreenctlSiteTest, ApplyTakesNumbersOnlyAsWholeNumbers) {
    const auto profile = dir_.Write("p.toml", "format = 1\n");
    // Forms a lenient number parser would let through: 0x258 is 600 in hexadecimal, and the others
    // have a space, a fraction or a trailing letter.
    const std::vector<std::vector<std::string>> cases = {
        {"--baud", "0x258"},  {"--baud", "0x10"},   {"--baud", " 600"},    {"--baud", "600.0"},
        {"--parallel", " 5"}, {"--parallel", "5x"}, {"--parallel", "0x5"},
    };
    for (const auto& option : cases) {
        std::vector<std::string> args = {profile.string(), "--port", "tcp://127.0.0.1:1"};
        args.insert(args.end(), option.begin(), option.end());
        const ProcessResult result = Apply(args);
        EXPECT_EQ(result.exitCode, 2) << option[0] << " '" << option[1] << "': " << result.err;
        EXPECT_NE(result.err.find("must be a whole number"), std::string::npos) << result.err;
    }
}

TEST_F(ScreenctlSiteTest, AMessageTooLongForItsFrameIsRefusedWithItsLine) {
    ScreenProfile profile;
    profile.messageText = std::u16string(20000, u'a');
    const auto file = dir_.Write("long.toml", WriteProfileText(profile));
    const ProcessResult result = Apply({file.string(), "--port", "tcp://127.0.0.1:1"});
    EXPECT_EQ(result.exitCode, 3);
    // The line number is read back from the same text instead of being written here, so the test
    // holds wherever the writer puts the message.
    const std::string line =
        "line " + std::to_string(ReadProfileText(WriteProfileText(profile)).messageLine);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(result.err.rfind("refused: " + file.string() + ": " + line + ": text message: ", 0),
              0u)
        << result.err;
}

}  // namespace
}  // namespace screensetup
