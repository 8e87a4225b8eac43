// The font files of one folder held open for a run of lookups (one text frame build),
// so that each file is opened and its header read once rather than once per character.
// Lookups give exactly what FindGlyph gives; a file changed after construction is
// seen by the next FontFileSet.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>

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
        std::unique_ptr<std::ifstream> stream;
    };
    struct Remembered {
        GlyphLookup lookup;
        GlyphRecord record;
    };

    std::array<std::optional<OpenFont>, FontFileNameTable.size()> fonts_;
    // Messages repeat characters; each code is read from its file once per set.
    std::unordered_map<char16_t, Remembered> seen_;
};

}  // namespace screensetup
