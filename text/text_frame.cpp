#include "text/text_frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "link/hex.h"
#include "text/font_file_set.h"

namespace screensetup {
namespace {

// "65535" -> "65,535".
std::string WithThousands(std::size_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

std::string AbandonRefusal(char16_t code) {
    return "character U+" + FormatHexNumber(code, 4) +
           " abandons the message: its font file marks it so";
}

std::string TooLongRefusal(std::size_t needed) {
    return "message needs " + WithThousands(needed) + " bytes; a frame holds at most " +
           WithThousands(kMaxFrameLength);
}

}  // namespace

TextFrameOutcome BuildTextMessageFrame(std::u16string_view text,
                                       const std::filesystem::path& fontFolder, std::uint8_t code) {
    FontFileSet fonts(fontFolder);
    GlyphRecord record{};
    TextFrameOutcome result;

    std::vector<std::uint8_t> cells;
    // Most glyphs are about as wide as the seven-column blank: 16 bytes a cell.
    cells.reserve(std::min(kMaxFrameLength, 16 * text.size()));
    std::size_t needed = kFrameOverhead;  // whole frame, checksum included

    // The whole text is looked up even once the frame is too long: an abandoning
    // character anywhere refuses the message, and the refusal states the full size.
    for (const char16_t unit : text) {
        const GlyphLookup glyph = fonts.Find(unit, record);
        if (glyph.width == kAbandonGlyphWidth) {
            return {FrameOutcome::Refused(AbandonRefusal(unit)), result.missingGlyphs,
                    result.columns};
        }
        if (!glyph.held) {
            ++result.missingGlyphs;
        }
        // Width 0 draws seven columns from the record, like a missing glyph's seven blank ones.
        const std::size_t width = glyph.width == 0 ? 7 : static_cast<std::size_t>(glyph.width);
        const std::size_t cellBytes = 2 * width + 2;
        result.columns += width + 1;
        needed += cellBytes;
        if (needed <= kMaxFrameLength) {
            cells.insert(cells.end(), record.begin() + 2, record.begin() + 2 + 2 * width);
            cells.insert(cells.end(), {0x00, 0x00});  // the blank column after every glyph
        }
    }
    if (needed > kMaxFrameLength) {
        result.outcome = FrameOutcome::Refused(TooLongRefusal(needed));
        return result;
    }

    result.outcome = FrameOutcome::Built(BuildCommandFrame(code, cells));
    return result;
}

}  // namespace screensetup
