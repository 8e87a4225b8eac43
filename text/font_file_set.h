// The font files of one folder for a run of lookups (one text frame build): each file is
// opened and its header read once, and its records are read into memory in one piece at
// the first lookup it holds, so a lookup is a copy from memory rather than a read.
// Lookups give exactly what FindGlyph gives; a file changed after construction is
// seen by the next FontFileSet.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>

#include "text/glyph_font.h"

namespace screensetup {

// The outcome of one lookup: the width FindGlyph returns, and whether a font file
// held the code (false for the blank glyph of a miss, whose width is also 7).
struct GlyphLookup {
    int width = kMissingGlyphWidth;
    bool held = false;
};

class FontFileSet {
  public:
    explicit FontFileSet(const std::filesystem::path& folder);

    GlyphLookup Find(char16_t code, GlyphRecord& record);

  private:
    struct OpenFont {
        FontFileHeader header;
        std::unique_ptr<std::ifstream> stream;        // open until the first lookup the font holds
        std::unique_ptr<std::uint8_t[]> recordBytes;  // read at that lookup
        std::span<const std::uint8_t> records;        // the part of them the file held
        std::int64_t recordsStart = 0;                // file offset of records[0]
    };
    static void ReadRecords(OpenFont& font);

    std::array<std::optional<OpenFont>, FontFileNameTable.size()> fonts_;
};

}  // namespace screensetup
