#include "text/glyph_font.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/text/font_fixtures.h"
#include "text/font_file_writer.h"
#include "text/text_frame.h"

namespace screensetup {
namespace {

using testing::Columns;
using testing::PutLittleEndian32;
using testing::RawHeader;
using testing::UniformFont;

constexpr char16_t kA = 0x41;

// Fonts in a temporary folder. Every lookup runs through FindGlyph on the folder,
// FindGlyphInFiles on the same bytes and the text frame builder, which must all agree.
class GlyphLookupTest : public ::testing::Test {
  protected:
    struct Found {
        int width;
        GlyphRecord record;
    };

    void Put(std::size_t index, std::vector<std::uint8_t> bytes) {
        files_[index] = std::move(bytes);
        dir_.Write(FontFileNameTable[index], files_[index]);
    }

    Found Find(char16_t code) {
        GlyphRecord fromFolder;
        GlyphRecord fromMemory;
        fromFolder.fill(0xAA);  // a dirty buffer shows bytes a lookup failed to set
        fromMemory.fill(0xAA);
        const int width = FindGlyph(code, fromFolder, dir_.path());

        const std::vector<std::span<const std::uint8_t>> spans(files_.begin(), files_.end());
        EXPECT_EQ(FindGlyphInFiles(code, fromMemory, spans), width);
        EXPECT_EQ(fromMemory, fromFolder);

        const auto text = BuildTextMessageFrame(std::u16string(1, code), dir_.path());
        if (width == kAbandonGlyphWidth) {
            EXPECT_FALSE(text.outcome.built());
        } else {
            const int drawn = width == 0 ? 7 : width;
            std::vector<std::uint8_t> cell(fromFolder.begin() + 2,
                                           fromFolder.begin() + 2 + 2 * drawn);
            cell.insert(cell.end(), {0, 0});
            const auto& frame = text.outcome.frame;
            EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 6, frame.end() - 1), cell);
        }
        return {width, fromFolder};
    }

    static void ExpectBlank(const Found& found) {
        EXPECT_EQ(found.width, kMissingGlyphWidth);
        EXPECT_EQ(found.record, GlyphRecord{});
    }

    testing::TempDir dir_;
    std::array<std::vector<std::uint8_t>, FontFileNameTable.size()> files_;
};

TEST(BuildFontFile, WritesTheHeaderAndOnePaddedRecordPerCode) {
    const auto file = BuildFontFile(0x41, {Columns({0xAA, 0x55}), Columns({})}, 6);
    const std::vector<std::uint8_t> expected = {
        0x4B, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // magic, reserved
        0x28, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // data offset 40, record size 6
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // reserved
        0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,  // first and last code
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // reserved
        0x01, 0x00, 0xAA, 0x55, 0x00, 0x00,              // one column, padded
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // no columns: width 0
    };
    EXPECT_EQ(file, expected);
}

