// The font files of one folder for a run of lookups (one text frame build): each file is
// opened and its header read once, and its records are read into memory in one piece at
// the first lookup it holds, so a lookup is a copy from memory rather than a read.
// Lookups give exactly what FindGlyph gives; a file changed after construction is
// seen by the next FontFileSet.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "text/glyph_font.h"

namespace screensetup {

// Why the file that holds a code cannot draw it (the glyph is then drawn blank).
enum class GlyphFault : std::uint8_t {
    None,
    RecordSize,   // the header's record size is not from 2 to kGlyphRecordCapacity
    OutsideFile,  // the record does not lie whole inside the file
    Width,        // the width byte is neither 0, 0xFF nor a width the record holds
};

// The outcome of one lookup: the width FindGlyph returns, whether a font file held the
// code (false for the blank glyph of a miss, whose width is also 7) and, when a file
// held it but its record cannot be used, which file (index into FontFileNameTable) and why.
struct GlyphLookup {
    int width = kMissingGlyphWidth;
    bool held = false;
    GlyphFault fault = GlyphFault::None;
    int file = -1;
};

class FontFileSet {
  public:
    explicit FontFileSet(const std::filesystem::path& folder);
    ~FontFileSet();
    FontFileSet(const FontFileSet&) = delete;
    FontFileSet& operator=(const FontFileSet&) = delete;

    GlyphLookup Find(char16_t code, GlyphRecord& record);

  private:
    struct OpenFont {
        FontFileHeader header;
        int descriptor = -1;    // open until the first lookup the font holds
        std::int64_t size = 0;  // of the file, when it was opened
        // The records read at that lookup, as far as the file held them: bytes from
        // recordsAt in records_; recordsStart is their offset in the file.
        std::size_t recordsAt = 0;
        std::size_t recordsSize = 0;
        std::int64_t recordsStart = 0;
    };
    void ReadRecords(OpenFont& font);

    std::array<std::optional<OpenFont>, FontFileNameTable.size()> fonts_;
    // The records of every font read so far. Its memory is handed on to the next set of the
    // same thread, so a build does not fault in fresh pages for them each time.
    std::vector<std::uint8_t> records_;
};

}  // namespace screensetup
