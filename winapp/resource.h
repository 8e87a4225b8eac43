// The identifiers of the Windows panel's controls, as its dialog template and its code name
// them. The panel's controls carry the panel model's identifiers (panel/control_ids.h); the
// few controls only this dialog has, and its templates, count from 1200.
#pragma once

#define IDD_PANEL 100
#define IDD_PROGRESS 101
#define IDD_ABOUT 102
#define IDD_PICTURE_IMPORT 103
#define IDI_APP 110

// The panel's controls, as every front end names them
#include "panel/control_ids.h"

// Controls of this dialog alone
#define IDC_LANGUAGE_LABEL 1200
#define IDC_TEXT_PREVIEW_INFO 1201
#define IDC_PICTURE_PREVIEW 1202
#define IDC_NO_SIGNAL_PREVIEW 1203
#define IDC_LOGO_PREVIEW 1204
#define IDC_STATUS 1205
#define IDC_TEXT_PREVIEW 1206
#define IDC_PROGRESS_LINE 1210
#define IDC_PROGRESS_BAR 1211
#define IDC_ABOUT_TEXT 1220
// The import window
#define IDC_IMPORT_VIEW 1230
#define IDC_IMPORT_DOTS 1231
#define IDC_IMPORT_FIT 1232
#define IDC_IMPORT_INVERT 1233
#define IDC_IMPORT_CONTRAST_LABEL 1234
#define IDC_IMPORT_CONTRAST 1235
#define IDC_IMPORT_CONTRAST_SPIN 1236
#define IDC_IMPORT_FINENESS_LABEL 1237
#define IDC_IMPORT_FINENESS 1238
#define IDC_IMPORT_FINENESS_SPIN 1239
// The picture previews' context menus: four entries each, for the logo, the no-signal
// screen and the picture message in turn (PictureMenuCommand)
#define IDM_PICTURE_MENU 1240
#define IDM_ABOUT 0x0010  // the system menu's About entry (below 0xF000)
