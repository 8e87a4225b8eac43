/*
 * Draws glyphs from a Unifont .hex file or a FreeType font and stores them as glyph font files,
 * one per range of codes. OpenGlyphSource picks the reader by file extension and loads it;
 * GenerateFontFiles then asks it to render each code, packs the columns with BuildFontFile and
 * clears leftover files once the writes have succeeded. Both readers put their dots on an InkGrid,
 * which trims them to columns, so the row and width limits are the same for both. Load must
 * succeed before Render, which relies on the glyph map, or the size and baseline, that Load sets
 * up.
 */
#include "text/font_generator.h"

#if defined(SCREENSETUP_FREETYPE)
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "files/regular_file.h"
#include "link/hex.h"
#include "text/glyph_font.h"

namespace screensetup {
namespace {

// FitOutlineSize shrinks no further than this and accepts the size even if the reference glyphs
// still overflow the rows.
constexpr int kMinPixelSize = 6;

// A glyph drawn on the 16-row grid: ink[row][x] for x from 0 to the drawing's width.
class InkGrid {
  public:
    explicit InkGrid(int width) : width_(std::max(width, 0)), ink_(kGlyphRows * width_, false) {}

    // Dots outside the grid are dropped without notice, so callers may pass rows above 0 or below
    // 15 for glyphs that overshoot; those parts are cut off.
    void Set(int row, int x) {
        if (row >= 0 && row < kGlyphRows && x >= 0 && x < width_) {
            ink_[static_cast<std::size_t>(row * width_ + x)] = true;
        }
    }

    // The columns from the leftmost to the rightmost inked one (at most kMaxGlyphWidth);
    // a grid without ink gives blankWidth blank columns.
    GlyphColumns Columns(int blankWidth) const {
        // Start values that no column can produce: right stays -1 when nothing is inked, which
        // marks the blank case below.
        int left = width_;
        int right = -1;
        for (int x = 0; x < width_; ++x) {
            if (ColumnInked(x)) {
                left = std::min(left, x);
                right = x;
            }
        }
        GlyphColumns glyph;
        if (right < 0) {
            glyph.columnBytes.assign(2 * static_cast<std::size_t>(blankWidth), 0);
            return glyph;
        }
        // A wider glyph loses its right-hand columns. This keeps the glyph within the width that
        // GlyphColumns allows and that the record reader accepts.
        right = std::min(right, left + kMaxGlyphWidth - 1);
        for (int x = left; x <= right; ++x) {
            std::uint8_t top = 0;
            std::uint8_t bottom = 0;
            // Row r sets bit r % 8 of its half: ink in rows 0 and 9 gives top 0x01 and bottom
            // 0x02.
            for (int row = 0; row < kGlyphRows; ++row) {
                if (ink_[static_cast<std::size_t>(row * width_ + x)]) {
                    (row < 8 ? top : bottom) |= static_cast<std::uint8_t>(1u << (row % 8));
                }
            }
            glyph.columnBytes.push_back(top);
            glyph.columnBytes.push_back(bottom);
        }
        return glyph;
    }

  private:
    bool ColumnInked(int x) const {
        for (int row = 0; row < kGlyphRows; ++row) {
            if (ink_[static_cast<std::size_t>(row * width_ + x)]) {
                return true;
            }
        }
        return false;
    }

