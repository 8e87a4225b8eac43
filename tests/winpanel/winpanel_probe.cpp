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
//   winpanel_probe.exe labels           prints each fixed caption's room to spare, in pixels,
//                                       as "ID WIDE HIGH whole|broken TEXT": a label, a group's
//                                       caption, a check box, a radio button or a push button;
//                                       a negative figure is how much of its text is cut, and
//                                       "broken" a line broken inside a word
//
// The panel is the visible dialog that holds both the message edit and the status line.
// Texts are printed as UTF-8. Exit 0 done, 1 no panel or no such control, 2 usage.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "winapp/panel_font.h"

namespace {

constexpr int kMessageEdit = 1005;
constexpr int kStatusLine = 1205;
constexpr int kTextPreviewInfo = 1201;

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

std::wstring TextOf(HWND control) {
    // WM_GETTEXT, which crosses processes (GetWindowText would not ask the control).
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    SendMessageW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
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

bool Ideograph(wchar_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Whether a reader accepts a line break between before and after: at a space, between two
// Chinese characters, before an opening mark or after a closing one beside a Chinese
// character. Anywhere else it cuts a word ("speed(S/" and "Line):") or a bracket in two.
bool ReaderBreak(wchar_t before, wchar_t after) {
    if (std::iswspace(before) != 0 || std::iswspace(after) != 0) {
        return true;
    }
    const std::wstring opening = L"(\uFF08\u201C\u300C";
    const std::wstring closing = L")\uFF09\u201D\u300D\uFF0C\u3001\u3002\uFF1A\uFF1B";
    return (Ideograph(before) && (Ideograph(after) || opening.find(after) != std::wstring::npos)) ||
           (Ideograph(after) && closing.find(before) != std::wstring::npos);
}

int WidthOf(HDC dc, const std::wstring& text, UINT format) {
    RECT needed{};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              (format & DT_NOPREFIX) | DT_SINGLELINE | DT_CALCRECT);
    return static_cast<int>(needed.right);
}

// The pixels of text drawn with format into the top width x height of a white bitmap.
std::vector<std::uint32_t> Drawn(HDC dc, const std::wstring& text, int width, int height,
                                 UINT format) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, format);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    return pixels;
}

// The lines DrawText breaks text into in a box width wide, found by drawing: each line is
// the longest start of what is left that, drawn on one line, gives the same pixels as the
// top line of what is left drawn with word breaks.
std::vector<std::wstring> DrawnLines(HDC dc, const std::wstring& text, int width, int lineHeight,
                                     UINT format, bool& readerBreaks) {
    const UINT prefix = format & DT_NOPREFIX;
    std::vector<std::wstring> lines;
    readerBreaks = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::wstring rest = text.substr(at);
        const auto top =
            Drawn(dc, rest, width, lineHeight, prefix | DT_EXPANDTABS | DT_WORDBREAK | DT_LEFT);
        std::size_t length = rest.size();
        while (length > 0 && Drawn(dc, rest.substr(0, length), width, lineHeight,
                                   prefix | DT_SINGLELINE | DT_LEFT) != top) {
            --length;
        }
        if (length == 0) {
            readerBreaks = false;  // no start of it matches: drawn some other way
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, length));
        at += length;
        if (at < text.size() && !ReaderBreak(text[at - 1], text[at])) {
            readerBreaks = false;
        }
        while (at < text.size() && text[at] == L' ') {
            ++at;
        }
    }
    return lines;
}

struct Room {
    int wide = 0;
    int high = 0;
    bool wordBroken = false;  // a line broken where a reader would not
};

// The room text drawn with format (DrawText's flags) leaves in a box of width x height:
// how much wider the box is than the text's widest line, how much taller than its lines,
// and whether DrawText breaks a line where a reader would not.
Room RoomFor(HDC dc, const std::wstring& text, int width, int height, UINT format) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if ((format & DT_WORDBREAK) == 0 || width <= 0) {
        return {width - WidthOf(dc, text, format), height - metrics.tmHeight, false};
    }
    bool readerBreaks = true;
    const std::vector<std::wstring> lines =
        DrawnLines(dc, text, width, metrics.tmHeight, format, readerBreaks);
    Room room{width, height - metrics.tmHeight * static_cast<int>(lines.size()), !readerBreaks};
    for (const std::wstring& line : lines) {
        room.wide = std::min(room.wide, width - WidthOf(dc, line, format));
    }
    return room;
}

// The room a control's fixed caption has, drawn as the common controls draw it; false for
// a control whose text is no fixed caption (an edit, a selector, a status line that ends
// in an ellipsis on purpose, a running figure).
bool CaptionRoom(HWND control, HDC dc, UINT dpi, Room& room) {
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const std::wstring text = TextOf(control);
    if (text.empty() || GetDlgCtrlID(control) == kTextPreviewInfo) {
        return false;
    }
    RECT client{};
    GetClientRect(control, &client);
    const int width = client.right;
    const int height = client.bottom;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (lstrcmpiW(kind, L"Static") == 0) {
        const DWORD type = style & SS_TYPEMASK;
        if ((style & SS_ELLIPSISMASK) != 0 ||
            (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE &&
             type != SS_LEFTNOWORDWRAP)) {
            return false;
        }
        UINT format = DT_EXPANDTABS | ((style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0);
        if ((style & SS_CENTERIMAGE) != 0 || type == SS_SIMPLE) {
            format |= DT_SINGLELINE;
        } else if (type != SS_LEFTNOWORDWRAP) {
            format |= DT_WORDBREAK;
        }
        room = RoomFor(dc, text, width, height, format);
        return true;
    }
    if (lstrcmpiW(kind, L"Button") != 0) {
        return false;
    }
    const UINT lines = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX:
            // The caption sits on the frame, 7 pixels in from either side.
            room = RoomFor(dc, text, width - 14, metrics.tmHeight, DT_SINGLELINE);
            return true;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            // The box, 12 pixels at 96 dpi and one more, then half a digit's width.
            INT digit = 0;
            GetCharWidth32W(dc, L'0', L'0', &digit);
            const int box = MulDiv(12, static_cast<int>(dpi), 96) + 1 + digit / 2;
            room = RoomFor(dc, text, width - box, height, lines);
            return true;
        }
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: {
            // Inside the button's raised edge on either side.
            const int edge = 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi);
            room = RoomFor(dc, text, width - 2 * edge, height - 2 * edge, lines);
            return true;
        }
        default:
            return false;
    }
}

void PrintCaptionRooms(HWND panel) {
    const UINT dpi = GetDpiForWindow(panel);
    HDC dc = CreateCompatibleDC(nullptr);
    // The font the panel gives every control, made as the panel makes it: a font is no
    // handle one process can lend another.
    HFONT font = screensetup::CreatePanelFont(dc, dpi);
    HGDIOBJ old = SelectObject(dc, font);
    for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        Room room;
        if (IsWindowVisible(child) && CaptionRoom(child, dc, dpi, room)) {
            Print(std::to_string(GetDlgCtrlID(child)) + " " + std::to_string(room.wide) + " " +
                  std::to_string(room.high) + " " + (room.wordBroken ? "broken" : "whole") + " " +
                  Utf8(TextOf(child)));
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count < 2) {
        return 2;
    }
    // The texts as they are: a CR LF in the message is no line end to convert.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring action = arguments[1];
    if (action == L"labels") {
        // The panel's own pixels, as a panel aware of each screen's scaling has them.
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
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
    if (action == L"labels") {
        PrintCaptionRooms(panel);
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
        Print(Utf8(TextOf(control)));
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
