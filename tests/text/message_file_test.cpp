/*
 * Checks how message text becomes file bytes and comes back, in a one-line form and in an
 * every-line form that starts with a mark line. The table tests compare exact bytes or text,
 * mostly through a file in a temporary folder, and the save test runs the full round trip. The
 * last tests cover the atomic write below it: what a replaced file keeps, and what is still there
 * after a write fails.
 */
#include "text/message_file.h"

#include <gtest/gtest.h>

#include <string>

#include "files/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    // A directory iterator gives no fixed order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::u16string Repeated16(std::u16string_view piece, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// An empty file gives no text at all, while a lone line end gives an empty text. The limit counts
// decoded characters, not bytes: 200 three-byte characters are 600 bytes and still load as 127. A
// CR belongs to the line end only directly before the LF, so 126 characters followed by CR CR LF
// keep one CR as character 127. One invalid UTF-8 sequence makes the loader read the bytes as
// single characters. The s suffix on the NUL cases keeps the literal from stopping at the NUL.
TEST(LoadMessageText, TakesTheFirstLineOfAtMost127Characters) {
    const struct {
        const char* what;
        std::string bytes;
        std::optional<std::u16string> text;
    } cases[] = {
        {"line ended by CR LF", "abc\r\n", u"abc"},
        {"only the first line", "abc\r\ndef\r\n", u"abc"},
        {"no line feed at all", "abc", u"abc"},
        {"a bare LF ends the line", "ab\ncd", u"ab"},
        {"a CR alone stays", "a\rb\r\n", u"a\rb"},
        {"a final CR alone stays", "abc\r", u"abc\r"},
        {"only a line end", "\r\n", u""},
        {"empty file", "", std::nullopt},
        {"Latin-1 bytes", "\xE9t\xE9\xFF\r\n", u"\u00E9t\u00E9\u00FF"},
        {"NUL ends the line", "ab\0cd\r\n"s, u"ab"},
        {"NUL first", "\0abc"s, u""},
        {"longer than 127", std::string(200, 'x'), std::u16string(127, u'x')},
        {"127 then CR LF", std::string(127, 'x') + "\r\n", std::u16string(127, u'x')},
        {"126 then CR LF", std::string(126, 'x') + "\r\nyz", std::u16string(126, u'x')},
        {"126 then CR CR LF", std::string(126, 'x') + "\r\r\n", std::u16string(126, u'x') + u"\r"},
        {"UTF-8", "\xE4\xB8\xAD\xE6\x96\x87 ok\r\nrest", u"\u4E2D\u6587 ok"},
        {"UTF-8 after a byte order mark", "\xEF\xBB\xBF\xC3\xA9\r\n", u"\u00E9"},
        {"UTF-8 four bytes", "a\xF0\x9F\x98\x80", u"a\U0001F600"},
        {"invalid UTF-8 is single bytes", "\xE4\xB8x\r\n", u"\u00E4\u00B8x"},
        {"overlong is single bytes", "\xC0\xAF\r\n", u"\u00C0\u00AF"},
        {"encoded surrogate is single bytes", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"127 Chinese characters", Repeated("\xE4\xB8\xAD", 200), std::u16string(127, u'\u4E2D')},
    };
    const testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeMessageFile(c.bytes), c.text);
        // Each case overwrites the same file, which works because Write truncates what was there
        // before.
        EXPECT_EQ(LoadMessageText(dir.Write("message.txt", c.bytes)), c.text);
    }
}

TEST(LoadMessageText, NothingFromAFileThatCannotBeRead) {
    const testing::TempDir dir;
    EXPECT_EQ(LoadMessageText(dir / "absent.txt"), std::nullopt);
    // A folder exists but has no content to read, so it must give nothing, like an absent file.
    EXPECT_EQ(LoadMessageText(dir.path()), std::nullopt);
}

TEST(LoadMessageText, ReadOnlyFileLoads) {
    const testing::TempDir dir;
    const auto file = dir.Write("message.txt", "abc\r\n");
    // Only the owner's read bit remains, so a loader that opened the file for writing as well
    // would be refused under an ordinary account.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(LoadMessageText(file), u"abc");
}

