// Between the panel model's UTF-8 and the UTF-16 of Windows' controls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace screensetup {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// A control's whole text.
std::wstring ControlText(HWND control);
void SetControlText(HWND dialog, int id, std::string_view utf8);

}  // namespace screensetup
