// What the screen has been sent, as a screen profile: its link settings, clock, display
// mode, message (as the dots it received; a screen keeps no text), pictures and language.
// A test sends a profile and compares it with this one. The contrast and fineness of a
// picture never reach the screen, so they keep their start-up values, and a value the
// profile format cannot hold (a baud index past the panel's seven, say) leaves the part
// as it was.
#pragma once

#include "decoder/frame_decoder.h"
#include "profile/screen_profile.h"

namespace screensetup::virtual_screen {

class ReceivedProfile {
  public:
    ReceivedProfile();

    // Takes one event in; false when it changed nothing (not a command, a bad checksum,
    // a value out of the profile's range, or the same values again).
    bool Take(const DecodedEvent& event);

    const ScreenProfile& profile() const { return profile_; }

  private:
    ScreenProfile profile_;
};

}  // namespace screensetup::virtual_screen