// One byte per character is used only if every character fits in a byte and the bytes would not
// read back as UTF-8; otherwise the whole text goes as UTF-8. Some cases lose text on purpose, so
// only the encoding direction is compared: the text is cut at a NUL, and a lone surrogate becomes
// U+FFFD, the bytes EF BF BD.
TEST(EncodeMessageFile, WritesOneBytePerCharacterAndCrLfLineEnds) {
    const struct {
        const char* what;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"abc", u"abc", "abc\r\n"},
        {"empty", u"", "\r\n"},
        {"CR alone unchanged", u"a\rb", "a\rb\r\n"},
        {"Latin-1", u"\u00E9\u00FF", "\xE9\xFF\r\n"},
        {"cut at NUL", u"ab\0cd"s, "ab\r\n"},
        // Beyond U+00FF the whole text goes as UTF-8 rather than being cut there.
        {"U+0100 makes it UTF-8", u"ab\u0100cd",
         "ab\xC4\x80"
         "cd\r\n"},
        {"Chinese", u"\u4E2D\u6587 \u00E9", "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9\r\n"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80\r\n"},
        {"lone surrogate", u"\u4E2D\xD800x"s, "\xE4\xB8\xAD\xEF\xBF\xBDx\r\n"},
        // Led by a byte order mark, or the loader would take the character for one.
        {"U+FEFF first", u"\uFEFFa",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\r\n"},
        {"U+FEFF later", u"a\uFEFF", "a\xEF\xBB\xBF\r\n"},
        // One byte each would read back as UTF-8 ("\u00E9"), so UTF-8 it is.
        {"Latin-1 that reads as UTF-8", u"\u00C3\u00A9", "\xC3\x83\xC2\xA9\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeMessageFile(c.text), c.bytes) << c.what;
    }
}

// A line feed, a 128th character or a text equal to the mark calls for this form; a CR alone does
// not. The encoder adds one CR LF at the end and the decoder takes one away, so "ab" with its own
// line break is stored with two and comes back with one. Removing more than one would lose line
// breaks that were typed.
TEST(EncodeMessageFile, WritesEveryLineAfterAMarkWhenOneLineWouldLoseSomething) {
    const std::string mark = "[screensetup message: every line below]\r\n";
    const struct {
        const char* what;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        // Typed AB, Enter, CD: the line break is CR LF in the message and in the file.
        {"typed line break", u"AB\r\nCD", mark + "AB\r\nCD\r\n"},
        {"lone LF", u"a\nb", mark + "a\nb\r\n"},
        {"final line break", u"ab\r\n", mark + "ab\r\n\r\n"},
        {"CR before the line break", u"a\r\r\nb\r", mark + "a\r\r\nb\r\r\n"},
        {"128 characters", std::u16string(128, u'x'), mark + std::string(128, 'x') + "\r\n"},
        {"Chinese on two lines", u"\u4E2D\r\n\u00E9", mark + "\xE4\xB8\xAD\r\n\xC3\xA9\r\n"},
        {"Latin-1 on two lines", u"\u00E9\r\nx", mark + "\xE9\r\nx\r\n"},
        // A message that is the mark itself would read as an empty every-line file.
        {"the mark as the message", u"[screensetup message: every line below]", mark + mark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EncodeMessageFile(c.text), c.bytes);
        EXPECT_EQ(DecodeMessageFile(c.bytes), c.text);
    }
}

TEST(LoadMessageText, EveryLineFormReadsAllUpToTheLongestMessageAFrameCarries) {
    // Unlike the encoder test's mark, this one has no line end, so each case can choose LF, CR LF
    // or extra text after it.
    const std::string mark = "[screensetup message: every line below]";
    // Each of these characters takes two UTF-16 units, and the five extra ones push the text past
    // the limit. After the leading x, (limit - 1) / 2 whole pairs fit. With a limit of 10 that
    // would be 1 + 4 * 2 = 9 units, the tenth staying unused rather than holding half a pair.
    const std::string pairs = Repeated("\xF0\x9F\x98\x80", kMessageTextLimit / 2 + 5);
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"line ends turned into LF", mark + "\nAB\nCD\n", u"AB\nCD"},
        {"no final line end", mark + "\r\nAB\r\nCD", u"AB\r\nCD"},
        {"only the mark's line", mark + "\r\n", u""},
        {"NUL ends the text", mark + "\r\nab\0cd\r\n"s, u"ab"},
        {"longer than a frame carries", mark + "\r\n" + std::string(kMessageTextLimit + 100, 'y'),
         std::u16string(kMessageTextLimit, u'y')},
        {"longest in three-byte UTF-8",
         mark + "\r\n" + Repeated("\xE4\xB8\xAD", kMessageTextLimit) + "\r\n",
         std::u16string(kMessageTextLimit, u'\u4E2D')},
        {"a pair is never cut", mark + "\r\nx" + pairs,
         Repeated16(u"x", 1) + Repeated16(u"\U0001F600", (kMessageTextLimit - 1) / 2)},
        // Not the mark's line: the one-line form as ever.
        {"mark with more on its line", mark + " \r\nAB\r\n",
         u"[screensetup message: every line below] "},
    };
    const testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadMessageText(dir.Write("message.txt", c.bytes)), c.text);
    }
}

