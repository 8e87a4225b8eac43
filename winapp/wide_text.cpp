/*
 * Converts text between UTF-8 and UTF-16 for Windows' controls, calling the system once to measure
 * and again to fill.
 */
#include "winapp/wide_text.h"

namespace screensetup {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The explicit size means the view needs no closing NUL and length counts none: the two bytes
    // of "é" give 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring ControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    // One extra unit for the NUL that GetWindowTextW writes; the resize below drops it, as the
    // reported length can exceed the text copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text;
}

void SetControlText(HWND dialog, int id, std::string_view utf8) {
    // The widened temporary lives until the call returns.
    SetDlgItemTextW(dialog, id, Widen(utf8).c_str());
}

}  // namespace screensetup
