// The three screen settings commands: link settings, clock and display mode.
// Each builder returns the frame, or the reason nothing is sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/command_frame.h"

namespace screensetup {

// Month lengths of a common year, then of a leap year; index leap * 12 + month - 1.
inline constexpr std::array<std::uint32_t, 24> DaysInMonthTable = {
    31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31,   // common year
    31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // leap year

// CMD_LINK_SETTINGS: the screen's own baud index (order of BaudRateTable) and parity
// index, each as a selection byte (-1, no selection, gives 0xFF).
CommandFrame BuildLinkSettingsFrame(int screenBaudIndex, int screenParityIndex);

// The first three numbers of a clock text split at "-" and ":" (both separators count
// in both texts, a run of separators is one, "-" is never a sign), each as a number in
// a text kept as its low eight bits, beside the whole number for range checks. Refused
// when the text holds fewer than three.
struct ClockFields {
    std::array<std::uint8_t, 3> values{};
    std::array<long long, 3> numbers{};  // as typed, saturated at the limits of long long
    bool complete = false;
};
ClockFields SplitClockText(std::string_view text);

// CMD_SET_CLOCK from a date text (year within the century, month, day) and a time
// text (hour, minute, second). Refused when a field is out of range or missing,
// e.g. "day 31 is not in month 4", or does not fit a byte, e.g. "year 300 is not 0-99".
FrameOutcome BuildSetClockFrame(std::string_view dateText, std::string_view timeText);

// What the display mode command takes from the panel.
struct DisplayModeValues {
    std::string scrollSpeedText = "2";  // seconds per screen; sent as the number minus one
    int stableDelayIndex = 2;           // 10 s, 30 s, 60 s, 3 min, 5 min, always
    int unitIndex = 1;                  // t, kg, none
    std::string spacingText = "64";     // dots between looped items, at most 64
    bool showDate = false;
    bool showTime = false;
    bool showCalendar = false;
    int directionIndex = 0;  // right to left, left to right
};

// CMD_DISPLAY_MODE. Refused when the spacing number exceeds 64 ("spacing 65 exceeds 64"),
// or when the spacing or scroll speed does not fit a byte ("spacing 300 is not 0-64",
// "scroll speed 300 is not 0-255"); a number that fits keeps its byte rule.
FrameOutcome BuildDisplayModeFrame(const DisplayModeValues& values);

// CMD_LANGUAGE: 0 Chinese, 1 English (the language selector's index, as a selection byte).
CommandFrame BuildLanguageFrame(int languageIndex);

}  // namespace screensetup
