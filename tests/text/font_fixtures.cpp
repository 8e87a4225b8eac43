/*
 * Builds font file bytes in memory. UniformFont hands computed glyphs to BuildFontFile, which
 * returns an empty vector for a layout it refuses, while RawHeader writes whatever fields it is
 * given, so tests can describe broken files.
 */
#include "tests/text/font_fixtures.h"

namespace screensetup::testing {

GlyphColumns Columns(std::initializer_list<std::uint8_t> bytes) {
    return GlyphColumns{bytes};
}

std::vector<std::uint8_t> UniformFont(char16_t firstCode, std::size_t count, int width,
                                      int recordSize, std::uint8_t marker) {
    std::vector<GlyphColumns> glyphs(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (int j = 0; j < 2 * width; ++j) {
            // Two bytes per column. With firstCode 0x41 and marker 0, byte 2 of the second glyph
            // is 0x41 + 1 + 2 = 0x44; sums above 0xFF keep their low byte.
            glyphs[i].columnBytes.push_back(static_cast<std::uint8_t>(firstCode + i + j + marker));
        }
    }
    return BuildFontFile(firstCode, glyphs, recordSize);
}

void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    // Only ever grows the vector, so patching a field of a finished file leaves its records in
    // place.
    if (bytes.size() < offset + 4) {
        bytes.resize(offset + 4);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first: 0x1234 is stored as 34 12 00 00.
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> RawHeader(std::int32_t dataOffset, std::int32_t recordSize,
                                    std::int32_t firstCode, std::int32_t lastCode,
                                    std::uint32_t magic) {
    std::vector<std::uint8_t> header(kFontFileHeaderSize, 0);
    PutLittleEndian32(header, kMagicField, magic);
    PutLittleEndian32(header, kDataOffsetField, static_cast<std::uint32_t>(dataOffset));
    PutLittleEndian32(header, kRecordSizeField, static_cast<std::uint32_t>(recordSize));
    PutLittleEndian32(header, kFirstCodeField, static_cast<std::uint32_t>(firstCode));
    PutLittleEndian32(header, kLastCodeField, static_cast<std::uint32_t>(lastCode));
    return header;
}

}  // namespace screensetup::testing
