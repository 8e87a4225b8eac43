// winpanel_probe.exe: reads and sets the controls of a running Windows panel from another
// process, as the desktop test needs: the status line and the previews' figures are drawn
// by wine inside its own windows, which X tools cannot read.
//
//   winpanel_probe.exe text ID          prints the control's text
//   winpanel_probe.exe items ID         prints a combo box's items, one a line
//   winpanel_probe.exe set ID TEXT      sets the control's text ("\n" in TEXT: a line break), or
//                                       chooses a selector's item of that text
//   winpanel_probe.exe check ID 0|1     sets a check box
// and tells the panel, as the control does when the operator makes the change.
//   winpanel_probe.exe rect ID          prints the control's place on the screen: x y w h
//   winpanel_probe.exe enabled ID       prints 1 when the control takes input, else 0
//   winpanel_probe.exe window           prints the panel's place on the screen: x y w h
//
// The panel is the visible dialog that holds both the message edit and the status line.
// Texts are printed as UTF-8. Exit 0 done, 1 no panel or no such control, 2 usage.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMessageEdit = 1005;
constexpr int kStatusLine = 1205;

BOOL CALLBACK FindPanel(HWND window, LPARAM found) {
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (IsWindowVisible(window) && std::wstring(kind) == L"#32770" &&
        GetDlgItem(window, kMessageEdit) != nullptr && GetDlgItem(window, kStatusLine) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// The text as the edit controls want it: "\n" becomes CR LF.
std::wstring ControlLines(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += L"\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintPlace(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    Print(std::to_string(place.left) + " " + std::to_string(place.top) + " " +
          std::to_string(place.right - place.left) + " " +
          std::to_string(place.bottom - place.top));
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count < 2) {
        return 2;
    }
    // The texts as they are: a CR LF in the message is no line end to convert.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring action = arguments[1];
    HWND panel = nullptr;
    EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&panel));
    if (panel == nullptr) {
        std::fputs("no panel\n", stderr);
        return 1;
    }
    if (action == L"window") {
        PrintPlace(panel);
        return 0;
    }
    if (count < 3) {
        return 2;
    }
    HWND control = GetDlgItem(panel, _wtoi(arguments[2]));
    if (control == nullptr) {
        std::fputs("no such control\n", stderr);
        return 1;
    }
    if (action == L"text") {
        // WM_GETTEXT, which crosses processes (GetWindowText would not ask the control).
        const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
        std::wstring text(length + 1, L'\0');
        SendMessageW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
        text.resize(wcslen(text.c_str()));
        Print(Utf8(text));
        return 0;
    }
    if (action == L"items") {
        const auto items = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < items; ++i) {
            const auto length =
                static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0));
            std::wstring item(length + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            item.resize(wcslen(item.c_str()));
            Print(Utf8(item));
        }
        return 0;
    }
    if (action == L"rect") {
        PrintPlace(control);
        return 0;
    }
    if (action == L"enabled") {
        Print(IsWindowEnabled(control) ? "1" : "0");
        return 0;
    }
    if (count < 4) {
        return 2;
    }
    // A set ends with the notification the control sends its panel when the operator
    // makes the same change, since the panel takes every change as it happens.
    const int id = _wtoi(arguments[2]);
    const auto notify = [&](int notification) {
        SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, notification),
                     reinterpret_cast<LPARAM>(control));
    };
    if (action == L"set") {
        const std::wstring text = ControlLines(arguments[3]);
        wchar_t kind[16] = {};
        GetClassNameW(control, kind, 16);
        if (lstrcmpiW(kind, L"ComboBox") == 0) {
            const LRESULT item = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text.c_str()));
            if (item != CB_ERR) {
                SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
                notify(CBN_SELCHANGE);
            } else {
                SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                notify(CBN_EDITCHANGE);
            }
            return 0;
        }
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // A one-line edit tells of WM_SETTEXT by itself; a multi-line one does not.
        if ((GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) != 0) {
            notify(EN_CHANGE);
        }
        return 0;
    }
    if (action == L"check") {
        SendMessageW(control, BM_SETCHECK, _wtoi(arguments[3]) != 0 ? BST_CHECKED : BST_UNCHECKED,
                     0);
        notify(BN_CLICKED);
        return 0;
    }
    return 2;
}
