// Which text of the interface text table each captioned control shows: group boxes, the
// Set, Start and Stop buttons, labels, check boxes and radio buttons. Every front end labels
// its controls from this one table.
#pragma once

#include <span>

#include "panel/control_ids.h"
#include "panel/ui_texts.h"

namespace screensetup {

struct Caption {
    int id;         // the control
    int textIndex;  // its text in the table
};

// In the order the captions are written.
inline constexpr Caption kCaptionTable[] = {
    // group boxes
    {IDC_PC_PORT_GROUP, 2},
    {IDC_SCREEN_TIME_GROUP, 3},
    {IDC_SCREEN_PORT_GROUP, 4},
    {IDC_DISPLAY_MODE_GROUP, 5},
    {IDC_SIMULATOR_GROUP, 6},
    {IDC_LOOPED_GROUP, 7},
    // the seven Set buttons, Start and Stop
    {IDC_SET_LINK_SETTINGS, 8},
    {IDC_SET_CLOCK, 8},
    {IDC_SET_DISPLAY_MODE, 8},
    {IDC_SET_TEXT_MESSAGE, 8},
    {IDC_SET_PICTURE_MESSAGE, 8},
    {IDC_SET_LOGO, 8},
    {IDC_SET_NO_SIGNAL, 8},
    {IDC_START_SIMULATION, 10},
    {IDC_STOP_SIMULATION, 11},
    // labels
    {IDC_PORT_LABEL, 14},
    {IDC_PC_PARITY_LABEL, 15},
    {IDC_PC_BAUD_LABEL, 16},
    {IDC_TIME_LABEL, 17},
    {IDC_DATE_LABEL, 18},
    {IDC_SCREEN_BAUD_LABEL, 16},
    {IDC_SCREEN_PARITY_LABEL, 15},
    {IDC_SCROLL_SPEED_LABEL, 19},
    {IDC_STABLE_DELAY_LABEL, 20},
    {IDC_UNIT_LABEL, 21},
    {IDC_SPACING_LABEL, 22},
    {IDC_LOGO_EFFECT_LABEL, 23},
    {IDC_NO_SIGNAL_EFFECT_LABEL, 23},
    {IDC_PICTURE_EFFECT_LABEL, 23},
    {IDC_LOGO_AREA_LABEL, 24},
    {IDC_NO_SIGNAL_AREA_LABEL, 24},
    {IDC_PICTURE_AREA_LABEL, 24},
    {IDC_READING_LABEL, 25},
    {IDC_PROTOCOL_LABEL, 26},
    // inner groups, check boxes, picture groups, import buttons, the direction label
    {IDC_TEXT_GROUP, 28},
    {IDC_PICTURE_GROUP, 29},
    {IDC_SHOW_DATE, 31},
    {IDC_SHOW_TIME, 32},
    {IDC_SHOW_CALENDAR, 33},
    {IDC_NO_SIGNAL_GROUP, 34},
    {IDC_LOGO_GROUP, 39},
    {IDC_IMPORT_LOGO, 43},
    {IDC_IMPORT_NO_SIGNAL, 43},
    {IDC_IMPORT_PICTURE, 43},
    {IDC_DIRECTION_LABEL, 61},
    // radio buttons
    {IDC_NO_SIGNAL_WELCOME, 35},
    {IDC_NO_SIGNAL_DASHES, 36},
    {IDC_NO_SIGNAL_ZERO_KG, 37},
    {IDC_NO_SIGNAL_PICTURE, 38},
    {IDC_LOGO_MAKER, 40},
    {IDC_LOGO_NONE, 41},
    {IDC_LOGO_PICTURE, 42},
};

// The profile buttons, worded from the panel's further texts.
struct TextCaption {
    int id;
    PanelText text;
};

inline constexpr TextCaption kProfileCaptions[] = {
    {IDC_OPEN_PROFILE, PanelText::OpenProfile},
    {IDC_SAVE_PROFILE, PanelText::SaveProfile},
    {IDC_SEND_ALL, PanelText::SendAll},
};

// The captions of every captioned control.
inline constexpr std::span<const Caption> CaptionTable() {
    return kCaptionTable;
}

}  // namespace screensetup