// The fixed bytes for "abc" come first, because a round trip alone would also pass if saving and
// loading shared the same mistake. The texts that follow mix both forms and both encodings. The
// last has 3 + (kMessageTextLimit - 3) units, exactly the longest that loads uncut.
TEST(SaveMessageText, WritesTheFileAndLoadsBack) {
    const testing::TempDir dir;
    const auto file = dir / "message.txt";
    ASSERT_TRUE(SaveMessageText(file, u"abc"));
    EXPECT_EQ(testing::ReadAll(file), AsBytes("abc\r\n"));

    for (const std::u16string& text : std::vector<std::u16string>{
             u"abc", u"", u"a\rb", u"\u00E9t\u00E9", u"\u4E2D\u6587\u00A0\r\u2028\U0001F600",
             u"\uFEFF", u"\uFEFF\uFEFFx", u"\u00C3\u00A9", u"\u00EF\u00BB\u00BF a\r", u"AB\r\nCD",
             u"\r\n\n\r", u"\uFEFF\r\n\u4E2D", u"\u00C3\u00A9\r\n\u00E9",
             u"x\r\n" + std::u16string(kMessageTextLimit - 3, u'\u00E9')}) {
        ASSERT_TRUE(SaveMessageText(file, text));
        EXPECT_EQ(LoadMessageText(file), text);
    }
    // After all the saves the folder holds just the message file, so no save left a temporary one
    // beside it.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::filesystem::path>{"message.txt"});
}

// Permission bits and symbolic links are Linux rules; files/ has the Windows ones.
#if !defined(_WIN32)
TEST(WriteFileAtomically, ReplacesTheWholeFileAndKeepsItsPermissions) {
    const testing::TempDir dir;
    // Much longer than the new content, so any tail left from the old bytes would show in the
    // comparison.
    const auto file = dir.Write("message.txt", std::string(1000, 'x'));
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(testing::ReadAll(file), AsBytes("short"));
    // Group read without write is the telling part: a new file put in place with other permission
    // bits would fail here.
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"message.txt"});
}

TEST(WriteFileAtomically, ThroughALinkReplacesTheFileItNames) {
    const testing::TempDir dir;
    const auto file = dir.Write("message.txt", "old");
    // The link's target is relative and is resolved from the link's own folder, not from the
    // working directory.
    std::filesystem::create_symlink("message.txt", dir / "link.txt");
    ASSERT_TRUE(WriteFileAtomically(dir / "link.txt", "new"));
    // Both checks are needed: a rename over the link would turn it into a plain file and leave
    // message.txt with the old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(testing::ReadAll(file), AsBytes("new"));
}
#endif

TEST(WriteFileAtomically, AFailedWriteLeavesWhatWasThere) {
    const testing::TempDir dir;
    const auto kept = dir.Write("kept.txt", "old\r\n");
    std::filesystem::create_directory(dir / "folder.txt");
    // The file inside keeps the folder from being empty, and its content is checked at the end to
    // show that the folder was not replaced.
    dir.Write("folder.txt/inside.txt", "inside");
    // Taken after the setup and before the failing saves, so the later comparison shows only what
    // those saves changed.
    const auto before = Entries(dir.path());

    EXPECT_FALSE(SaveMessageText(dir / "folder.txt", u"new"));  // the rename cannot happen
    EXPECT_FALSE(SaveMessageText(dir / "absent" / "m.txt", u"new"));
    EXPECT_FALSE(SaveMessageText(kept / "m.txt", u"new"));  // parent is a file
    EXPECT_FALSE(SaveMessageText(std::filesystem::path(), u"new"));

    EXPECT_EQ(Entries(dir.path()), before);  // no temporary file left behind
    EXPECT_EQ(testing::ReadAll(kept), AsBytes("old\r\n"));
    EXPECT_EQ(testing::ReadAll(dir / "folder.txt" / "inside.txt"), AsBytes("inside"));
}

}  // namespace
}  // namespace screensetup
