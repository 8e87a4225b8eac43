// The message edit's keys: Enter and Ctrl+Enter insert a line break and never reach the
// dialog, Escape goes to the dialog (which asks before it closes on unsent text), and Tab
// moves on to the next control. Ctrl+O and Ctrl+S load and save the message (commands
// 1034 and 1033 of the dialog), as do the Load and Save entries of its context menu.
#pragma once

#include <windows.h>

#include "winapp/message_menu.h"

namespace screensetup {

// texts: read each time the menu opens; must outlive the edit.
void KeepMessageKeys(HWND edit, const MessageMenuTexts* texts);

}  // namespace screensetup
