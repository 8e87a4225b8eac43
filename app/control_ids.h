// The identifiers of the panel's controls and commands, as a dialog's resource header
// names them. Each control's object name is its identifier in decimal, so tests find a
// control by the same name the code uses.
#pragma once

#include <QString>

namespace screensetup {

enum ControlId : int {
    // The PC's port
    IDC_PC_PORT_GROUP = 1047,
    IDC_PORT_LABEL = 1053,
    IDC_PORT = 1001,
    IDC_PC_BAUD_LABEL = 1054,
    IDC_PC_BAUD = 1002,
    IDC_PC_PARITY_LABEL = 1055,
    IDC_PC_PARITY = 1004,

    // The screen's port
    IDC_SCREEN_PORT_GROUP = 1048,
    IDC_SCREEN_BAUD_LABEL = 1056,
    IDC_SCREEN_BAUD = 1003,
    IDC_SCREEN_PARITY_LABEL = 1057,
    IDC_SCREEN_PARITY = 1011,
    IDC_SET_LINK_SETTINGS = 1017,

    // The screen's clock
    IDC_SCREEN_TIME_GROUP = 1049,
    IDC_TIME_LABEL = 1058,
    IDC_TIME = 1013,
    IDC_DATE_LABEL = 1059,
    IDC_DATE = 1014,
    IDC_SET_CLOCK = 1018,

    // The weight simulator
    IDC_SIMULATOR_GROUP = 1051,
    IDC_READING_LABEL = 1069,
    IDC_READING = 1029,
    IDC_PROTOCOL_LABEL = 1070,
    IDC_PROTOCOL = 1026,
    IDC_START_SIMULATION = 1022,
    IDC_STOP_SIMULATION = 1024,

    // The display mode
    IDC_DISPLAY_MODE_GROUP = 1050,
    IDC_SCROLL_SPEED_LABEL = 1060,
    IDC_SCROLL_SPEED = 1010,
    IDC_STABLE_DELAY_LABEL = 1061,
    IDC_STABLE_DELAY = 1031,
    IDC_UNIT_LABEL = 1062,
    IDC_UNIT = 1025,
    IDC_SPACING_LABEL = 1063,
    IDC_SPACING = 1032,
    IDC_DIRECTION_LABEL = 1064,
    IDC_DIRECTION = 1030,
    IDC_SHOW_DATE = 1027,
    IDC_SHOW_TIME = 1066,
    IDC_SHOW_CALENDAR = 1028,
    IDC_SET_DISPLAY_MODE = 1019,

    // The no-signal screen
    IDC_NO_SIGNAL_GROUP = 1098,
    IDC_NO_SIGNAL_WELCOME = 1081,
    IDC_NO_SIGNAL_DASHES = 1082,
    IDC_NO_SIGNAL_ZERO_KG = 1083,
    IDC_NO_SIGNAL_PICTURE = 1084,
    IDC_IMPORT_NO_SIGNAL = 1087,
    IDC_NO_SIGNAL_EFFECT_LABEL = 1101,
    IDC_NO_SIGNAL_EFFECT = 1092,
    IDC_NO_SIGNAL_AREA_LABEL = 1104,
    IDC_NO_SIGNAL_AREA = 1094,
    IDC_SET_NO_SIGNAL = 1037,

    // The start-up logo
    IDC_LOGO_GROUP = 1099,
    IDC_LOGO_MAKER = 1085,
    IDC_LOGO_NONE = 1086,
    IDC_LOGO_PICTURE = 1079,
    IDC_IMPORT_LOGO = 1080,
    IDC_LOGO_EFFECT_LABEL = 1100,
    IDC_LOGO_EFFECT = 1093,
    IDC_LOGO_AREA_LABEL = 1103,
    IDC_LOGO_AREA = 1095,
    IDC_SET_LOGO = 1036,

    // The looped content: text message and message picture
    IDC_LOOPED_GROUP = 1052,
    IDC_TEXT_GROUP = 1106,
    IDC_MESSAGE = 1005,
    IDC_SET_TEXT_MESSAGE = 1020,
    IDC_PICTURE_GROUP = 1107,
    IDC_PICTURE_EFFECT_LABEL = 1102,
    IDC_PICTURE_EFFECT = 1096,
    IDC_PICTURE_AREA_LABEL = 1105,
    IDC_PICTURE_AREA = 1097,
    IDC_IMPORT_PICTURE = 1091,
    IDC_SET_PICTURE_MESSAGE = 1021,

    // The interface and screen language
    IDC_LANGUAGE = 1113,

    // Commands without a control: reached from the message edit's menu and keys
    ID_SAVE_MESSAGE_TEXT = 1033,
    ID_LOAD_MESSAGE_TEXT = 1034,
};

// The object name a control carries: its identifier in decimal.
inline QString ControlName(int id) {
    return QString::number(id);
}

}  // namespace screensetup
