// Font files made at run time for the text tests: well-formed ones through BuildFontFile,
// hostile ones by writing header fields by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "text/font_file_writer.h"

namespace screensetup::testing {

GlyphColumns Columns(std::initializer_list<std::uint8_t> bytes);

// count glyphs from firstCode, all width columns wide; column byte j of the glyph for
// code c is (c + j + marker) & 0xFF, so a record shows which code and file it came from.
std::vector<std::uint8_t> UniformFont(char16_t firstCode, std::size_t count, int width,
                                      int recordSize, std::uint8_t marker = 0);

// A 40-byte header with the given fields, reserved fields zero.
std::vector<std::uint8_t> RawHeader(std::int32_t dataOffset, std::int32_t recordSize,
                                    std::int32_t firstCode, std::int32_t lastCode,
                                    std::uint32_t magic = FontFileMagic);

void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

// Header field offsets.
inline constexpr std::size_t kMagicField = 0;
inline constexpr std::size_t kDataOffsetField = 8;
inline constexpr std::size_t kRecordSizeField = 12;
inline constexpr std::size_t kFirstCodeField = 24;
inline constexpr std::size_t kLastCodeField = 28;

}  // namespace screensetup::testing
