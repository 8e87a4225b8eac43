/*
 * Checks how a message text and a folder of font files become one screen frame. A frame is three
 * 0xFF bytes, the command 0x81, a two-byte length, high byte first, that counts the whole frame,
 * the glyph cells, and a checksum: the low byte of the sum of all bytes before it. A column is two
 * bytes, so a missing character's seven blank columns and one gap column take 16 bytes. Fonts are
 * read from the folder at build time, so a test has to write its files before it builds.
 */
#include "text/text_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/text/font_fixtures.h"
#include "text/font_file_writer.h"

namespace screensetup {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Columns;
using testing::UniformFont;

class TextFrameTest : public ::testing::Test {
  protected:
    // The index picks the file name and with it the rank: when two files cover a character, the
    // one with the lower index decides.
    void PutFont(std::size_t index, const Bytes& bytes) {
        dir_.Write(FontFileNameTable[index], bytes);
    }
    TextFrameOutcome Build(std::u16string_view text) {
        return BuildTextMessageFrame(text, dir_.path());
    }
    // Strips the six header bytes and the checksum. A refused build has an empty frame, so
    // anything under 7 bytes yields an empty result instead of crossed iterators.
    static Bytes Payload(const TextFrameOutcome& built) {
        const auto& frame = built.outcome.frame;
        return frame.size() < 7 ? Bytes{} : Bytes(frame.begin() + 6, frame.end() - 1);
    }

    // googletest makes a new fixture object for each test, so font files written by one test do
    // not reach the next.
    testing::TempDir dir_;
};

TEST_F(TextFrameTest, CharactersNoFontHoldsAreSevenBlankColumns) {
    const auto empty = Build(u"");
    ASSERT_TRUE(empty.outcome.built());
    EXPECT_EQ(empty.outcome.frame, (Bytes{0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x07, 0x85}));
    EXPECT_EQ(empty.columns, 0u);

    // One missing character takes 6 + 16 + 1 = 23 = 0x17 bytes, and 0x2FD + 0x81 + 0x17 = 0x395
    // leaves the checksum 0x95.
    Bytes one = {0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x17};
    one.resize(6 + 16, 0x00);
    one.push_back(0x95);
    const auto single = Build(u"x");
    EXPECT_EQ(single.outcome.frame, one);
    EXPECT_EQ(single.missingGlyphs, 1u);
    EXPECT_EQ(single.columns, 8u);

    // 20 cells of 16 bytes plus 7 make 327 = 0x147, so the high length byte is no longer zero.
    const auto twenty = Build(std::u16string(20, u'x'));
    const auto& frame = twenty.outcome.frame;
    ASSERT_EQ(frame.size(), 327u);
    EXPECT_EQ(frame[4], 0x01);
    EXPECT_EQ(frame[5], 0x47);
    EXPECT_EQ(frame.back(), 0xC6);
    EXPECT_EQ(Payload(twenty), Bytes(320, 0x00));
    EXPECT_EQ(twenty.missingGlyphs, 20u);
    EXPECT_EQ(twenty.columns, 160u);
}

TEST_F(TextFrameTest, EachGlyphIsItsColumnsThenOneBlankColumn) {
    PutFont(0, BuildFontFile(u'a',
                             {Columns({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}),
                              Columns({0x10, 0x20, 0x30, 0x40, 0x50, 0x60})},
                             34));
    const auto built = Build(u"ab");
    // 27 bytes; checksum 0x2FD + 0x81 + 0x1B + 0x37 (1..10) + 0x150 = 0x520.
    EXPECT_EQ(built.outcome.frame, (Bytes{0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x1B, 0x01, 0x02, 0x03,
                                          0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x00, 0x00,
                                          0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00, 0x00, 0x20}));
    EXPECT_EQ(built.columns, 10u);
    EXPECT_EQ(built.missingGlyphs, 0u);
}

TEST_F(TextFrameTest, WidthZeroDrawsSevenColumnsFromTheRecord) {
    auto font =
        BuildFontFile(u'a', {Columns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}, 34);
    // Byte 40 is the width of the first record. With width zero the first 14 of the 16 stored
    // bytes are drawn, and 15 and 16 are left out.
    font[40] = 0x00;
    PutFont(0, font);
    const auto built = Build(u"a");
    EXPECT_EQ(Payload(built), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}));
    EXPECT_EQ(built.columns, 8u);
    EXPECT_EQ(built.missingGlyphs, 0u);
}

