// Glyph font files: up to ten binary files "TrueType01.txt" ... "TrueType10.txt" in one
// folder, each holding one contiguous range of UTF-16 code units as fixed-size records.
//
// File layout (little-endian): a 40-byte FontFileHeader, then from the data offset on
// one GlyphRecord of record-size bytes per code from the first to the last code.
// A record is: width (signed byte), one byte not read, then two bytes per column
// (rows 0-7 in the first byte, rows 8-15 in the second, row 0 in the lowest bit).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace screensetup {

inline constexpr std::array<std::string_view, 10> FontFileNameTable = {
    "TrueType01.txt", "TrueType02.txt", "TrueType03.txt", "TrueType04.txt", "TrueType05.txt",
    "TrueType06.txt", "TrueType07.txt", "TrueType08.txt", "TrueType09.txt", "TrueType10.txt"};

inline constexpr std::uint32_t FontFileMagic = 0x5A4B;  // bytes 4B 5A 00 00

struct FontFileHeader {
    std::uint32_t magic = FontFileMagic;
    std::uint32_t reserved0 = 0;
    std::int32_t dataOffset = 40;
    std::int32_t recordSize = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::int32_t firstCode = 0;
    std::int32_t lastCode = -1;
    std::uint32_t reserved3 = 0;
    std::uint32_t reserved4 = 0;
};
inline constexpr std::size_t kFontFileHeaderSize = 40;

inline constexpr std::size_t kGlyphRecordCapacity = 80;  // the largest usable record
inline constexpr int kMaxGlyphWidth = 38;                // (80 - 2) / 2 columns
inline constexpr int kMissingGlyphWidth = 7;             // blank columns for a miss
inline constexpr int kAbandonGlyphWidth = -1;            // width byte 0xFF

using GlyphRecord = std::array<std::uint8_t, kGlyphRecordCapacity>;

// Looks code up in the font files of folder, in table order; the first file whose
// magic matches and whose range holds the code decides. Returns the record's width
// byte as a signed value (0 and -1 included) with the record in record, or, on a miss,
// kMissingGlyphWidth with record all zero. A file shorter than its header is passed
// over. A record that cannot be read whole, lies outside its file (a negative data offset
// included), has fewer than 2 or more than kGlyphRecordCapacity bytes or fewer than its
// width's columns, and a width byte from 0x27 to 0xFE, count as a miss of the whole
// lookup, not a reason to try the next file.
int FindGlyph(char16_t code, GlyphRecord& record,
              const std::filesystem::path& folder = std::filesystem::path("."));

// The same lookup over font files already in memory (index i is FontFileNameTable[i];
// an empty span is an absent file).
int FindGlyphInFiles(char16_t code, GlyphRecord& record,
                     std::span<const std::span<const std::uint8_t>> files);

}  // namespace screensetup
