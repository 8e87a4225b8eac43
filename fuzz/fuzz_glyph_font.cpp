// Glyph lookup over up to three fuzzed font files held in memory. Every lookup must
// give a width the text frame can use, or the blank glyph, and stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "text/glyph_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    // Two cut points split the rest of the input into three files.
    const std::size_t rest = size - 6;
    std::size_t cutA = (data[0] | (data[1] << 8)) % (rest + 1);
    std::size_t cutB = (data[2] | (data[3] << 8)) % (rest + 1);
    if (cutA > cutB) {
        std::swap(cutA, cutB);
    }
    const char16_t probe = static_cast<char16_t>(data[4] | (data[5] << 8));
    const std::uint8_t* body = data + 6;
    const std::vector<std::span<const std::uint8_t>> files = {std::span(body, cutA),
                                                              std::span(body + cutA, cutB - cutA),
                                                              std::span(body + cutB, rest - cutB)};

    for (const char16_t code : {probe, char16_t{0x41}, char16_t{0x20}, char16_t{0xFFFF}}) {
        screensetup::GlyphRecord record;
        const int width = screensetup::FindGlyphInFiles(code, record, files);
        if (width < -1 || width > screensetup::kMaxGlyphWidth) {
            std::abort();
        }
    }
    return 0;
}
