// Makes glyph font files ("TrueType01.txt" ...) from a font: any font FreeType reads
// (TrueType, OpenType, collections, PCF, BDF) or a Unifont .hex file.
//
// Each glyph is drawn 16 rows high with the baseline placed so that ascenders and
// descenders fit, trimmed to its ink (at most kMaxGlyphWidth columns; a blank glyph such
// as the space keeps a few blank columns), and stored in the column layout the screen
// takes: two bytes per column, rows 0-7 then rows 8-15, row 0 in the lowest bit, a set bit
// a lit dot. One contiguous range of codes makes one file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_file_writer.h"

namespace screensetup {

inline constexpr int kGlyphRows = 16;
inline constexpr int kDefaultPixelSize = 16;

struct CodeRange {
    char16_t first = 0;
    char16_t last = 0;  // inclusive
};

// ASCII, Latin-1 and the CJK unified ideographs: 0020-007E, 00A0-00FF, 4E00-9FFF.
std::vector<CodeRange> DefaultCodeRanges();

// "0020-007E", and ranges joined by commas.
std::string FormatCodeRange(CodeRange range);
std::string FormatCodeRanges(const std::vector<CodeRange>& ranges);

// Ranges written as "0020-007E,00A0-00FF,4E00-9FFF" (hex codes up to FFFF; a single code
// such as "20AC" is a range of one), at most one per font file name. Nothing, with the
// reason in error, for any other text.
std::optional<std::vector<CodeRange>> ParseCodeRanges(std::string_view text, std::string& error);

// Where glyphs come from.
class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    // The glyph of code as columns, or nothing when the source has no glyph for it.
    virtual std::optional<GlyphColumns> Render(char16_t code) = 0;
};

// Opens path as a Unifont .hex file (by its extension, ".hex") or else as a font that
// FreeType reads, drawn at pixelSize pixels per em (a bitmap font uses its nearest size).
// An outline font whose ascenders and descenders would not fit 16 rows at that size is
// drawn smaller until they do. Nothing, with the reason in error, when it cannot be read.
std::unique_ptr<GlyphSource> OpenGlyphSource(const std::filesystem::path& path, int pixelSize,
                                             std::string& error);

struct FontFileReport {
    std::filesystem::path file;
    CodeRange range;        // the codes the file holds
    std::size_t drawn = 0;  // codes with a glyph from the source
    std::size_t blank = 0;  // codes inside the range the source has no glyph for
    int recordSize = 0;
};

struct FontGeneration {
    std::vector<FontFileReport> files;           // written, in table order
    std::vector<std::filesystem::path> removed;  // stale font files of an earlier run
    std::vector<CodeRange> empty;                // ranges the source has nothing for
    std::string error;                           // empty on success
};

// Writes one font file per range into outDir (created when missing), each replaced in one
// step, and removes the other font file names there so no stale file shadows the new set.
// A range is first narrowed to the first and last codes the source draws, so codes beyond
// them stay misses; codes inside it without a glyph are stored blank (width byte 0).
FontGeneration GenerateFontFiles(GlyphSource& source, const std::vector<CodeRange>& ranges,
                                 const std::filesystem::path& outDir);

}  // namespace screensetup
