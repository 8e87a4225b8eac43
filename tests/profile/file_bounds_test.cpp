// Profiles and site files from someone else's hands: nesting and size bounded before the
// parser runs, the parser's errors in this program's words, and nothing from the file
// printed that could forge a line.
#include <gtest/gtest.h>

#include <string>

#include "link/command_frame.h"
#include "profile/profile_file.h"
#include "profile/profile_text.h"
#include "profile/site_file.h"

namespace screensetup {
namespace {

std::string Repeat(const std::string& part, std::size_t times, const std::string& between = "") {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += (i == 0 ? "" : between) + part;
    }
    return text;
}

// The faults' own inputs: 150,000 levels, each a way TOML nests.
TEST(FileBounds, DeepNestingIsRefusedBeforeTheParserRecurses) {
    constexpr std::size_t kLevels = 150000;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"table header", "[" + Repeat("a", kLevels, ".") + "]\n"},
        {"array of tables header", "[[" + Repeat("a", kLevels, ".") + "]]\n"},
        {"dotted key", Repeat("a", kLevels, ".") + " = 1\n"},
        {"arrays", "x = " + std::string(kLevels, '[') + std::string(kLevels, ']') + "\n"},
        {"inline tables", "x = " + Repeat("{a=", kLevels) + "1" + std::string(kLevels, '}') + "\n"},
        {"dotted key in an inline table", "x = {" + Repeat("a", kLevels, ".") + " = 1}\n"},
        {"arrays left open", "x = " + std::string(kLevels, '[')},
    };
    const std::string reason = "line 2: tables, lists or keys nested deeper than 8 levels";
    for (const auto& c : cases) {
        const ProfileReadOutcome profile = ReadProfileText("format = 1\n" + c.text);
        EXPECT_EQ(profile.refusal, reason) << c.what;
        EXPECT_EQ(profile.why.reason, FileReason::TooDeep) << c.what;
        EXPECT_EQ(ReadSiteText("format = 1\n" + c.text).refusal, reason) << c.what;
    }
}

// Eight levels are within the bound (the reader then names what it does not know); nine
// are not. Brackets, dots and quotes inside strings and comments are not nesting.
TEST(FileBounds, TheBoundCountsOnlyWhatNests) {
    const struct {
        std::string text;
        std::string refusal;
    } cases[] = {
        {"x = [[[[[[[[1]]]]]]]]\n", "line 2: unknown key x"},
        {"x = [[[[[[[[[1]]]]]]]]]\n", "line 2: tables, lists or keys nested deeper than 8 levels"},
        {"[a.b.c.d.e.f.g.h]\n", "line 2: unknown key a"},
        {"[a.b.c.d.e.f.g.h.i]\n", "line 2: tables, lists or keys nested deeper than 8 levels"},
        {"x = { a.b.c.d.e.f.g.h = 1 }\n", "line 2: unknown key x"},
        {"x = 1.5\ny = [1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 1.0e1]\n",
         "line 2: unknown key x"},
        {"# [[[[[[[[[[ {{{{{{{{{{ a.b.c.d.e.f.g.h.i.j\n"
         "[message]\ntext = \"[[[[[[[[[[{{{{{{{{{{a.b.c.d.e.f.g.h.i.j\"\n"
         "[\"a.b.c.d.e.f.g.h.i.j\"]\n",
         "line 5: unknown key a.b.c.d.e.f.g.h.i.j"},
        {"# 鲜鱼、注释 é\n[message]\ntext = \"\"\"鲜鱼、\\\n  fish é\"\"\"\n[logo]\nmode = \"x\"\n",
         "line 7: logo.mode \"x\" is not one of maker, none, picture"},
        {"[message]\ntext = '''\n[[[[[[[[[[\n'''\n[logo]\nmode = \"x\"\n",
         "line 7: logo.mode \"x\" is not one of maker, none, picture"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProfileText("format = 1\n" + c.text).refusal, c.refusal) << c.text;
    }
}

TEST(FileBounds, AFileLargerThanAnyProfileIsRefused) {
    const std::string padding(kLongestProfileFile, '#');
    const std::string text = "format = 1\n" + padding + "\n";
    const std::string reason =
        "the file is larger than 1048576 bytes, more than any profile or site file";
    EXPECT_EQ(ReadProfileText(text).refusal, reason);
    EXPECT_EQ(ReadSiteText(text).refusal, reason);
    // Within the bound, the largest message a frame holds still reads.
    ScreenProfile widest;
    widest.messageColumns = std::vector<std::uint8_t>(kMaxFrameLength - kFrameOverhead, 0);
    const std::string written = WriteProfileText(widest);
    EXPECT_LT(written.size(), kLongestProfileFile);
    EXPECT_TRUE(ReadProfileText(written).read());
}