TEST(BuildFontFile, RefusesGlyphsThatDoNotFitTheLayout) {
    const struct {
        const char* what;
        char16_t firstCode;
        std::vector<GlyphColumns> glyphs;
        int recordSize;
    } cases[] = {
        {"record size 1", 0x41, {Columns({})}, 1},
        {"record size 81", 0x41, {Columns({})}, 81},
        {"glyph wider than its record", 0x41, {Columns({1, 2, 3, 4})}, 5},
        {"half a column", 0x41, {Columns({1, 2, 3})}, 34},
        {"39 columns", 0x41, {GlyphColumns{std::vector<std::uint8_t>(78, 1)}}, 80},
        {"codes past 0xFFFF", 0xFFFF, {Columns({}), Columns({})}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(BuildFontFile(c.firstCode, c.glyphs, c.recordSize).empty()) << c.what;
    }
    EXPECT_EQ(BuildFontFile(0xFFFF, {Columns({})}, 2).size(), 42u);
}

TEST_F(GlyphLookupTest, ReadsTheRecordAtDataOffsetPlusIndexTimesRecordSize) {
    // 0x20..0x7E in 34-byte records: 'A' is record 33, at 40 + 33 * 34 = 1162.
    const auto file = UniformFont(0x20, 95, 3, 34);
    ASSERT_EQ(file.size(), 40u + 95 * 34);
    ASSERT_EQ(file[1162], 3);     // width
    ASSERT_EQ(file[1164], 0x41);  // first column byte of 'A'
    Put(0, file);

    const Found a = Find(kA);
    EXPECT_EQ(a.width, 3);
    EXPECT_TRUE(std::equal(file.begin() + 1162, file.begin() + 1162 + 34, a.record.begin()));
    EXPECT_TRUE(std::all_of(a.record.begin() + 34, a.record.end(), [](auto b) { return b == 0; }));

    EXPECT_EQ(Find(0x20).record[2], 0x20);
    EXPECT_EQ(Find(0x7E).record[2], 0x7E);  // the last code is inclusive
    ExpectBlank(Find(0x7F));
    ExpectBlank(Find(0x1F));
}

TEST_F(GlyphLookupTest, NoFontFilesGiveTheBlankGlyph) {
    ExpectBlank(Find(kA));
    ExpectBlank(Find(0));
    ExpectBlank(Find(0xFFFF));
}

TEST_F(GlyphLookupTest, FirstFileInTableOrderThatHoldsTheCodeDecides) {
    Put(1, UniformFont(0x41, 26, 2, 34));  // TrueType02: A-Z, two columns
    Put(4, UniformFont(0x20, 95, 5, 34));  // TrueType05: all of ASCII, five columns
    Put(9, UniformFont(0x100, 16, 1, 4));  // TrueType10
    EXPECT_EQ(Find(kA).width, 2);
    EXPECT_EQ(Find(u'a').width, 5);  // 02 does not hold it, so 05 does
    EXPECT_EQ(Find(0x10F).width, 1);
    ExpectBlank(Find(0x110));  // a code in no file's range

    Put(0, UniformFont(0x41, 1, 4, 34));  // TrueType01 now holds 'A' as well
    EXPECT_EQ(Find(kA).width, 4);
    EXPECT_EQ(Find(u'B').width, 2);
}

TEST_F(GlyphLookupTest, FilesWithoutAValidHeaderOrRangeArePassedOver) {
    auto wrongMagic = UniformFont(kA, 1, 2, 34);
    wrongMagic[2] = 0x01;  // 4B 5A 01 00
    auto truncatedHeader = UniformFont(kA, 1, 2, 34);
    truncatedHeader.resize(39);
    auto reversedRange = UniformFont(0x20, 95, 2, 34);
    PutLittleEndian32(reversedRange, testing::kFirstCodeField, 0x7E);
    PutLittleEndian32(reversedRange, testing::kLastCodeField, 0x20);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut at 39 bytes", truncatedHeader},
        {"magic 4B 5A 01 00", wrongMagic},
        {"first code above last code", reversedRange},
    };
    Put(4, UniformFont(0x20, 95, 6, 34));
    for (const auto& c : cases) {
        Put(0, c.bytes);
        EXPECT_EQ(Find(kA).width, 6) << c.what;
    }

    // A folder in the place of a font file cannot be read as one.
    std::filesystem::remove(dir_ / FontFileNameTable[0]);
    std::filesystem::create_directory(dir_ / FontFileNameTable[0]);
    files_[0].clear();
    EXPECT_EQ(Find(kA).width, 6);
}

TEST_F(GlyphLookupTest, CodesFrom0x8000UpCompareAsPositive) {
    Put(0, UniformFont(0x8000, 0x8000, 1, 4));
    const Found low = Find(0x8000);
    EXPECT_EQ(low.width, 1);
    EXPECT_EQ(low.record[2], 0x00);
    const Found high = Find(0xFFFF);
    EXPECT_EQ(high.width, 1);
    EXPECT_EQ(high.record[2], 0xFF);
    ExpectBlank(Find(0x7FFF));
}

TEST_F(GlyphLookupTest, RangeFieldsAreSigned) {
    // Codes -3 to 5: code 0 is record 3.
    auto file = RawHeader(40, 4, -3, 5);
    for (std::uint8_t record = 0; record < 9; ++record) {
        file.insert(file.end(), {1, 0, record, 0});
    }
    Put(0, file);
    EXPECT_EQ(Find(0).record[2], 3);
    EXPECT_EQ(Find(5).record[2], 8);
    ExpectBlank(Find(6));
}

TEST_F(GlyphLookupTest, WidthZeroAndAbandonAreDeliveredWithTheirRecord) {
    auto file = UniformFont(0x41, 2, 7, 34);
    file[40] = 0x00;       // 'A': width 0, seven columns of data behind it
    file[40 + 34] = 0xFF;  // 'B': abandons the message
    Put(0, file);

    const Found a = Find(kA);
    EXPECT_EQ(a.width, 0);
    EXPECT_TRUE(std::equal(file.begin() + 40, file.begin() + 74, a.record.begin()));
    const Found b = Find(u'B');
    EXPECT_EQ(b.width, kAbandonGlyphWidth);
    EXPECT_TRUE(std::equal(file.begin() + 74, file.begin() + 108, b.record.begin()));
}

