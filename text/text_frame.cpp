#include "text/text_frame.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "link/hex.h"
#include "link/number_text.h"
#include "text/font_file_set.h"

namespace screensetup {
namespace {

std::string AbandonRefusal(char16_t code) {
    return "character U+" + FormatHexNumber(code, 4) +
           " abandons the message: its font file marks it so";
}

std::string TooLongRefusal(std::size_t needed) {
    return "message needs " + FormatCount(needed) + " bytes; a frame holds at most " +
           FormatCount(kMaxFrameLength);
}

const char* FaultText(GlyphFault fault) {
    switch (fault) {
        case GlyphFault::RecordSize:
            return "its record size is not from 2 to 80 bytes";
        case GlyphFault::OutsideFile:
            return "its record does not lie whole inside the file";
        case GlyphFault::Width:
            return "its width byte is not a width its record holds";
        case GlyphFault::None:
            break;
    }
    return "";
}

}  // namespace

std::string_view UnusableGlyph::FileName() const {
    return file >= 0 && static_cast<std::size_t>(file) < FontFileNameTable.size()
               ? FontFileNameTable[static_cast<std::size_t>(file)]
               : std::string_view();
}

std::string UnusableGlyph::Describe() const {
    return "U+" + FormatHexNumber(code, 4) + " in " + std::string(FileName()) + ": " +
           FaultText(fault);
}

TextFrameOutcome BuildTextMessageFrame(std::u16string_view text,
                                       const std::filesystem::path& fontFolder, std::uint8_t code) {
    FontFileSet fonts(fontFolder);
    GlyphRecord record{};
    TextFrameOutcome result;

    // The cells go straight into the frame. Most glyphs are about as wide as the
    // seven-column blank: 16 bytes a cell.
    CommandFrame frame =
        BeginCommandFrame(code, std::min(kMaxFrameLength - kFrameOverhead, 16 * text.size()));
    std::size_t needed = kFrameOverhead;  // whole frame, checksum included

    // The whole text is looked up even once the frame is too long: an abandoning
    // character anywhere refuses the message, and the refusal states the full size.
    bool afterBlankCr = false;  // the unit before was a CR drawn blank
    for (const char16_t unit : text) {
        const GlyphLookup glyph = fonts.Find(unit, record);
        if (glyph.width == kAbandonGlyphWidth) {
            result.outcome = FrameOutcome::Refused(AbandonRefusal(unit));
            return result;
        }
        if (glyph.fault != GlyphFault::None) {
            if (result.unusableGlyphs++ == 0) {
                result.firstUnusable = {unit, glyph.file, glyph.fault};
            }
        } else if (!glyph.held) {
            ++result.missingGlyphs;
        }
        // Width 0 draws seven columns from the record, like a missing glyph's seven blank ones.
        const std::size_t width = glyph.width == 0 ? 7 : static_cast<std::size_t>(glyph.width);
        const bool blankBreak =
            glyph.fault == GlyphFault::None && !glyph.held && (unit == u'\r' || unit == u'\n');
        if (blankBreak) {
            if (!(unit == u'\n' && afterBlankCr)) {
                ++result.blankLineBreaks;  // the LF of a CR LF ends the same break
            }
            ++result.blankLineBreakUnits;
            result.blankLineBreakColumns += width + 1;
        }
        afterBlankCr = blankBreak && unit == u'\r';
        const std::size_t cellBytes = 2 * width + 2;
        result.columns += width + 1;
        needed += cellBytes;
        if (needed <= kMaxFrameLength) {
            frame.insert(frame.end(), record.begin() + 2, record.begin() + 2 + 2 * width);
            frame.insert(frame.end(), {0x00, 0x00});  // the blank column after every glyph
        }
    }
    if (needed > kMaxFrameLength) {
        result.outcome = FrameOutcome::Refused(TooLongRefusal(needed));
        return result;
    }

    FinishCommandFrame(frame);
    result.outcome = FrameOutcome::Built(std::move(frame));
    return result;
}

}  // namespace screensetup
