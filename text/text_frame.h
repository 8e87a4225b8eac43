// The text message command: every UTF-16 code unit of the message becomes a cell of
// glyph columns followed by one blank column, sent as CMD_TEXT_MESSAGE.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "link/command_frame.h"
#include "text/font_file_set.h"
#include "text/glyph_font.h"

namespace screensetup {

// A character whose font file holds it with a record that cannot be drawn.
struct UnusableGlyph {
    char16_t code = 0;
    int file = -1;  // index into FontFileNameTable
    GlyphFault fault = GlyphFault::None;

    std::string_view FileName() const;  // "TrueType01.txt"
    // "U+0041 in TrueType01.txt: its record does not lie whole inside the file".
    std::string Describe() const;
};

struct TextFrameOutcome {
    FrameOutcome outcome;           // the frame, or why nothing is sent
    std::size_t missingGlyphs = 0;  // code units no font file holds (drawn blank)
    // The line breaks among them (CR LF, or a CR or LF alone, each one break), their code
    // units and the blank columns they take: the screen has one line, so a break it has no
    // glyph for is a gap, not a fault of the message.
    std::size_t blankLineBreaks = 0;
    std::size_t blankLineBreakUnits = 0;
    std::size_t blankLineBreakColumns = 0;
    // Code units a font file holds but with a record that cannot be drawn (drawn blank),
    // and the first of them.
    std::size_t unusableGlyphs = 0;
    UnusableGlyph firstUnusable;
    std::size_t columns = 0;  // dot columns of the message, blank columns included
};

// Builds the frame for text with the font files of fontFolder. Refused when a glyph
// has width byte 0xFF ("character U+0041 abandons the message") or when the frame
// would exceed kMaxFrameLength ("message needs 70,001 bytes; a frame holds at most
// 65,535").
TextFrameOutcome BuildTextMessageFrame(std::u16string_view text,
                                       const std::filesystem::path& fontFolder,
                                       std::uint8_t code = CMD_TEXT_MESSAGE);

}  // namespace screensetup
