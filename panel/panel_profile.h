// A profile from the panel's values: what Save profile… writes, and where the start-up
// profile comes from, so it can never drift from the panel's own start-up values.
#pragma once

#include "panel/panel_values.h"
#include "profile/profile_text.h"

namespace screensetup {

// The profile of the values; refused, naming the value, when one is outside what the
// profile holds (a typed baud rate no item has, a spacing of "abc").
ProfileReadOutcome ProfileFromPanel(const PanelValues& values);

// The panel's values at start-up (StartupValues): the first item of the baud and parity
// selectors, the PC's time, 2 seconds a screen, 60 s, kg, 64 dots, right to left, no
// message, the maker's logo, the welcome text, empty picture slots, English. A
// ScreenProfile's member defaults are the same values.
ScreenProfile StartupProfile();

}  // namespace screensetup
