// A screen profile: every value the panel sends to one screen, kept together so that a
// screen can be set up again, or many screens alike, in one go. Written and read as a
// TOML text (profile_text.h), sent as the panel's own frames (profile_frames.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/settings_frames.h"
#include "picture/picture_packing.h"
#include "picture/picture_slots.h"

namespace screensetup {

// The format version a profile names in its `format` key. A file of a later version is
// refused rather than half understood.
inline constexpr int kProfileFormat = 1;

// Where the clock frame's date and time come from.
enum class ClockRule {
    PcTime,  // the PC's local time at the moment the clock frame is sent
    Fixed,   // the date and time texts of the profile
};

// One picture group: its mode (logo and no-signal screen only), the import's contrast and
// fineness, and the picture, when one was imported.
struct ProfilePicture {
    int mode = 0;        // LogoMode or NoSignalMode; unused for the message picture
    int contrast = 100;  // effect level, 1-250
    int fineness = 3;    // picture area, 1-5
    std::optional<MonoPicture> picture;

    bool operator==(const ProfilePicture&) const = default;
};

// The members' defaults are the panel's start-up values (StartupProfile, in
// panel/panel_profile.h), for the keys a profile leaves out.
struct ScreenProfile {
    // Link settings the screen is told to take: selector indexes (BaudRateTable order;
    // parity even, odd, none). Sent last, since the screen listens at them from then on.
    int screenBaudIndex = 0;
    int screenParityIndex = 0;

    ClockRule clockRule = ClockRule::PcTime;
    std::string date;  // "yy-mm-dd", for ClockRule::Fixed
    std::string time;  // "hh:mm:ss", for ClockRule::Fixed

    int scrollSeconds = 2;     // seconds per screen
    int stableDelayIndex = 2;  // 10 s, 30 s, 60 s, 3 min, 5 min, always
    int unitIndex = 1;         // t, kg, none
    int spacing = 64;          // dots between looped items
    bool showDate = false;
    bool showTime = false;
    bool showCalendar = false;
    int directionIndex = 0;  // right to left, left to right

    // The message as text (UTF-16 code units, a line break as CR LF), or, from a screen
    // that keeps only what it was sent, as its dot columns (two bytes per column).
    std::u16string messageText;
    std::optional<std::vector<std::uint8_t>> messageColumns;

    ProfilePicture pictureMessage{};
    ProfilePicture logo{LOGO_MAKER, 100, 3, std::nullopt};
    ProfilePicture noSignal{NO_SIGNAL_WELCOME, 100, 3, std::nullopt};

    int languageIndex = 1;  // 0 Chinese, 1 English

    bool operator==(const ScreenProfile&) const = default;
};

// The display mode frame's values from a profile.
DisplayModeValues ProfileDisplayMode(const ScreenProfile& profile);

}  // namespace screensetup
