// The frame each Set button sends: the plan of a command from the panel's values.
#include <utility>

#include "link/settings_frames.h"
#include "panel/panel_model.h"
#include "picture/picture_slots.h"

namespace screensetup {
namespace {

// The frame is made at the press and held by value; the builder, run later on the worker thread,
// hands out a copy on each call. It suits commands whose frame needs nothing read at send time.
FrameBuilder Built(CommandFrame frame) {
    return [frame = std::move(frame)] { return FrameOutcome::Built(frame); };
}

// The refusal travels as a builder too, so it is reported through the session like one found while
// building.
FrameBuilder Refused(std::string why) {
    return [why = std::move(why)] { return FrameOutcome::Refused(why); };
}

// The link settings frame, refused unless both values are items of their lists: a rate
// or parity the screen does not know would leave it listening to nothing the PC sends.
FrameBuilder LinkSettingsBuilder(const LinkGroup& link, int language) {
    // ListedItem gives a negative number for a value that is not in the list.
    const int baud = ListedItem(link.screenBaud, SelectorId::ScreenBaud, language);
    const int parity = ListedItem(link.screenParity, SelectorId::ScreenParity, language);
    // The baud is tested first, so when neither value is listed the message names the baud alone.
    if (baud < 0) {
        return Refused(
            FillText(UiText(language, PanelText::ScreenBaudNotListed), {link.screenBaud.text}));
    }
    if (parity < 0) {
        return Refused(
            FillText(UiText(language, PanelText::ScreenParityNotListed), {link.screenParity.text}));
    }
    return Built(BuildLinkSettingsFrame(baud, parity));
}

}  // namespace

int CommandNameText(PanelCommand command) {
    switch (command) {
        case PanelCommand::LinkSettings:
            return UI_TEXT_NAME_LINK_SETTINGS;
        case PanelCommand::Clock:
            return UI_TEXT_NAME_CLOCK;
        case PanelCommand::DisplayMode:
            return UI_TEXT_NAME_DISPLAY_MODE;
        case PanelCommand::TextMessage:
            return UI_TEXT_NAME_TEXT_MESSAGE;
        case PanelCommand::PictureMessage:
            return UI_TEXT_NAME_PICTURE_MESSAGE;
        case PanelCommand::Logo:
            return UI_TEXT_NAME_LOGO;
        case PanelCommand::NoSignal:
            return UI_TEXT_NAME_NO_SIGNAL;
        case PanelCommand::Language:
            return UI_TEXT_NAME_LANGUAGE;
    }
    // Reached for a value outside the enumeration. With no default in the switch, compilers can
    // warn when a new command lacks its case.
    return UI_TEXT_NAME_LANGUAGE;
}

// Everything a builder needs is copied into it, because it runs on the worker thread while the
// panel's values may go on changing. What a builder has to hand back lives in plan.slot or
// plan.text, which the caller shares with it.
CommandPlan PlanCommand(PanelCommand command, const PanelValues& values,
                        const std::filesystem::path& fontFolder, int languageChoice,
                        ClockSource clock) {
    CommandPlan plan;
    plan.request.portName = values.link.port.text;
    plan.request.pcBaudIndex = values.link.pcBaud.index;
    switch (command) {
        case PanelCommand::LinkSettings:
            plan.build = LinkSettingsBuilder(values.link, values.language);
            break;
        case PanelCommand::Clock:
            // Fields the operator did not edit take the clock's reading when the frame is
            // built, not the last tick's, which may be seconds old after other sends.
            plan.build = [texts = values.clock, clock = std::move(clock)] {
                // The captured texts are const inside the lambda, so the merge works on a copy.
                ClockGroup sent = texts;
                // The clock is read when at least one field is unedited. With the date edited and
                // the time not, the typed date goes out with the fresh time; if the reading fails,
                // both texts go as they stood at the press.
                if (clock.now && (!clock.dateEdited || !clock.timeEdited)) {
                    if (const std::optional<ClockTexts> read = clock.now()) {
                        sent.date = clock.dateEdited ? sent.date : read->date;
                        sent.time = clock.timeEdited ? sent.time : read->time;
                    }
                }
                return BuildSetClockFrame(sent.date, sent.time);
            };
            break;
        case PanelCommand::DisplayMode: {
            const DisplayModeGroup& group = values.displayMode;
            // Captured by value below: group refers into the caller's values and must not outlive
            // this call.
            DisplayModeValues mode;
            mode.scrollSpeedText = group.scrollSpeed.text;
            mode.stableDelayIndex = group.stableDelay.index;
            mode.unitIndex = group.unit.index;
            mode.spacingText = group.spacing;
            mode.showDate = group.showDate;
            mode.showTime = group.showTime;
            mode.showCalendar = group.showCalendar;
            mode.directionIndex = group.direction.index;
            plan.build = [mode] { return BuildDisplayModeFrame(mode); };
            break;
        }
        case PanelCommand::TextMessage:
            plan.request.modemLinesOff = true;  // the text message holds DTR and RTS off
            // Filled on the worker thread, so the caller may read it once that thread has been
            // joined.
            plan.text = std::make_shared<TextFrameOutcome>();
            plan.build = [text = values.message.text, fontFolder, built = plan.text] {
                *built = BuildTextMessageFrame(text, fontFolder);
                return built->outcome;
            };
            break;
        case PanelCommand::PictureMessage:
            // The builder works on this copy; the panel's own slot stays untouched until Finish
            // writes the copy back.
            plan.slot = std::make_shared<PictureSlot>(values.pictureMessage.slot);
            plan.build = [slot = plan.slot] {
                return FrameOutcome::Built(TakePictureMessageFrame(*slot));
            };
            break;
        case PanelCommand::Logo:
            plan.slot = std::make_shared<PictureSlot>(values.logo.picture.slot);
            plan.build = [mode = values.logo.mode, slot = plan.slot] {
                return FrameOutcome::Built(TakeLogoFrame(mode, *slot));
            };
            break;
        case PanelCommand::NoSignal:
            plan.slot = std::make_shared<PictureSlot>(values.noSignal.picture.slot);
            plan.build = [mode = values.noSignal.mode, slot = plan.slot] {
                return FrameOutcome::Built(TakeNoSignalFrame(mode, *slot));
            };
            break;
        case PanelCommand::Language:
            // Takes the language just chosen, not values.language, which Finish changes after the
            // send.
            plan.build = Built(BuildLanguageFrame(languageChoice));
            break;
    }
    return plan;
}

}  // namespace screensetup
