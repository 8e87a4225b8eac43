/*
 * Turns a profile's settings into finished command frames, walking kProfileSendOrder and building
 * each part through one switch. The first part that cannot be built ends the walk and empties the
 * list, so a caller gets either the whole set or a refusal. The clock has its own entry point
 * because the sender builds a PC-time clock again at the moment of sending, with a later time than
 * the one used here.
 */
#include "profile/profile_frames.h"

#include <utility>

#include "picture/picture_slots.h"

namespace screensetup {
namespace {

// Without a picture the slot goes to the frame builders just as it is default-constructed.
PictureSlot SlotOf(const ProfilePicture& picture) {
    PictureSlot slot;
    if (picture.picture) {
        slot.picture = *picture.picture;
        slot.ready = true;  // an imported picture that has not gone out yet
    }
    return slot;
}

FrameOutcome BuildPart(ProfilePart part, const ScreenProfile& profile,
                       const std::filesystem::path& fontFolder,
                       const std::optional<ClockTexts>& now, TextFrameOutcome& text) {
    switch (part) {
        case ProfilePart::Clock:
            return BuildProfileClockFrame(profile, now);
        case ProfilePart::DisplayMode:
            return BuildDisplayModeFrame(ProfileDisplayMode(profile));
        case ProfilePart::TextMessage:
            // Ready columns win over messageText and need no font files; text then keeps its
            // defaults, so there are no glyph notes.
            if (profile.messageColumns) {
                return FrameOutcome::Built(
                    BuildCommandFrame(CMD_TEXT_MESSAGE, *profile.messageColumns));
            }
            text = BuildTextMessageFrame(profile.messageText, fontFolder);
            // Only the outcome leaves; the rest of text stays with the caller, which keeps it as
            // the message's glyph notes.
            return std::exchange(text.outcome, {});
        case ProfilePart::PictureMessage:
            return FrameOutcome::Built(BuildPictureMessageFrame(SlotOf(profile.pictureMessage)));
        case ProfilePart::Logo:
            return FrameOutcome::Built(BuildLogoFrame(profile.logo.mode, SlotOf(profile.logo)));
        case ProfilePart::NoSignal:
            return FrameOutcome::Built(
                BuildNoSignalFrame(profile.noSignal.mode, SlotOf(profile.noSignal)));
        case ProfilePart::Language:
            return FrameOutcome::Built(BuildLanguageFrame(profile.languageIndex));
        case ProfilePart::LinkSettings:
            return FrameOutcome::Built(
                BuildLinkSettingsFrame(profile.screenBaudIndex, profile.screenParityIndex));
    }
    // Every case above returns, so only a value outside the enumerators gets here.
    return FrameOutcome::Refused("unknown part");
}

}  // namespace

std::string_view ProfilePartName(ProfilePart part) {
    switch (part) {
        case ProfilePart::Clock:
            return "clock";
        case ProfilePart::DisplayMode:
            return "display mode";
        case ProfilePart::TextMessage:
            return "text message";
        case ProfilePart::PictureMessage:
            return "picture message";
        case ProfilePart::Logo:
            return "logo";
        case ProfilePart::NoSignal:
            return "no-signal screen";
        case ProfilePart::Language:
            return "language";
        case ProfilePart::LinkSettings:
            return "link settings";
    }
    return "";
}

FrameOutcome BuildProfileClockFrame(const ScreenProfile& profile,
                                    const std::optional<ClockTexts>& now) {
    if (profile.clockRule == ClockRule::Fixed) {
        return BuildSetClockFrame(profile.date, profile.time);
    }
    // A fixed clock has returned by now, so an unreadable PC clock refuses only profiles that
    // follow it.
    if (!now) {
        return FrameOutcome::Refused("the PC's clock cannot be read as a local time");
    }
    return BuildSetClockFrame(now->date, now->time);
}

ProfileFrames BuildProfileFrames(const ScreenProfile& profile,
                                 const std::filesystem::path& fontFolder,
                                 const std::optional<ClockTexts>& now) {
    ProfileFrames built;
    for (const ProfilePart part : kProfileSendOrder) {
        FrameOutcome outcome = BuildPart(part, profile, fontFolder, now, built.text);
        if (!outcome.built()) {
            // Frames already built are dropped, so half a profile cannot be sent. The part's name
            // in front keeps the refusal from being empty, which built() relies on: "clock: the
            // PC's clock cannot be read as a local time".
            built.frames.clear();
            built.refusal = std::string(ProfilePartName(part)) + ": " + outcome.refusal;
            return built;
        }
        built.frames.push_back({part, std::move(outcome.frame), part == ProfilePart::TextMessage});
    }
    return built;
}

}  // namespace screensetup
