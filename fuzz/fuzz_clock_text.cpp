// The number-in-a-text reader and the clock and display-mode texts on any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "link/number_text.h"
#include "link/settings_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Where the integer did not saturate, its low byte is the byte the frames carry.
    const long long value = screensetup::LeadingInteger(text);
    if (value != std::numeric_limits<long long>::max() &&
        value != std::numeric_limits<long long>::min() &&
        static_cast<std::uint8_t>(value) != screensetup::NumberInTextByte(text)) {
        std::abort();
    }

    const std::size_t half = size / 2;
    const auto clock = screensetup::BuildSetClockFrame(text.substr(0, half), text.substr(half));
    if (clock.built() == clock.frame.empty() || (clock.built() && clock.frame.size() != 13)) {
        std::abort();
    }
    screensetup::DisplayModeValues mode;
    mode.scrollSpeedText = std::string(text.substr(0, half));
    mode.spacingText = std::string(text.substr(half));
    const auto built = screensetup::BuildDisplayModeFrame(mode);
    if (built.built() && (built.frame.size() != 15 || built.frame[9] > 128)) {
        std::abort();
    }
    return 0;
}
