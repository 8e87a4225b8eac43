// Writes glyph font files in the layout FindGlyph reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "text/glyph_font.h"

namespace screensetup {

// One glyph: its columns, two bytes each (rows 0-7, rows 8-15; row 0 in the lowest bit).
struct GlyphColumns {
    std::vector<std::uint8_t> columnBytes;  // 2 * width bytes, width <= kMaxGlyphWidth
};

// The bytes of a font file holding glyphs[i] for code firstCode + i, with records
// of recordSize bytes (at least 2 + 2 * the widest glyph, at most kGlyphRecordCapacity).
// A glyph with no columns gets width byte 0 (drawn seven columns wide from its zero
// padding). Empty when the glyphs do not fit: a record size outside 2..80, a glyph with
// an odd number of column bytes or wider than its record, or codes past 0xFFFF.
std::vector<std::uint8_t> BuildFontFile(char16_t firstCode, const std::vector<GlyphColumns>& glyphs,
                                        int recordSize);

}  // namespace screensetup