TEST_F(TextFrameTest, LineBreaksAreLookedUpLikeLetters) {
    PutFont(0, UniformFont(u'a', 4, 7, 34));
    const auto built = Build(u"ab\r\ncd");
    const Bytes payload = Payload(built);
    ASSERT_EQ(payload.size(), 6u * 16);
    // CR and LF are the third and fourth characters, so at 16 bytes a cell they fill bytes 32 to
    // 63, and 'c' starts at 64.
    EXPECT_EQ(Bytes(payload.begin() + 32, payload.begin() + 64), Bytes(32, 0x00));  // CR, LF
    EXPECT_EQ(payload[0], u'a');
    EXPECT_EQ(payload[64], u'c');
    EXPECT_EQ(built.missingGlyphs, 2u);  // no font holds CR or LF: seven blank columns each
    EXPECT_EQ(built.columns, 48u);
    EXPECT_EQ(built.blankLineBreaks, 1u);
    EXPECT_EQ(built.blankLineBreakUnits, 2u);
    EXPECT_EQ(built.blankLineBreakColumns, 16u);
}

TEST_F(TextFrameTest, ACrLfIsOneLineBreakAndALoneCrOrLfIsOneToo) {
    const struct {
        std::u16string text;
        std::size_t breaks, units;
    } cases[] = {
        {u"ab", 0, 0},     {u"a\r\nb", 1, 2}, {u"a\nb\rc", 2, 2},
        {u"\r\r\n", 2, 3}, {u"\n\r", 2, 2},   {u"a\r\nb\nc\r", 3, 4},
    };
    // A CR right before an LF pairs with it: "\r\r\n" is a lone CR and a pair, so two breaks in
    // three units, while "\n\r" is two lone ones. The folder is still empty here, so letters count
    // as missing too.
    for (const auto& c : cases) {
        const auto built = Build(c.text);
        EXPECT_EQ(built.blankLineBreaks, c.breaks) << c.text.size();
        EXPECT_EQ(built.blankLineBreakUnits, c.units) << c.text.size();
        EXPECT_EQ(built.blankLineBreakColumns, 8 * c.units) << c.text.size();
        EXPECT_EQ(built.missingGlyphs, c.text.size());  // the breaks are missing glyphs too
    }
    // A font that holds CR and LF draws them: no gap to tell of.
    PutFont(0, UniformFont(u'\n', 4, 7, 34));
    const auto held = Build(u"\r\n");
    EXPECT_EQ(held.blankLineBreaks, 0u);
    EXPECT_EQ(held.missingGlyphs, 0u);
}

TEST_F(TextFrameTest, AnAbandoningCharacterAnywhereRefusesTheMessage) {
    PutFont(0, UniformFont(u'a', 1, 7, 34));
    auto abandon = UniformFont(u'!', 1, 1, 34);
    abandon[40] = 0xFF;
    PutFont(1, abandon);

    const std::u16string texts[] = {
        u"!",
        u"a!a",
        std::u16string(3000, u'a') + u"!",
        std::u16string(5000, u'a') + u"!",  // also past the frame limit
        u"!" + std::u16string(5000, u'a'),
    };
    // The marked character outranks the length: 5,000 cells of 16 bytes are past the limit, yet
    // the refusal names U+0021 whether it stands first or last.
    for (const auto& text : texts) {
        const auto built = Build(text);
        EXPECT_FALSE(built.outcome.built()) << text.size();
        EXPECT_TRUE(built.outcome.frame.empty());
        EXPECT_EQ(built.outcome.refusal,
                  "character U+0021 abandons the message: its font file marks it so");
    }
}

