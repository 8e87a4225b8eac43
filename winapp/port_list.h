// The port selector's list: COM1 ... COM30 (the model's items), then every port Windows
// detects, named as Device Manager names it: "COM3: USB Serial Port (COM3)". Choosing a
// detected port puts just its name into the selector, so what is typed and what is
// chosen read the same; tcp:// and rfc2217:// names are typed.
#pragma once

#include <windows.h>

#include <string>

namespace screensetup {

// Lists the detected ports anew after the model's items, keeping the text shown.
void RelistDetectedPorts(HWND combo);

// The port an item names: "COM3" of "COM3: USB Serial Port (COM3)"; a model item as it is.
std::wstring PortOfItem(HWND combo, int index);

}  // namespace screensetup