    // Must stay declared before ink_: members are initialised in declaration order, and the size
    // of ink_ is computed from width_.
    int width_;
    std::vector<bool> ink_;
};

// A blank glyph is about half its advance wide: a space a few columns, not nothing.
int BlankWidth(int advance) {
    // Rounds up, so an advance of 7 or 8 gives 4 columns and 16 gives 8. The lower bound of 2 also
    // covers zero and negative advances.
    return std::clamp((advance + 1) / 2, 2, kMaxGlyphWidth);
}

// ---- Unifont .hex: "XXXX:bits", 16 rows of 8, 16, 24 or 32 dots, top row first ----

// The largest .hex file read: all of Unifont's planes take about a tenth of this.
constexpr std::size_t kMaxHexFileSize = std::size_t{64} << 20;
// The longest line kept: a glyph line of 32 dots a row takes 135 bytes.
constexpr std::size_t kMaxHexLine = 256;

// Keeps the hex digits of each glyph as text and decodes them at each Render, so loading only has
// to check the lines.
class HexFontSource : public GlyphSource {
  public:
    bool Load(const std::filesystem::path& path, std::string& error) {
        std::ifstream file;
        if (!OpenRegularFile(path, file, &error)) {
            return false;
        }
        // Read line by line in pieces, never beyond the limit whatever size the file
        // reports (a file in /proc reports 0, may never end, nor hold a line break); a
        // line longer than any glyph line is skipped without being kept.
        std::array<char, 65536> chunk;
        std::string line;
        bool overlong = false;
        std::size_t total = 0;
        // The last piece is usually shorter than the buffer, which makes read fail although bytes
        // arrived; testing gcount keeps that piece from being lost.
        while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
            const auto got = static_cast<std::size_t>(file.gcount());
            total += got;
            // Counted from bytes really read and checked before the piece is parsed, so an endless
            // file stops here with an error.
            if (total > kMaxHexFileSize) {
                error = PathToUtf8(path) + " is larger than " +
                        std::to_string(kMaxHexFileSize >> 20) + " MB, more than any .hex font";
                return false;
            }
            for (std::size_t i = 0; i < got; ++i) {
                if (chunk[i] == '\n') {
                    // A line of exactly 256 characters is still parsed; one more sets overlong,
                    // and the rest is ignored up to the next line break, where both line and flag
                    // start afresh.
                    if (!overlong) {
                        TakeLine(line);
                    }
                    line.clear();
                    overlong = false;
                } else if (line.size() < kMaxHexLine) {
                    line.push_back(chunk[i]);
                } else {
                    overlong = true;
                }
            }
        }
        // Reaching the end sets eofbit and failbit but not badbit, so this catches real read
        // errors and not the normal end of the loop.
        if (file.bad()) {
            error = "cannot read " + PathToUtf8(path);
            return false;
        }
        // The file may end without a line break, so what is left over is parsed as a line too. An
        // empty remainder is harmless because it has no colon.
        if (!overlong) {
            TakeLine(line);
        }
        if (glyphs_.empty()) {
            error = PathToUtf8(path) + " holds no glyph lines (\"XXXX:hexbits\")";
            return false;
        }
        return true;
    }

  private:
    // One line "XXXX:bits"; anything else is passed over.
    void TakeLine(std::string line) {
        // Drops the carriage return of a CRLF file, which would otherwise count as a bit digit and
        // make the line invalid.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t colon = line.find(':');
        // Up to six digits are let through so that codes beyond 0xFFFF are read as numbers and
        // then turned down below. The bound also keeps code small enough for a long.
        if (colon == std::string::npos || colon == 0 || colon > 6) {
            return;
        }
        long code = 0;
        bool valid = true;
        for (std::size_t i = 0; i < colon; ++i) {
            const int digit = HexDigitValue(line[i]);
            valid = valid && digit >= 0;
            // An invalid digit counts as 0 to keep the sum well defined; valid already remembers
            // that the line is to be dropped.
            code = code * 16 + std::max(digit, 0);
        }
        const std::string bits = line.substr(colon + 1);
        // Each hex digit is four dots: 32 digits make 2 per row, 8 dots wide, and 128 make 8 per
        // row, 32 dots wide. Empty bits pass the remainder test and are caught by the check for
        // zero digits.
        const std::size_t digitsPerRow = bits.size() / kGlyphRows;
        if (!valid || code > 0xFFFF || bits.size() % kGlyphRows != 0 || digitsPerRow == 0 ||
            digitsPerRow > 8 ||
            !std::all_of(bits.begin(), bits.end(), [](char c) { return HexDigitValue(c) >= 0; })) {
            return;
        }
        // When a code occurs twice, the later line replaces the earlier one.
        glyphs_[static_cast<char16_t>(code)] = bits;
    }

