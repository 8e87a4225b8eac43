#include "panel/panel_profile.h"

#include <string>

#include "link/number_text.h"

namespace screensetup {
namespace {

// The number a text holds, when the whole text is one ("64", not "64 dots" or "").
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<int>(LeadingInteger(text));
}

// The picture group as a profile keeps it: the picture its preview shows (an import not
// yet sent, or the picture the last Set took), none when it shows none. The dots of a
// group outside its picture mode would never go out, so they are not kept.
ProfilePicture PictureOf(const PictureGroup& group, int mode, bool pictureMode,
                         std::string& problem, const char* name) {
    ProfilePicture picture;
    picture.mode = mode;
    const auto contrast = WholeNumber(group.contrast);
    const auto fineness = WholeNumber(group.fineness);
    if (!contrast || !fineness) {
        problem = std::string(name) + ": contrast and fineness must be whole numbers";
    } else {
        picture.contrast = *contrast;
        picture.fineness = *fineness;
    }
    if (PictureShown(group, pictureMode)) {
        picture.picture = group.slot.picture;
    }
    return picture;
}

}  // namespace

ProfileReadOutcome ProfileFromPanel(const PanelValues& values) {
    ProfileReadOutcome outcome;
    ScreenProfile& p = outcome.profile;
    std::string problem;
    p.screenBaudIndex = values.link.screenBaud.index;
    p.screenParityIndex = values.link.screenParity.index;
    // The clock texts follow the PC's clock until the operator types a date or time; a
    // profile keeps the rule, not the moment it was saved.
    p.clockRule = ClockRule::PcTime;
    const auto speed = WholeNumber(values.displayMode.scrollSpeed.text);
    const auto spacing = WholeNumber(values.displayMode.spacing);
    if (!speed || !spacing) {
        problem = "display mode: scroll speed and spacing must be whole numbers";
    } else {
        p.scrollSeconds = *speed;
        p.spacing = *spacing;
    }
    p.stableDelayIndex = values.displayMode.stableDelay.index;
    p.unitIndex = values.displayMode.unit.index;
    p.showDate = values.displayMode.showDate;
    p.showTime = values.displayMode.showTime;
    p.showCalendar = values.displayMode.showCalendar;
    p.directionIndex = values.displayMode.direction.index;
    p.messageText = values.message.text;
    p.pictureMessage = PictureOf(values.pictureMessage, 0, true, problem, "picture message");
    p.logo = PictureOf(values.logo.picture, values.logo.mode, values.logo.mode == LOGO_PICTURE,
                       problem, "logo");
    p.noSignal = PictureOf(values.noSignal.picture, values.noSignal.mode,
                           values.noSignal.mode == NO_SIGNAL_PICTURE, problem, "no-signal");
    p.languageIndex = values.language;
    if (problem.empty()) {
        problem = ProfileRangeProblem(p);
    }
    if (!problem.empty()) {
        outcome.refusal = problem;
        outcome.profile = {};
    }
    return outcome;
}

ScreenProfile StartupProfile() {
    return ProfileFromPanel(StartupValues()).profile;
}

}  // namespace screensetup