TEST_F(TextFrameTest, FrameLengthStopsAt65535Bytes) {
    // 'a' is 11 columns, a 24-byte cell, so 4,094 blank cells and one 'a' make 65,535;
    // 'b' is one column more.
    PutFont(
        0, BuildFontFile(u'a', {GlyphColumns{Bytes(22, 0x01)}, GlyphColumns{Bytes(24, 0x01)}}, 34));
    const std::u16string blanks4094(4094, u'x');

    const auto most = Build(std::u16string(4095, u'x'));
    ASSERT_TRUE(most.outcome.built());
    EXPECT_EQ(most.outcome.frame.size(), 65527u);
    EXPECT_EQ(most.outcome.frame[4], 0xFF);
    EXPECT_EQ(most.outcome.frame[5], 0xF7);
    EXPECT_EQ(most.outcome.frame.back(), 0x74);  // 0x2FD + 0x81 + 0xFF + 0xF7 = 0x574

    const auto full = Build(blanks4094 + u"a");
    ASSERT_TRUE(full.outcome.built());
    EXPECT_EQ(full.outcome.frame.size(), 65535u);
    EXPECT_EQ(full.outcome.frame[4], 0xFF);
    EXPECT_EQ(full.outcome.frame[5], 0xFF);
    EXPECT_EQ(full.outcome.frame.back(), 0x92);  // 0x2FD + 0x81 + 0xFF + 0xFF + 22 = 0x592

    // The refusal gives the size of the whole message, so counting goes on past the limit: 4,094 ×
    // 16 + 26 + 7 = 65,537, and 70,000 × 16 + 7 = 1,120,007.
    const struct {
        std::u16string text;
        const char* refusal;
    } tooLong[] = {
        {blanks4094 + u"b", "message needs 65,537 bytes; a frame holds at most 65,535"},
        {std::u16string(4096, u'x'), "message needs 65,543 bytes; a frame holds at most 65,535"},
        {blanks4094 + u"aa", "message needs 65,559 bytes; a frame holds at most 65,535"},
        {std::u16string(70000, u'x'),
         "message needs 1,120,007 bytes; a frame holds at most 65,535"},
    };
    for (const auto& c : tooLong) {
        const auto built = Build(c.text);
        EXPECT_FALSE(built.outcome.built());
        EXPECT_TRUE(built.outcome.frame.empty());
        EXPECT_EQ(built.outcome.refusal, c.refusal);
    }
}

TEST_F(TextFrameTest, AFontFileChangedBetweenBuildsTakesEffect) {
    PutFont(1, BuildFontFile(u'a', {Columns({0x11, 0x22})}, 34));
    EXPECT_EQ(Payload(Build(u"aa")), (Bytes{0x11, 0x22, 0, 0, 0x11, 0x22, 0, 0}));

    PutFont(1, BuildFontFile(u'a', {Columns({0x33, 0x44, 0x55, 0x66})}, 34));
    EXPECT_EQ(Payload(Build(u"a")), (Bytes{0x33, 0x44, 0x55, 0x66, 0, 0}));

    // A file put in front of it decides from the next build on.
    PutFont(0, BuildFontFile(u'a', {Columns({0x77, 0x01})}, 34));
    EXPECT_EQ(Payload(Build(u"a")), (Bytes{0x77, 0x01, 0, 0}));

    // Cut short before the record: a miss, although the header still holds the code.
    Bytes cut = BuildFontFile(u'a', {Columns({0x77, 0x01})}, 34);
    cut.resize(kFontFileHeaderSize + 10);
    PutFont(0, cut);
    // The second file still has a whole record for 'a', yet the cell is blank: the first file
    // whose header covers the character decides, even if its record cannot be used.
    EXPECT_EQ(Payload(Build(u"a")), Bytes(16, 0x00));

    std::filesystem::remove(dir_ / FontFileNameTable[0]);
    std::filesystem::remove(dir_ / FontFileNameTable[1]);
    EXPECT_EQ(Payload(Build(u"a")), Bytes(16, 0x00));
}

}  // namespace
}  // namespace screensetup
