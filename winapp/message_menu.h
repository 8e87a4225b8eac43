// The message edit's context menu: the edit commands as Windows words them (taken from
// the system's own edit menu, so they read as in every other edit box), then the panel's
// Load and Save of the message in the panel's language.
#pragma once

#include <windows.h>

#include <string>

namespace screensetup {

// The context menu's own entries, in the panel's language; the dialog keeps them and
// changes them with the language.
struct MessageMenuTexts {
    std::wstring load;  // "Import\tCtrl+O"
    std::wstring save;  // "Save\tCtrl+S"
};

// Shows the menu at the point of a WM_CONTEXTMENU (-1, -1: from the keyboard, at the
// caret) and carries out the entry chosen: an edit command on the edit, Load and Save as
// commands 1034 and 1033 posted to the dialog.
void ShowMessageMenu(HWND edit, const MessageMenuTexts& texts, LPARAM where);

// Load and Save are drawn by the edit in its own font, which has the Chinese glyphs: the
// edit's WM_MEASUREITEM and WM_DRAWITEM for the menu. False for anything else.
bool MeasureMessageMenuEntry(HWND edit, MEASUREITEMSTRUCT& item);
bool DrawMessageMenuEntry(HWND edit, const DRAWITEMSTRUCT& item);

}  // namespace screensetup