  public:
    std::optional<GlyphColumns> Render(char16_t code) override {
        const auto found = glyphs_.find(code);
        if (found == glyphs_.end()) {
            return std::nullopt;
        }
        const std::string& bits = found->second;
        const std::size_t digitsPerRow = bits.size() / kGlyphRows;
        // The full cell width also serves as the advance of a blank glyph, so a blank 8-dot cell
        // becomes 4 columns.
        const int width = static_cast<int>(digitsPerRow * 4);
        InkGrid grid(width);
        for (int row = 0; row < kGlyphRows; ++row) {
            for (std::size_t d = 0; d < digitsPerRow; ++d) {
                const int nibble =
                    HexDigitValue(bits[static_cast<std::size_t>(row) * digitsPerRow + d]);
                for (int bit = 0; bit < 4; ++bit) {
                    // The highest bit of a digit is its leftmost dot: a row "18" inks x = 3 from
                    // the 1 and x = 4 from the 8.
                    if (nibble & (0x8 >> bit)) {
                        grid.Set(row, static_cast<int>(d * 4) + bit);
                    }
                }
            }
        }
        return grid.Columns(BlankWidth(width));
    }

  private:
    std::unordered_map<char16_t, std::string> glyphs_;
};

#if defined(SCREENSETUP_FREETYPE)
// ---- FreeType ----

class FreeTypeSource : public GlyphSource {
  public:
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, so releasing
    // the face afterwards would touch freed memory.
    ~FreeTypeSource() override {
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }

