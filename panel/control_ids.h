// The identifiers of the panel's controls and commands, shared by every front end: the Qt
// panel names its controls after them, the Windows dialog template and code use them as
// they are. Plain preprocessor definitions, so a resource compiler can read this file too.
#pragma once

// The PC's port
#define IDC_PC_PORT_GROUP 1047
#define IDC_PORT_LABEL 1053
#define IDC_PORT 1001
#define IDC_PC_BAUD_LABEL 1054
#define IDC_PC_BAUD 1002
#define IDC_PC_PARITY_LABEL 1055
#define IDC_PC_PARITY 1004

// The screen's port
#define IDC_SCREEN_PORT_GROUP 1048
#define IDC_SCREEN_BAUD_LABEL 1056
#define IDC_SCREEN_BAUD 1003
#define IDC_SCREEN_PARITY_LABEL 1057
#define IDC_SCREEN_PARITY 1011
#define IDC_SET_LINK_SETTINGS 1017

// The screen's clock
#define IDC_SCREEN_TIME_GROUP 1049
#define IDC_TIME_LABEL 1058
#define IDC_TIME 1013
#define IDC_DATE_LABEL 1059
#define IDC_DATE 1014
#define IDC_SET_CLOCK 1018

// The weight simulator
#define IDC_SIMULATOR_GROUP 1051
#define IDC_READING_LABEL 1069
#define IDC_READING 1029
#define IDC_PROTOCOL_LABEL 1070
#define IDC_PROTOCOL 1026
#define IDC_START_SIMULATION 1022
#define IDC_STOP_SIMULATION 1024

// The display mode
#define IDC_DISPLAY_MODE_GROUP 1050
#define IDC_SCROLL_SPEED_LABEL 1060
#define IDC_SCROLL_SPEED 1010
#define IDC_STABLE_DELAY_LABEL 1061
#define IDC_STABLE_DELAY 1031
#define IDC_UNIT_LABEL 1062
#define IDC_UNIT 1025
#define IDC_SPACING_LABEL 1063
#define IDC_SPACING 1032
#define IDC_DIRECTION_LABEL 1064
#define IDC_DIRECTION 1030
#define IDC_SHOW_DATE 1027
#define IDC_SHOW_TIME 1066
#define IDC_SHOW_CALENDAR 1028
#define IDC_SET_DISPLAY_MODE 1019

// The no-signal screen
#define IDC_NO_SIGNAL_GROUP 1098
#define IDC_NO_SIGNAL_WELCOME 1081
#define IDC_NO_SIGNAL_DASHES 1082
#define IDC_NO_SIGNAL_ZERO_KG 1083
#define IDC_NO_SIGNAL_PICTURE 1084
#define IDC_IMPORT_NO_SIGNAL 1087
#define IDC_NO_SIGNAL_EFFECT_LABEL 1101
#define IDC_NO_SIGNAL_EFFECT 1092
#define IDC_NO_SIGNAL_AREA_LABEL 1104
#define IDC_NO_SIGNAL_AREA 1094
#define IDC_SET_NO_SIGNAL 1037

// The start-up logo
#define IDC_LOGO_GROUP 1099
#define IDC_LOGO_MAKER 1085
#define IDC_LOGO_NONE 1086
#define IDC_LOGO_PICTURE 1079
#define IDC_IMPORT_LOGO 1080
#define IDC_LOGO_EFFECT_LABEL 1100
#define IDC_LOGO_EFFECT 1093
#define IDC_LOGO_AREA_LABEL 1103
#define IDC_LOGO_AREA 1095
#define IDC_SET_LOGO 1036

// The looped content: text message and message picture
#define IDC_LOOPED_GROUP 1052
#define IDC_TEXT_GROUP 1106
#define IDC_MESSAGE 1005
#define IDC_SET_TEXT_MESSAGE 1020
#define IDC_PICTURE_GROUP 1107
#define IDC_PICTURE_EFFECT_LABEL 1102
#define IDC_PICTURE_EFFECT 1096
#define IDC_PICTURE_AREA_LABEL 1105
#define IDC_PICTURE_AREA 1097
#define IDC_IMPORT_PICTURE 1091
#define IDC_SET_PICTURE_MESSAGE 1021

// The interface and screen language
#define IDC_LANGUAGE 1113

// Profiles: the panel's values from a file and into one, and every group sent in one run
#define IDC_OPEN_PROFILE 1120
#define IDC_SAVE_PROFILE 1121
#define IDC_SEND_ALL 1122

// Commands without a control: reached from the message edit's menu and keys
#define ID_SAVE_MESSAGE_TEXT 1033
#define ID_LOAD_MESSAGE_TEXT 1034
