/*
 * Keeps what the received frames leave on the screen and computes from it the dots and texts to
 * draw. Apply is the step that changes the state, storing each accepted event over the earlier one
 * of its kind. The scrolling functions hold no state: ScrolledColumns turns elapsed time into a
 * column count, and ScrollingDotLit takes such a count to decide on a single dot.
 */
#include "tools/virtual-screen/screen_state.h"

#include <algorithm>
#include <type_traits>

#include "link/command_frame.h"

namespace screensetup::virtual_screen {

DisplayModeFields ScreenState::DefaultDisplayMode() {
    DisplayModeFields mode;
    mode.scrollSeconds = 2;
    mode.stableDelayIndex = 2;
    // The index and its text are separate fields, so change both together; WeightText, for one,
    // reads only the unit's text.
    mode.stableDelay = "60 s";
    mode.unitIndex = 1;
    mode.unit = "kg";
    mode.spacingByte = 128;
    mode.spacingDots = 64;
    mode.direction = "right to left";
    return mode;
}

bool ScreenState::Apply(const DecodedEvent& event) {
    if (const IndicatorReading* reading = event.reading()) {
        weight = *reading;
        return true;
    }
    const DecodedCommand* command = event.command();
    // Readings have returned above, so the checksum test applies to commands alone.
    if (command == nullptr || !command->checksumOk) {
        return false;
    }
    return std::visit(
        [this, code = command->code](const auto& f) {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, LinkSettingsFields>) {
                link = f;
            } else if constexpr (std::is_same_v<T, ClockSettingFields>) {
                clock = f;
            } else if constexpr (std::is_same_v<T, DisplayModeFields>) {
                mode = f;
            } else if constexpr (std::is_same_v<T, LanguageFields>) {
                language = f;
            } else if constexpr (std::is_same_v<T, TextFields>) {
                // The columns stay stored while a picture is shown, which lets a withdrawn picture
                // give way to the text again.
                textColumns = f.columnBytes;
                shown = MessageShown::Text;
            } else if constexpr (std::is_same_v<T, PictureMessageFields>) {
                if (f.picture) {
                    picture = *f.picture;
                    shown = MessageShown::Picture;
                } else {
                    // The picture is withdrawn; the text, if any, takes its place again.
                    shown = textColumns.empty() ? MessageShown::Nothing : MessageShown::Text;
                }
            } else if constexpr (std::is_same_v<T, ScreenPictureFields>) {
                (code == CMD_LOGO ? logo : noSignal) = f;
            } else {
                // Other kinds of fields leave the state untouched, and the caller learns that
                // nothing changed.
                return false;
            }
            return true;
        },
        command->fields);
}

bool ScrollingDotLit(const std::vector<std::uint8_t>& textColumns, int spacing, bool leftToRight,
                     int width, long long scrolled, int column, int row) {
    // Each column takes two bytes.
    const long long length = static_cast<long long>(textColumns.size() / 2);
    if (length == 0 || column < 0 || column >= width) {
        return false;
    }
    // One loop is the text, then the spacing. Right to left, the text's first column
    // enters at the right edge; left to right, its last column enters at the left edge.
    const long long period = length + std::max(spacing, 0);
    // On 64 columns with scrolled 1, right to left gives column 63 the index 63 - 64 + 1 = 0. Left
    // to right with 10 text columns, column 0 gets 0 - 1 + 10 = 9, the last one.
    long long index = leftToRight ? column - scrolled + length : column - width + scrolled;
    index %= period;
    // The remainder keeps the sign of the dividend: -64 % 20 is -4, which becomes 16.
    if (index < 0) {
        index += period;
    }
    // Indexes from length up to the period fall in the spacing and are dark.
    return index < length && IsColumnDotLit(textColumns, static_cast<std::size_t>(index), row);
}

long long ScrolledColumns(long long millis, int secondsPerScreen, int width) {
    // At least one second per screen, so the division below never meets a zero.
    const long long perScreen = std::max(secondsPerScreen, 1) * 1000LL;
    // Multiplying first keeps the fraction: 500 ms at 2 s for 64 columns is 32,000 / 2,000 = 16,
    // while dividing first would give 0.
    return millis * width / perScreen;
}

std::string WeightText(const ScreenState& state) {
    if (!state.weight) {
        return {};
    }
    // A unit of "none" is treated like an empty one, so no trailing space follows the number.
    const std::string unit(state.mode.unit == "none" ? std::string_view{} : state.mode.unit);
    return state.weight->text + (unit.empty() ? "" : " " + unit);
}

}  // namespace screensetup::virtual_screen