    // May fail halfway; whatever was opened by then stays in the members and the destructor
    // releases it. Face index 0 means that a collection gives its first font.
    bool Load(const std::filesystem::path& path, int pixelSize, std::string& error) {
        if (FT_Init_FreeType(&library_) != 0) {
            error = "cannot start FreeType";
            return false;
        }
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            face_ = nullptr;
            error = "cannot read " + PathToUtf8(path) + " as a font";
            return false;
        }
        // Render and MeasureReferences pass Unicode codes to FT_Get_Char_Index, so a font without
        // such a map cannot be used.
        if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) {
            error = PathToUtf8(path) + " has no Unicode character map";
            return false;
        }
        // The size has to be settled before any glyph is loaded. Outlines can be tried at several
        // sizes, while a bitmap font offers a fixed list.
        if (FT_IS_SCALABLE(face_)) {
            return FitOutlineSize(pixelSize, error);
        }
        return PickBitmapSize(pixelSize, error);
    }

    std::optional<GlyphColumns> Render(char16_t code) override {
        // Index 0 is the font's missing-glyph picture. Without this test each absent code would be
        // drawn as that picture and count as present, so ranges would not be narrowed.
        if (FT_Get_Char_Index(face_, code) == 0 || !Load(code)) {
            return std::nullopt;
        }
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 544 (8.5 pixels)
        // becomes 9.
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        InkGrid grid(static_cast<int>(bitmap.width));
        // bitmap_top counts rows from the baseline up to the top of the bitmap: with baseline_ 13
        // and a top of 12 the glyph starts in row 1. The side bearing is not needed, as Columns
        // trims the sides anyway.
        const int firstRow = baseline_ - slot->bitmap_top;
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                if (Inked(bitmap, x, y)) {
                    grid.Set(firstRow + y, x);
                }
            }
        }
        return grid.Columns(BlankWidth(advance));
    }

  private:
    // Draws into the face's single glyph slot, so the next call overwrites the bitmap. Only the
    // two pixel modes that Inked can decode are accepted; a glyph in another mode is treated as
    // absent.
    bool Load(char16_t code) {
        return FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
               (face_->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
                face_->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY);
    }

    // With a negative pitch the buffer starts at the bottom row, so y is flipped and the absolute
    // pitch used. A mono row holds eight dots a byte, leftmost in the highest bit: x = 10 tests
    // 0x20 of byte 1. Gray dots count as ink from half intensity.
    static bool Inked(const FT_Bitmap& bitmap, int x, int y) {
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        const int row = bitmap.pitch < 0 ? static_cast<int>(bitmap.rows) - 1 - y : y;
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            return (line[x / 8] & (0x80 >> (x % 8))) != 0;
        }
        return line[x] >= 128;
    }

    // Rows above and below the baseline that the reference glyphs the font has need.
    struct Extent {
        int above = 0;
        int below = 0;
    };
    Extent MeasureReferences() {
        // Capitals and ascenders reach up, descenders down; ideographs fill the em.
        // Accents over capitals are left out: fitting them would shrink every letter.
        constexpr std::u16string_view kReferences = u"AHMbdfhklgjpqy\u4E2D\u56FD\u9F8D";
        // Starting at 0 means a glyph lying wholly above the baseline cannot make below negative,
        // and a font with none of the reference glyphs measures 0 and 0.
        Extent extent;
        for (const char16_t code : kReferences) {
            if (FT_Get_Char_Index(face_, code) == 0 || !Load(code) ||
                face_->glyph->bitmap.rows == 0) {
                continue;
            }
            // A descender 11 rows high with its top 8 rows above the baseline reaches 3 rows below
            // it.
            const int top = face_->glyph->bitmap_top;
            extent.above = std::max(extent.above, top);
            extent.below =
                std::max(extent.below, static_cast<int>(face_->glyph->bitmap.rows) - top);
        }
        return extent;
    }

    // With 11 rows above and 3 below, 2 are spare, so one goes on top and the baseline is 12. An
    // odd spare row goes below. When the extent exceeds 16 rows there is no spare, the top stays
    // in view and the bottom is cut. An extent of 0 puts the baseline at 8.
    void PlaceBaseline(const Extent& extent) {
        // Spare rows are shared out above and below.
        baseline_ = extent.above + std::max(0, kGlyphRows - extent.above - extent.below) / 2;
    }

    bool FitOutlineSize(int pixelSize, std::string& error) {
        // Each size is set first and then measured, and the loop returns with the accepted size
        // still active, which is the one Render draws at. A request below kMinPixelSize skips the
        // loop and ends in the error after it.
        for (int size = pixelSize; size >= kMinPixelSize; --size) {
            if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) != 0) {
                error = "cannot draw the font at " + std::to_string(size) + " pixels";
                return false;
            }
            const Extent extent = MeasureReferences();
            if (extent.above + extent.below <= kGlyphRows || size == kMinPixelSize) {
                PlaceBaseline(extent);
                return true;
            }
        }
        error = "pixel size " + std::to_string(pixelSize) + " is too small";
        return false;
    }

    bool PickBitmapSize(int pixelSize, std::string& error) {
        if (face_->num_fixed_sizes <= 0) {
            error = "the font has neither outlines nor bitmap sizes";
            return false;
        }
        // The largest size no taller than 16 rows, nearest to the size asked for.
        int best = 0;
        for (int i = 1; i < face_->num_fixed_sizes; ++i) {
            const int height = face_->available_sizes[i].height;
            const int bestHeight = face_->available_sizes[best].height;
            const bool fits = height <= kGlyphRows;
            const bool bestFits = bestHeight <= kGlyphRows;
            // A size that fits 16 rows beats one that does not; between two of the same kind the
            // closer to pixelSize wins, and a tie keeps the earlier. Of 12, 16 and 24 with 20
            // asked for, 16 is chosen: it is closer than 12, and 24 does not fit.
            if ((fits && !bestFits) || (fits == bestFits && std::abs(height - pixelSize) <
                                                                std::abs(bestHeight - pixelSize))) {
                best = i;
            }
        }
        if (FT_Select_Size(face_, best) != 0) {
            error = "cannot select a bitmap size of the font";
            return false;
        }
        // Measured only after the size is selected, because the reference glyphs are loaded at the
        // active size. If even the chosen size is too tall, the rows that overflow are cut.
        PlaceBaseline(MeasureReferences());
        return true;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int baseline_ = 13;  // rows above the baseline
};
#endif

}  // namespace

// The order matters: range i goes to the i-th name in FontFileNameTable, and lookups try the names
// in that order, so ASCII is found in the first file.
std::vector<CodeRange> DefaultCodeRanges() {
    return {{0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x4E00, 0x9FFF}};
}

std::string FormatCodeRange(CodeRange range) {
    return FormatHexNumber(range.first, 4) + "-" + FormatHexNumber(range.last, 4);
}

