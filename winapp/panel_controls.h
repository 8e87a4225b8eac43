// The Windows panel's controls by what they hold: which selector, text or check box of
// the model's values a control shows, which Set command a button sends, and the radios
// of the two mode groups.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "panel/panel_model.h"
#include "winapp/resource.h"

namespace screensetup {

struct SelectorControl {
    int id;
    SelectorId selector;
};

// The selectors other than the language's and the port's, which have rules of their own.
inline constexpr SelectorControl kSelectors[] = {
    {IDC_PC_BAUD, SelectorId::PcBaud},
    {IDC_PC_PARITY, SelectorId::PcParity},
    {IDC_SCREEN_BAUD, SelectorId::ScreenBaud},
    {IDC_SCREEN_PARITY, SelectorId::ScreenParity},
    {IDC_SCROLL_SPEED, SelectorId::ScrollSpeed},
    {IDC_STABLE_DELAY, SelectorId::StableDelay},
    {IDC_UNIT, SelectorId::Unit},
    {IDC_DIRECTION, SelectorId::Direction},
    {IDC_PROTOCOL, SelectorId::Protocol},
    {IDC_READING, SelectorId::Reading},
};

// The radio buttons of the two mode groups, in the order of their modes.
inline constexpr std::array<int, 3> kLogoModes = {IDC_LOGO_MAKER, IDC_LOGO_NONE, IDC_LOGO_PICTURE};
inline constexpr std::array<int, 4> kNoSignalModes = {IDC_NO_SIGNAL_WELCOME, IDC_NO_SIGNAL_DASHES,
                                                      IDC_NO_SIGNAL_ZERO_KG, IDC_NO_SIGNAL_PICTURE};

// The selector a control is, of kSelectors.
std::optional<SelectorId> SelectorOf(int id);
// The text a single-line edit holds (the clock, the spacing, the pictures' contrast and
// fineness); null for any other control.
std::string* TextOf(PanelValues& values, int id);
// The flag a check box holds; null for any other control.
bool* CheckOf(PanelValues& values, int id);
// The command of a Set button.
std::optional<PanelCommand> SetCommandOf(int id);

// The program's icon on a window's title bar and task bar button.
void SetWindowIcon(HWND window);

}  // namespace screensetup
