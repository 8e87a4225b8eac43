// The message edit's keys: Enter and Ctrl+Enter insert a line break and never reach the
// dialog, Escape goes to the dialog (which asks before it closes on unsent text), and Tab
// moves on to the next control.
#pragma once

#include <windows.h>

namespace screensetup {

void KeepMessageKeys(HWND edit);

}  // namespace screensetup
