/*
 * Builds, paints and carries out the context menu of an edit control. ShowMessageMenu copies the
 * edit commands of the system's menu into a new popup, greys those that do not apply, adds two
 * owner-drawn entries and waits for a choice. While the popup is open, the edit receives the
 * measure and draw requests for those two, and its window procedure hands them to
 * MeasureMessageMenuEntry and DrawMessageMenuEntry. Their item data points at the caller's
 * strings, which must therefore stay unchanged until the popup closes.
 */
#include "winapp/message_menu.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "winapp/resource.h"

namespace screensetup {
namespace {

// The system's edit menu: its entries' identifiers are the edit messages they send
// (WM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL; wine's Undo is EM_UNDO).
HMENU LoadSystemEditMenu() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (user == nullptr) {
        return nullptr;
    }
    HMENU menu = LoadMenuW(user, MAKEINTRESOURCEW(1));
    // Looked up by number first, then by name. If both fail the result is null, and the popup
    // holds just the two entries of its own.
    if (menu == nullptr) {
        menu = LoadMenuW(user, L"EDITMENU");
    }
    return menu;
}

bool IsEditCommand(UINT id) {
    return id == WM_UNDO || id == EM_UNDO || id == WM_CUT || id == WM_COPY || id == WM_PASTE ||
           id == WM_CLEAR || id == EM_SETSEL;
}

// Greys what cannot be done now, as the edit's own menu does.
void EnableEditCommands(HMENU menu, HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool selected = start != end;
    const bool writable = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) == 0;
    const auto enable = [menu](UINT id, bool on) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    const bool undo = writable && SendMessageW(edit, EM_CANUNDO, 0, 0) != 0;
    // Both Undo identifiers are set because the copied menu may use either; the call has no effect
    // for an absent one.
    enable(WM_UNDO, undo);
    enable(EM_UNDO, undo);
    enable(WM_CUT, writable && selected);
    enable(WM_COPY, selected);
    enable(WM_PASTE, writable && IsClipboardFormatAvailable(CF_UNICODETEXT));
    enable(WM_CLEAR, writable && selected);
    // Select All is greyed when it would change nothing: for "abc" a selection of 0 to 3 greys it,
    // 0 to 2 does not, and an empty edit always does.
    enable(EM_SETSEL, GetWindowTextLengthW(edit) > 0 &&
                          !(start == 0 && static_cast<int>(end) == GetWindowTextLengthW(edit)));
}

// The entry's text ("导入\tCtrl+O"): the label, and the keys shown at the right.
struct EntryText {
    std::wstring label;
    std::wstring keys;
};

// Splits at the first tab; without one the whole text is the label and the keys stay empty.
EntryText EntryOf(ULONG_PTR data) {
    const std::wstring text = reinterpret_cast<const wchar_t*>(data);
    const std::size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos) {
        return {text, {}};
    }
    return {text.substr(0, tab), text.substr(tab + 1)};
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Shared by measuring and drawing, so that the width reserved matches where the label starts.
int Margin() {
    return GetSystemMetrics(SM_CXMENUCHECK) + 6;
}

}  // namespace

bool MeasureMessageMenuEntry(HWND edit, MEASUREITEMSTRUCT& item) {
    if (item.CtlType != ODT_MENU) {
        return false;
    }
    const EntryText entry = EntryOf(item.itemData);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    const SIZE label = TextSize(dc, entry.label);
    const SIZE keys = TextSize(dc, entry.keys);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    // Three text heights separate label and keys. With a margin of 21, a label 40 wide and 16 high
    // and keys 50 wide, the width is 21 + 40 + 48 + 50 = 159.
    item.itemWidth = static_cast<UINT>(Margin() + label.cx + 3 * label.cy + keys.cx);
    item.itemHeight = static_cast<UINT>(std::max(label.cy, keys.cy) + 6);
    return true;
}

bool DrawMessageMenuEntry(HWND edit, const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_MENU) {
        return false;
    }
    const EntryText entry = EntryOf(item.itemData);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    HGDIOBJ old =
        SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    RECT text = item.rcItem;
    text.left += Margin();
    text.right -= 8;
    DrawTextW(item.hDC, entry.label.c_str(), -1, &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(item.hDC, entry.keys.c_str(), -1, &text,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
    return true;
}

void ShowMessageMenu(HWND edit, const MessageMenuTexts& texts, LPARAM where) {
    POINT at = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard (Shift+F10, the menu key): below the caret.
        GetCaretPos(&at);
        at.y += 16;
        // The caret position is in client coordinates, while a mouse position arrives in screen
        // coordinates already.
        ClientToScreen(edit, &at);
    }
    SetFocus(edit);

    HMENU system = LoadSystemEditMenu();
    HMENU menu = CreatePopupMenu();
    if (system != nullptr) {
        HMENU entries = GetSubMenu(system, 0);
        const int count = entries != nullptr ? GetMenuItemCount(entries) : 0;
        for (int i = 0; i < count; ++i) {
            wchar_t label[128] = {};
            MENUITEMINFOW item{};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
            item.dwTypeData = label;
            item.cch = 127;
            if (!GetMenuItemInfoW(entries, static_cast<UINT>(i), TRUE, &item)) {
                continue;
            }
            if ((item.fType & MFT_SEPARATOR) != 0) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            } else if (IsEditCommand(item.wID)) {
                // Other entries are left out, because the chosen identifier is later sent to the
                // edit as a message.
                AppendMenuW(menu, MF_STRING, item.wID, label);
            }
        }
        // This destroys the submenu behind entries too; the popup keeps its own copies of the
        // labels.
        DestroyMenu(system);
        EnableEditCommands(menu, edit);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    // Drawn here, in the panel's font: the menu font need not have the Chinese glyphs.
    AppendMenuW(menu, MF_OWNERDRAW, ID_LOAD_MESSAGE_TEXT,
                reinterpret_cast<LPCWSTR>(texts.load.c_str()));
    AppendMenuW(menu, MF_OWNERDRAW, ID_SAVE_MESSAGE_TEXT,
                reinterpret_cast<LPCWSTR>(texts.save.c_str()));

    // Returns the chosen identifier, or 0 when the menu is dismissed, which matches no branch
    // below.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, edit, nullptr));
    DestroyMenu(menu);
    if (chosen == ID_LOAD_MESSAGE_TEXT || chosen == ID_SAVE_MESSAGE_TEXT) {
        PostMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    } else if (chosen == EM_SETSEL) {
        // Needs its own branch: with 0, 0 as parameters it would move the caret to the start
        // instead of selecting everything.
        SendMessageW(edit, EM_SETSEL, 0, -1);
    } else if (IsEditCommand(chosen)) {
        // WM_PASTE sent here passes through the edit's subclass procedure, so the pasted line
        // breaks are converted as for Ctrl+V.
        SendMessageW(edit, chosen, 0, 0);
    }
}

}  // namespace screensetup
