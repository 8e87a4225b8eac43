// A screen profile as text: TOML that a person can read and a diff can show, pictures as
// 16 rows of 64 dots ('#' lit, '.' dark), every value by the name the panel shows it.
//
//   format = 1
//   language = "English"
//   [link]      baud, parity                     (sent last)
//   [clock]     rule = "pc" | "fixed", date, time
//   [display]   scroll_seconds, stable_delay, unit, spacing, show_date, show_time,
//               show_calendar, direction
//   [message]   text, or dots (16 rows of the message's columns) from a screen's state
//   [picture]   contrast, fineness, dots          (the message picture)
//   [logo]      mode, contrast, fineness, dots
//   [no_signal] mode, contrast, fineness, dots
//
// Reading refuses, with the line and the reason, a file larger than kLongestProfileFile or
// nested deeper than a profile can be (before it is parsed), text that is no TOML, a file
// of a later format, an unknown key, a value of the wrong kind and a value out of range; a
// key left out keeps its start-up value.
#pragma once

#include <string>
#include <string_view>

#include "profile/profile_refusal.h"
#include "profile/screen_profile.h"

namespace screensetup {

// The profile as text; the same profile always gives the same bytes.
std::string WriteProfileText(const ScreenProfile& profile);

struct ProfileReadOutcome {
    ScreenProfile profile;
    std::string
        refusal;      // one line ("line 4: display.spacing 65 is outside 0-64"); empty when read
    FileRefusal why;  // the same refusal in parts, for wording it in another language
    int messageLine = 0;  // the line of message.text or message.dots; 0 when left out

    bool read() const { return refusal.empty(); }
};

ProfileReadOutcome ReadProfileText(std::string_view text);

// The first value of profile outside what the text can hold ("display.spacing 65 is
// outside 0-64"), or an empty text.
std::string ProfileRangeProblem(const ScreenProfile& profile);

// The item names the text uses, in selector order.
inline constexpr std::string_view kProfileBaudNames[] = {"600",  "1200",  "2400", "4800",
                                                         "9600", "14400", "19200"};
// The screen's parity items are even, odd and none (parity codes 2, 1, 0), as both
// languages of the panel label them.
inline constexpr std::string_view kProfileParityNames[] = {"even", "odd", "none"};
inline constexpr std::string_view kProfileStableDelayNames[] = {"10 s",  "30 s",  "60 s",
                                                                "3 min", "5 min", "always"};
inline constexpr std::string_view kProfileUnitNames[] = {"t", "kg", "none"};
inline constexpr std::string_view kProfileDirectionNames[] = {"right to left", "left to right"};
inline constexpr std::string_view kProfileLanguageNames[] = {"Chinese", "English"};
inline constexpr std::string_view kProfileLogoModeNames[] = {"maker", "none", "picture"};
inline constexpr std::string_view kProfileNoSignalModeNames[] = {"welcome", "dashes", "zero kg",
                                                                 "picture"};

}  // namespace screensetup
