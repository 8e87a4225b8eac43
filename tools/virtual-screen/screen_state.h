// What the virtual screen shows, as the frames it received leave it: the message (a text
// scrolling in the set direction and speed, or a picture), the weight, the clock, the
// language, and the start-up logo and no-signal pictures. Frames with a bad checksum and
// stream errors change nothing, as a screen would ignore them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decoder/frame_decoder.h"

namespace screensetup::virtual_screen {

inline constexpr int kScreenRows = 16;

enum class MessageShown { Nothing, Text, Picture };

struct ScreenState {
    MessageShown shown = MessageShown::Nothing;
    std::vector<std::uint8_t> textColumns;  // the last text message, wire columns
    MonoPicture picture{};                  // the last message picture
    DisplayModeFields mode = DefaultDisplayMode();
    std::optional<ClockSettingFields> clock;
    std::optional<IndicatorReading> weight;
    std::optional<LanguageFields> language;
    std::optional<LinkSettingsFields> link;
    std::optional<ScreenPictureFields> logo;
    std::optional<ScreenPictureFields> noSignal;

    // Takes one event into the state; false when it changed nothing.
    bool Apply(const DecodedEvent& event);

    // The mode a screen starts with: what the panel sends before anyone changes it.
    static DisplayModeFields DefaultDisplayMode();
};

// Whether dot (column, row) of a screen `width` columns wide is lit while the message
// text has scrolled by `scrolled` columns. The text loops with `spacing` blank columns
// between its end and its next start; right to left it enters at the right edge.
bool ScrollingDotLit(const std::vector<std::uint8_t>& textColumns, int spacing, bool leftToRight,
                     int width, long long scrolled, int column, int row);

// Columns scrolled after `millis` milliseconds at `secondsPerScreen` for a screen
// `width` columns wide.
long long ScrolledColumns(long long millis, int secondsPerScreen, int width);

// The weight as the screen would show it, with the unit of the display mode: "-1.23 kg".
std::string WeightText(const ScreenState& state);

}  // namespace screensetup::virtual_screen
