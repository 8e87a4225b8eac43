/*
 * Builds a font file in memory: a header of ten 32-bit fields, then one fixed-size record per
 * glyph for consecutive codes from firstCode on. All input is checked before the first byte is
 * appended, so the caller gets either a whole file or an empty vector. Writing it to disk is left
 * to the caller.
 */
#include "text/font_file_writer.h"

#include <algorithm>

namespace screensetup {
namespace {

void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Each column takes two bytes behind the record's two leading ones: a glyph 7 wide has 14 bytes
// and needs a recordSize of at least 16.
bool GlyphFits(const GlyphColumns& glyph, int recordSize) {
    const std::size_t bytes = glyph.columnBytes.size();
    return bytes % 2 == 0 && bytes / 2 <= static_cast<std::size_t>(kMaxGlyphWidth) &&
           2 + bytes <= static_cast<std::size_t>(recordSize);
}

}  // namespace

std::vector<std::uint8_t> BuildFontFile(char16_t firstCode, const std::vector<GlyphColumns>& glyphs,
                                        int recordSize) {
    // Codes end at 0xFFFF: from 0xFFFE two are left, so three glyphs are refused.
    const std::size_t codesLeft = 0x10000 - std::size_t{firstCode};
    if (recordSize < 2 || recordSize > static_cast<int>(kGlyphRecordCapacity) ||
        glyphs.size() > codesLeft ||
        !std::all_of(glyphs.begin(), glyphs.end(),
                     [&](const GlyphColumns& glyph) { return GlyphFits(glyph, recordSize); })) {
        return {};
    }

    // lastCode is inclusive: three glyphs from 0x41 end at 0x43.
    const FontFileHeader header{
        .recordSize = recordSize,
        .firstCode = firstCode,
        .lastCode = static_cast<std::int32_t>(firstCode + glyphs.size()) - 1,
    };
    std::vector<std::uint8_t> file;
    file.reserve(kFontFileHeaderSize + glyphs.size() * static_cast<std::size_t>(recordSize));
    for (const std::uint32_t field :
         {header.magic, header.reserved0, static_cast<std::uint32_t>(header.dataOffset),
          static_cast<std::uint32_t>(header.recordSize), header.reserved1, header.reserved2,
          static_cast<std::uint32_t>(header.firstCode), static_cast<std::uint32_t>(header.lastCode),
          header.reserved3, header.reserved4}) {
        AppendLittleEndian32(file, field);
    }

    for (const auto& glyph : glyphs) {
        const std::size_t recordStart = file.size();
        file.push_back(static_cast<std::uint8_t>(glyph.columnBytes.size() / 2));
        file.push_back(0);
        file.insert(file.end(), glyph.columnBytes.begin(), glyph.columnBytes.end());
        // Zeros fill the record, so record n starts n * recordSize bytes after the header.
        file.resize(recordStart + static_cast<std::size_t>(recordSize), 0);
    }
    return file;
}

}  // namespace screensetup
