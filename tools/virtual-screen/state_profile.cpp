/*
 * Turns decoded commands into a screen profile, one event at a time. ReceivedProfile::Take works
 * on a copy of the profile, picks the helper that suits the command's fields, and stores the copy
 * only if the values were accepted and differ from what was there. The helpers check each value
 * against the profile's own name tables and limits before they write, so a refused command leaves
 * no trace.
 */
#include "tools/virtual-screen/state_profile.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "link/settings_frames.h"
#include "panel/panel_profile.h"
#include "profile/profile_text.h"

namespace screensetup::virtual_screen {
namespace {

// The limit is the length of the table itself: with seven names, 0 to 6 pass while -1 and 7 do
// not.
template <typename Names>
bool Within(int index, const Names& names) {
    return index >= 0 && index < static_cast<int>(std::size(names));
}

// Pads to two digits but does not cut: 5 becomes "05", while 105 stays "105".
std::string TwoDigits(int a, int b, int c, char separator) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", a, separator, b, separator, c);
    return text;
}

bool TakeLink(const LinkSettingsFields& link, ScreenProfile& p) {
    if (!Within(link.baudIndex, kProfileBaudNames) ||
        !Within(link.parityIndex, kProfileParityNames)) {
        return false;
    }
    p.screenBaudIndex = link.baudIndex;
    p.screenParityIndex = link.parityIndex;
    return true;
}

bool TakeClock(const ClockSettingFields& clock, ScreenProfile& p) {
    const std::string date = TwoDigits(clock.year - 2000, clock.month, clock.day, '-');
    const std::string time = TwoDigits(clock.hour, clock.minute, clock.second, ':');
    // The frame is built only to learn whether this date and time can be sent, then dropped. 5
    // March 2024 is tried as "24-03-05".
    if (!BuildSetClockFrame(date, time).built()) {
        return false;
    }
    p.clockRule = ClockRule::Fixed;
    p.date = date;
    p.time = time;
    return true;
}

bool TakeMode(const DisplayModeFields& mode, ScreenProfile& p) {
    // Everything is checked before the first assignment, so p is never left half changed. An odd
    // spacing byte is refused even when the dots are within 64.
    if (mode.scrollSeconds < 1 || mode.scrollSeconds > 255 ||
        !Within(mode.stableDelayIndex, kProfileStableDelayNames) ||
        !Within(mode.unitIndex, kProfileUnitNames) || mode.spacingByte % 2 != 0 ||
        mode.spacingDots > 64 || !Within(mode.directionIndex, kProfileDirectionNames)) {
        return false;
    }
    p.scrollSeconds = mode.scrollSeconds;
    p.stableDelayIndex = mode.stableDelayIndex;
    p.unitIndex = mode.unitIndex;
    p.spacing = mode.spacingDots;
    p.showDate = mode.showDate;
    p.showTime = mode.showTime;
    p.showCalendar = mode.showCalendar;
    p.directionIndex = mode.directionIndex;
    return true;
}

// A picture of no lit dot is what a frame without a picture carries.
std::optional<MonoPicture> ShownPicture(const MonoPicture& picture) {
    // A set bit is a dark dot, so a single cleared bit is enough to make it a picture.
    const bool blank =
        std::all_of(picture.begin(), picture.end(), [](std::uint8_t b) { return b == 0xFF; });
    return blank ? std::nullopt : std::optional<MonoPicture>(picture);
}

template <typename Names>
bool TakeScreenPicture(const ScreenPictureFields& fields, const Names& modes, ProfilePicture& to) {
    if (!Within(fields.mode, modes)) {
        return false;
    }
    to.mode = fields.mode;
    // A mode that shows no picture also clears the one held from an earlier command.
    to.picture = fields.pictureMode ? ShownPicture(fields.picture) : std::nullopt;
    return true;
}

}  // namespace

ReceivedProfile::ReceivedProfile() : profile_(StartupProfile()) {}

bool ReceivedProfile::Take(const DecodedEvent& event) {
    const DecodedCommand* command = event.command();
    if (command == nullptr || !command->checksumOk) {
        return false;
    }
    // The helpers write to this copy, which also lets the comparison below tell a repeated command
    // from a new one.
    ScreenProfile next = profile_;
    bool taken = false;
    if (const auto* link = std::get_if<LinkSettingsFields>(&command->fields)) {
        taken = TakeLink(*link, next);
    } else if (const auto* clock = std::get_if<ClockSettingFields>(&command->fields)) {
        taken = TakeClock(*clock, next);
    } else if (const auto* mode = std::get_if<DisplayModeFields>(&command->fields)) {
        taken = TakeMode(*mode, next);
    } else if (const auto* language = std::get_if<LanguageFields>(&command->fields)) {
        taken = Within(language->index, kProfileLanguageNames);
        next.languageIndex = taken ? language->index : next.languageIndex;
    } else if (const auto* text = std::get_if<TextFields>(&command->fields)) {
        // Only dots arrive, so any earlier text is dropped and the column bytes stand for the
        // message.
        next.messageText.clear();
        next.messageColumns = text->columnBytes;
        taken = true;
    } else if (const auto* picture = std::get_if<PictureMessageFields>(&command->fields)) {
        next.pictureMessage.picture = picture->picture;
        taken = true;
    } else if (const auto* screen = std::get_if<ScreenPictureFields>(&command->fields)) {
        // The logo and the no-signal picture share one field type, so the command code decides
        // which of them is meant and which table of modes applies.
        taken = command->code == CMD_LOGO
                    ? TakeScreenPicture(*screen, kProfileLogoModeNames, next.logo)
                    : TakeScreenPicture(*screen, kProfileNoSignalModeNames, next.noSignal);
    }
    // Fields of a kind not handled above leave taken false and end here as well.
    if (!taken || next == profile_) {
        return false;
    }
    profile_ = std::move(next);
    return true;
}

}  // namespace screensetup::virtual_screen