// Joins with the same comma and dash that ParseCodeRanges splits on.
std::string FormatCodeRanges(const std::vector<CodeRange>& ranges) {
    std::string text;
    for (const CodeRange range : ranges) {
        if (!text.empty()) {
            text += ',';
        }
        text += FormatCodeRange(range);
    }
    return text;
}

std::optional<std::vector<CodeRange>> ParseCodeRanges(std::string_view text, std::string& error) {
    std::vector<CodeRange> ranges;
    const auto parseCode = [](std::string_view digits) -> std::optional<char16_t> {
        // Four hex digits at most keep the value within 0xFFFF, so the cast to char16_t loses
        // nothing.
        if (digits.empty() || digits.size() > 4) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (const char c : digits) {
            const int digit = HexDigitValue(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return static_cast<char16_t>(value);
    };
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t dash = item.find('-');
        // Without a dash the whole item is the first code and is reused as the last. An empty
        // side, as in "0020-", or a second dash fails in parseCode.
        const auto first = parseCode(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : parseCode(item.substr(dash + 1));
        if (!first || !last) {
            error = std::string("\"").append(item).append(
                "\" is not a range of hex codes such as 0020-007E");
            return std::nullopt;
        }
        if (*first > *last) {
            error = std::string("range \"").append(item).append("\" ends before it starts");
            return std::nullopt;
        }
        ranges.push_back({*first, *last});
        // Without this check "0020," would pass, since the empty rest ends the loop before it is
        // seen as an item. A leading or doubled comma already fails as an empty code.
        if (comma != std::string_view::npos && text.empty()) {
            error = "a range is missing after the last comma";
            return std::nullopt;
        }
    }
    if (ranges.empty()) {
        error = "no ranges given";
        return std::nullopt;
    }
    // Each range takes a file name of its own, so the table size is the limit. Overlapping ranges
    // are accepted; a lookup then uses the first file that holds the code.
    if (ranges.size() > FontFileNameTable.size()) {
        error = std::to_string(ranges.size()) + " ranges given; the font files hold at most " +
                std::to_string(FontFileNameTable.size());
        return std::nullopt;
    }
    return ranges;
}

std::unique_ptr<GlyphSource> OpenGlyphSource(const std::filesystem::path& path, int pixelSize,
                                             std::string& error) {
    std::error_code code;
    // Checked before either reader opens the path, so a folder or a pipe is turned down with the
    // same message whatever its extension.
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "cannot read " + PathToUtf8(path) + ": not a file";
        return nullptr;
    }
    std::string extension = PathToUtf8(path.extension());
    // Makes ".HEX" work as well. The unsigned char parameter matters because tolower is undefined
    // for negative values, which UTF-8 bytes can be as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".hex") {
        auto source = std::make_unique<HexFontSource>();
        return source->Load(path, error) ? std::move(source) : nullptr;
    }
#if defined(SCREENSETUP_FREETYPE)
    auto source = std::make_unique<FreeTypeSource>();
    return source->Load(path, pixelSize, error) ? std::move(source) : nullptr;
#else
    (void)pixelSize;
    error = "cannot read " + PathToUtf8(path) +
            ": this build reads Unifont .hex files only (it has no FreeType for other fonts)";
    return nullptr;
#endif
}