TEST_F(GlyphLookupTest, SmallestAndLargestUsableRecords) {
    // Width 0 in a 4-byte record: the five columns the record lacks read as zero.
    auto narrow = RawHeader(40, 4, kA, kA);
    narrow.insert(narrow.end(), {0x00, 0x00, 0x12, 0x34});
    Put(0, narrow);
    const Found zero = Find(kA);
    EXPECT_EQ(zero.width, 0);
    GlyphRecord expected{};
    expected[2] = 0x12;
    expected[3] = 0x34;
    EXPECT_EQ(zero.record, expected);

    auto smallest = RawHeader(40, 2, kA, kA);
    smallest.insert(smallest.end(), {0xFF, 0x00});
    Put(0, smallest);
    EXPECT_EQ(Find(kA).width, kAbandonGlyphWidth);

    Put(0, UniformFont(kA, 1, kMaxGlyphWidth, 80));
    const Found widest = Find(kA);
    EXPECT_EQ(widest.width, 38);
    EXPECT_EQ(widest.record[77], static_cast<std::uint8_t>(kA + 75));  // last column byte
}

// The file whose header holds the code decides: when its record cannot be used the
// lookup is a miss, even though TrueType02 holds the code too.
TEST_F(GlyphLookupTest, AnUnusableRecordIsABlankGlyph) {
    const auto valid = [] { return UniformFont(kA, 1, 2, 34); };
    const auto withField = [&](std::size_t field, std::int32_t value, std::size_t size) {
        auto file = valid();
        PutLittleEndian32(file, field, static_cast<std::uint32_t>(value));
        file.resize(std::max(file.size(), size), 0);
        return file;
    };
    const auto withWidth = [](std::uint8_t width, int recordSize, int columns) {
        auto file = UniformFont(kA, 1, columns, recordSize);
        file[40] = width;
        return file;
    };

    auto cutRecord = valid();
    cutRecord.resize(40 + 33);
    // Offset INT32_MAX - 10 plus one 34-byte record passes 2^31.
    auto offsetPastInt32 = RawHeader(INT_MAX - 10, 34, 0x40, 0x41);
    // (0x41 + 2^26) * 64 = 2^32 + 4160: in 32 bits this would read the width-1 record
    // planted at 40 + 4160.
    auto indexPastInt32 = RawHeader(40, 64, -(1 << 26), 0x41);
    indexPastInt32.resize(4200 + 64, 0);
    indexPastInt32[4200] = 1;
    // A negative offset that still lands inside the file for 'A'.
    auto negativeOffset = UniformFont(0, 66, 1, 34);
    PutLittleEndian32(negativeOffset, testing::kDataOffsetField, static_cast<std::uint32_t>(-40));

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"record beyond the end of the file", cutRecord},
        {"data offset past the end", withField(testing::kDataOffsetField, 0x7FFFFFF0, 0)},
        {"data offset plus index past 2^31", offsetPastInt32},
        {"index times record size past 2^32", indexPastInt32},
        {"negative data offset", negativeOffset},
        {"record size 81", withField(testing::kRecordSizeField, 81, 40 + 81)},
        {"record size 1", withField(testing::kRecordSizeField, 1, 0)},
        {"record size 0", withField(testing::kRecordSizeField, 0, 0)},
        {"record size -34", withField(testing::kRecordSizeField, -34, 0)},
        {"width 0x27", withWidth(0x27, 80, 38)},
        {"width 0x7F", withWidth(0x7F, 80, 38)},
        {"width 0x80", withWidth(0x80, 80, 38)},
        {"width 0xFE", withWidth(0xFE, 80, 38)},
        {"width 5 in an 11-byte record", withWidth(5, 11, 4)},
        {"width 38 in a 77-byte record", withWidth(38, 77, 37)},
    };
    Put(1, UniformFont(kA, 1, 3, 34));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(0, c.bytes);
        ExpectBlank(Find(kA));
        // Counted apart from codes no file holds, naming the file that holds it.
        const auto text = BuildTextMessageFrame(u"AA", dir_.path());
        EXPECT_EQ(text.unusableGlyphs, 2u);
        EXPECT_EQ(text.missingGlyphs, 0u);
        EXPECT_TRUE(text.firstUnusable.Describe().starts_with("U+0041 in TrueType01.txt: its "))
            << text.firstUnusable.Describe();
        EXPECT_EQ(text.firstUnusable.FileName(), "TrueType01.txt");
    }
}

TEST(FindGlyph, LooksInTheWorkingDirectoryOfEachLookup) {
    const testing::TempDir first;
    const testing::TempDir second;
    first.Write(FontFileNameTable[0], UniformFont(kA, 1, 2, 34));
    second.Write(FontFileNameTable[0], UniformFont(kA, 1, 3, 34));
    const auto previous = std::filesystem::current_path();

    GlyphRecord record;
    std::filesystem::current_path(first.path());
    const int inFirst = FindGlyph(kA, record);
    std::filesystem::current_path(second.path());
    const int inSecond = FindGlyph(kA, record);
    std::filesystem::current_path(previous);

    EXPECT_EQ(inFirst, 2);
    EXPECT_EQ(inSecond, 3);
}

}  // namespace
}  // namespace screensetup