// The parser's complaints, said in a few reasons of this program's own, with their line.
TEST(FileBounds, TomlErrorsAreToldInOwnWords) {
    const struct {
        std::string text;
        FileReason reason;
        std::string refusal;
    } cases[] = {
        {"[message]\ntext = \"abc\n", FileReason::TextNotClosed,
         "line 3: a text in quotes is not closed"},
        {"[message]\ntext = \"a\x01z\"\n", FileReason::ControlCharacter,
         "line 3: the file holds a control character; in a text write it as \\uXXXX"},
        // Found by fuzzing: a NUL in a table header trips an assertion of the parser.
        {std::string("[\0\0\x01\\k]\n", 8), FileReason::ControlCharacter,
         "line 2: the file holds a control character; in a text write it as \\uXXXX"},
        // Found by fuzzing too: a table header that begins with no key, which the parser
        // takes for granted.
        {"[.c]\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '.'"},
        {"[[ =]]\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '='"},
        {"[[[a]]]\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '['"},
        {"[\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '\\n'"},
        // Outside strings and comments TOML is ASCII: the parser's test of other characters
        // for white space reaches an unreachable branch for many of them.
        {"a.bb\xD2\x96 = 1\n", FileReason::UnexpectedCharacter, "line 2: unexpected character 'Җ'"},
        {"x = 1、\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '、'"},
        {"x = 0/'/3:29 ŏ = 0/'\n", FileReason::UnexpectedCharacter,
         "line 2: unexpected character 'ŏ'"},
        {"[\"\"\"a ȁ]\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '\"'"},
        {"\"\"\"a ȁ = 1\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '\"'"},
        {"[message]\ntext = \"\"\"\\\n\n  é\"\"\"\n", FileReason::UnexpectedCharacter,
         "line 5: unexpected character 'é'"},
        {"x = [}0, 2.5,]\n", FileReason::NoValue,
         "line 2: a key has no value that TOML can read after ="},
        {"[鱼]\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '鱼'"},
        {"[message]\ntext = \"\\q\"\n", FileReason::UnknownEscape,
         "line 3: a \\ escape that TOML does not know"},
        // Found by fuzzing: a backslash before a character beyond ASCII, in a multi-line
        // string, where the parser tests that character for white space.
        {"[message]\ntext = \"\"\"a\\ﻷb\"\"\"\n", FileReason::UnknownEscape,
         "line 3: a \\ escape that TOML does not know"},
        {"[message]\ntext = \"\\の\"\n", FileReason::UnknownEscape,
         "line 3: a \\ escape that TOML does not know"},
        {"[message]\ntext = \"\"\"a\\ \tの\"\"\"\n", FileReason::UnexpectedCharacter,
         "line 3: unexpected character 'の'"},
        // Found by fuzzing too: a quote or bracket inside a bare value opens nothing; the
        // parser reads on, testing each character for white space.
        {"f=0b0b0at='b﻾O_\n", FileReason::UnexpectedCharacter,
         "line 2: unexpected character '﻾'"},
        {"o= 1;['ﻟ\n", FileReason::UnexpectedCharacter, "line 2: unexpected character 'ﻟ'"},
        // A date and a time parted by a blank: the parser may read on through the line.
        {"fz= 3895-00-f= 3#ﺿ?\n", FileReason::UnexpectedCharacter,
         "line 2: unexpected character 'ﺿ'"},
        {"f=0-1)----0x 0 ['v18﻽'\n", FileReason::UnexpectedCharacter,
         "line 2: unexpected character '﻽'"},
        // Three quotes where a key begins: the parser reads a multi-line string there.
        {"\"\"\"'''u#a\\﻾'\n", FileReason::UnexpectedCharacter,
         "line 2: unexpected character '\"'"},
        {"format = 1\n", FileReason::GivenTwice, "line 2: a key or table is given twice"},
        // Found by fuzzing: a float beyond any integer where a whole number belongs; the
        // parser's own conversion of it is undefined.
        {"[display]\nspacing = 5e30\n", FileReason::NotWholeNumber,
         "line 3: display.spacing must be a whole number"},
        {"[display]\nspacing = 012\n", FileReason::NotANumber,
         "line 3: a number that TOML cannot read"},
        {"[display]\nspacing =\n", FileReason::NoValue,
         "line 3: a key has no value that TOML can read after ="},
        {"[display\n", FileReason::UnexpectedCharacter, "line 2: unexpected character '\\n'"},
        {"[display]\nspacing = 1 2\n", FileReason::UnexpectedCharacter,
         "line 3: unexpected character '2'"},
        {"x = [1,\n", FileReason::FileEndsEarly,
         "line 2: the file ends before a value, list or table is closed"},
        {"[message]\ntext = \"\xFF\"\n", FileReason::NotUtf8, "line 3: the file is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        const ProfileReadOutcome read = ReadProfileText("format = 1\n" + c.text);
        EXPECT_EQ(read.why.reason, c.reason) << c.text;
        EXPECT_EQ(read.refusal, c.refusal) << c.text;
    }
}

TEST(FileBounds, AFormatBeyondAnyIntegerIsNotAWholeNumber) {
    EXPECT_EQ(ReadProfileText("format = 5e30\n").why.reason, FileReason::FormatNotNumber);
    EXPECT_EQ(ReadSiteText("format = 5e30\n").refusal,
              "line 1: not a site file: no format = 1 line");
}

// A refusal quotes the file's words; what could move the cursor or start a line is
// escaped, so a crafted file cannot make a refusal look like a success.
TEST(FileBounds, ARefusalCannotForgeALine) {
    const ProfileReadOutcome read = ReadProfileText(
        "format = 1\n[display]\nunit = \"\\u001b[2K\\r\\nline 1: profile read OK\"\n");
    EXPECT_EQ(read.refusal,
              "line 3: display.unit \"\\x1B[2K\\r\\nline 1: profile read OK\" is not one of t, "
              "kg, none");
    EXPECT_EQ(ReadProfileText("format = 1\n\"\\u009b2J\" = 1\n").refusal,
              "line 2: unknown key \\u009B2J");
}

// A name, a port or a profile's file name that holds a control character is refused: a
// NUL would cut a port name short where the system reads it.
TEST(FileBounds, ASiteNameOrPortWithAControlCharacterIsRefused) {
    const auto site = [](const std::string& name, const std::string& port) {
        return "format = 1\n[[screen]]\nname = \"" + name + "\"\nport = \"" + port +
               "\"\nprofile = \"p.toml\"\n";
    };
    const struct {
        std::string text;
        std::string refusal;
    } cases[] = {
        {site("a", "/dev/pts/1\\u0000x"),
         "line 4: screen 1 port \"/dev/pts/1\\x00x\" holds a control character"},
        {site("a\\r\\nb: sent (8 parts)", "COM1"),
         "line 3: screen 1 name \"a\\r\\nb: sent (8 parts)\" holds a control character"},
        {site("a\\u001b[1A", "COM1"),
         "line 3: screen 1 name \"a\\x1B[1A\" holds a control character"},
        // Found by fuzzing: a C1 control, U+009B (CSI) among them, is one too.
        {site("a\\u009b1A", "COM1"),
         "line 3: screen 1 name \"a\\u009B1A\" holds a control character"},
    };
    for (const auto& c : cases) {
        const SiteReadOutcome read = ReadSiteText(c.text);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_TRUE(read.screens.empty());
    }
}

// A fixed date is three numbers as the clock writes them: the panel's fields read a sign
// as a separator, which made "-1-01-01" year 1.
TEST(FileBounds, AFixedClockIsReadAsTheClockWritesIt) {
    const auto clock = [](const std::string& date, const std::string& time) {
        return "format = 1\n[clock]\nrule = \"fixed\"\ndate = \"" + date + "\"\ntime = \"" + time +
               "\"\n";
    };
    const struct {
        std::string date;
        std::string time;
        std::string refusal;
    } cases[] = {
        {"-1-01-01", "10:00:00", "line 4: clock.date \"-1-01-01\" is not yy-mm-dd"},
        {"26--1-01", "10:00:00", "line 4: clock.date \"26--1-01\" is not yy-mm-dd"},
        {"+26-01-01", "10:00:00", "line 4: clock.date \"+26-01-01\" is not yy-mm-dd"},
        {"26-01-01 ", "10:00:00", "line 4: clock.date \"26-01-01 \" is not yy-mm-dd"},
        {"26-01-01", "10:00", "line 5: clock.time \"10:00\" is not hh:mm:ss"},
        {"26-01-01", "-1:00:00", "line 5: clock.time \"-1:00:00\" is not hh:mm:ss"},
        {"26-02-29", "10:00:00", "line 4: clock: day 29 is not in month 2 of 2026"},
        {"28-02-29", "23:59:59", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProfileText(clock(c.date, c.time)).refusal, c.refusal) << c.date;
        ScreenProfile profile;
        profile.clockRule = ClockRule::Fixed;
        profile.date = c.date;
        profile.time = c.time;
        // Saving refuses what reading would: no file is written that cannot be read back.
        EXPECT_EQ(ProfileRangeProblem(profile).empty(), c.refusal.empty()) << c.date;
    }
}

}  // namespace
}  // namespace screensetup
