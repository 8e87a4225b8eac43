// The frames a profile sends, built by the same functions as the panel's Set buttons, in
// an order that keeps the screen reachable: the link settings last, since the screen
// listens at its new rate from then on, and the clock first, so that the PC's time is
// fresh when it goes out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/clock_format.h"
#include "link/command_frame.h"
#include "profile/screen_profile.h"
#include "text/text_frame.h"

namespace screensetup {

enum class ProfilePart {
    Clock,
    DisplayMode,
    TextMessage,
    PictureMessage,
    Logo,
    NoSignal,
    Language,
    LinkSettings,
};

inline constexpr ProfilePart kProfileSendOrder[] = {
    ProfilePart::Clock,          ProfilePart::DisplayMode, ProfilePart::TextMessage,
    ProfilePart::PictureMessage, ProfilePart::Logo,        ProfilePart::NoSignal,
    ProfilePart::Language,       ProfilePart::LinkSettings};
inline constexpr std::size_t kProfilePartCount = std::size(kProfileSendOrder);

// The command's name as the panel's status line gives it: "clock", "link settings".
std::string_view ProfilePartName(ProfilePart part);

struct ProfileFrame {
    ProfilePart part = ProfilePart::Clock;
    CommandFrame frame;
    bool modemLinesOff = false;  // the text message holds DTR and RTS off
};

struct ProfileFrames {
    std::vector<ProfileFrame> frames;  // in kProfileSendOrder
    std::string refusal;               // why nothing may be sent; empty when every frame built
    TextFrameOutcome text;             // the message's glyph notes (the frame itself is moved out)

    bool built() const { return refusal.empty(); }
};

// The clock frame by the profile's rule: the fixed texts, or now (nothing when the PC's
// clock cannot be read, which refuses it).
FrameOutcome BuildProfileClockFrame(const ScreenProfile& profile,
                                    const std::optional<ClockTexts>& now);

// Every frame of the profile, the message drawn with the glyph font files of fontFolder
// and a PC-time clock taken from now. Refused, naming the part, when any one is.
ProfileFrames BuildProfileFrames(const ScreenProfile& profile,
                                 const std::filesystem::path& fontFolder,
                                 const std::optional<ClockTexts>& now);

}  // namespace screensetup
