// The message edit's keys: Enter and Ctrl+Enter insert a line break and never reach the
// dialog, Escape goes to the dialog (which asks before it closes on unsent text), and Tab
// moves on to the next control. Ctrl+O and Ctrl+S load and save the message (commands
// 1034 and 1033 of the dialog).
#pragma once

#include <windows.h>

namespace screensetup {

void KeepMessageKeys(HWND edit);

}  // namespace screensetup