FontGeneration GenerateFontFiles(GlyphSource& source, const std::vector<CodeRange>& ranges,
                                 const std::filesystem::path& outDir) {
    FontGeneration result;
    if (ranges.empty() || ranges.size() > FontFileNameTable.size()) {
        result.error =
            "between 1 and " + std::to_string(FontFileNameTable.size()) + " ranges are needed";
        return result;
    }
#if !defined(_WIN32)
    // A folder reached through a link another user planted in a shared folder, such as
    // the temporary folder, could be anyone's: the files would be written, and stale
    // ones removed, there.
    if (auto planted = PlantedLinkReason(outDir)) {
        result.error = std::move(*planted);
        return result;
    }
#endif
    std::error_code code;
    std::filesystem::create_directories(outDir, code);
    // The outcome is judged by whether the folder is there, not by the error code of
    // create_directories, so an existing folder is fine.
    if (!std::filesystem::is_directory(outDir, code)) {
        result.error = "cannot create the folder " + PathToUtf8(outDir);
        return result;
    }

    // Marks the names that got a new file in this run. A range without glyphs leaves its name
    // unmarked, so an old file there is removed at the end.
    std::array<bool, FontFileNameTable.size()> written{};
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const CodeRange range = ranges[i];
        // Callers may build ranges without ParseCodeRanges. A reversed range has to stop here
        // because the size passed to reserve below could wrap to a huge number.
        if (range.first > range.last) {
            result.error = "a range ends before it starts";
            return result;
        }
        std::vector<std::optional<GlyphColumns>> drawn;
        drawn.reserve(std::size_t{range.last} - range.first + 1);
        // The counter is wider than char16_t on purpose: for a range ending at FFFF a 16-bit
        // counter would wrap to 0 and the loop would never end.
        for (char32_t c = range.first; c <= range.last; ++c) {
            drawn.push_back(source.Render(static_cast<char16_t>(c)));
        }
        const auto firstDrawn = std::find_if(drawn.begin(), drawn.end(),
                                             [](const auto& glyph) { return glyph.has_value(); });
        if (firstDrawn == drawn.end()) {
            result.empty.push_back(range);
            continue;
        }
        const auto lastDrawn = std::find_if(drawn.rbegin(), drawn.rend(),
                                            [](const auto& glyph) { return glyph.has_value(); });
        FontFileReport report;
        // Index distances turn back into codes: for 00A0-00FF with the first glyph at index 1 and
        // two undrawn codes at the end, the file covers 00A1-00FD.
        report.range.first =
            static_cast<char16_t>(range.first + std::distance(drawn.begin(), firstDrawn));
        report.range.last =
            static_cast<char16_t>(range.last - std::distance(drawn.rbegin(), lastDrawn));

        std::vector<GlyphColumns> glyphs;
        std::size_t widest = 0;
        // base() of the reverse iterator points one past the last drawn glyph, so the loop covers
        // exactly the codes of report.range and glyphs[i] belongs to its first code plus i.
        for (auto it = firstDrawn; it != lastDrawn.base(); ++it) {
            if (*it) {
                ++report.drawn;
                // Two bytes make one column. A widest glyph of 16 columns leads to records of 34
                // bytes, one of 5 to 16 bytes because of the seven-column minimum. The size is
                // read before the glyph is moved away.
                widest = std::max(widest, (*it)->columnBytes.size() / 2);
                glyphs.push_back(std::move(**it));
            } else {
                ++report.blank;
                glyphs.emplace_back();  // width byte 0: seven blank columns
            }
        }
        // Room for the widest glyph, and for the seven columns a width-0 record is drawn with.
        report.recordSize =
            static_cast<int>(2 + 2 * std::max<std::size_t>(widest, kMissingGlyphWidth));
        const std::vector<std::uint8_t> file =
            BuildFontFile(report.range.first, glyphs, report.recordSize);
        report.file = outDir / FontFileNameTable[i];
        // There is at least one glyph here, so an empty result can only mean that BuildFontFile
        // turned the glyphs down.
        if (file.empty()) {
            result.error = "cannot write " + PathToUtf8(report.file);
            return result;
        }
        std::string why;
        if (!WriteFileAtomically(
                report.file,
                std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), &why)) {
            // Returning early leaves files already written in place and listed in result.files,
            // and skips the removal below.
            result.error = why;  // the reason too: a full disk, a read-only file
            return result;
        }
        written[i] = true;
        result.files.push_back(std::move(report));
    }

    // Runs only after all ranges went through, so a failed run deletes no older file. If every
    // range came out empty, this clears all the font file names in outDir.
    for (std::size_t i = 0; i < FontFileNameTable.size(); ++i) {
        const std::filesystem::path stale = outDir / FontFileNameTable[i];
        if (!written[i] && std::filesystem::is_regular_file(stale, code) &&
            std::filesystem::remove(stale, code)) {
            result.removed.push_back(stale);
        }
    }
    return result;
}

}  // namespace screensetup
