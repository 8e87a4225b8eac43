#include "winapp/message_menu.h"

#include <windowsx.h>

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
    enable(WM_UNDO, undo);
    enable(EM_UNDO, undo);
    enable(WM_CUT, writable && selected);
    enable(WM_COPY, selected);
    enable(WM_PASTE, writable && IsClipboardFormatAvailable(CF_UNICODETEXT));
    enable(WM_CLEAR, writable && selected);
    enable(EM_SETSEL, GetWindowTextLengthW(edit) > 0 &&
                          !(start == 0 && static_cast<int>(end) == GetWindowTextLengthW(edit)));
}

}  // namespace

void ShowMessageMenu(HWND edit, const MessageMenuTexts& texts, LPARAM where) {
    POINT at = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard (Shift+F10, the menu key): below the caret.
        GetCaretPos(&at);
        at.y += 16;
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
                AppendMenuW(menu, MF_STRING, item.wID, label);
            }
        }
        DestroyMenu(system);
        EnableEditCommands(menu, edit);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuW(menu, MF_STRING, ID_LOAD_MESSAGE_TEXT, texts.load.c_str());
    AppendMenuW(menu, MF_STRING, ID_SAVE_MESSAGE_TEXT, texts.save.c_str());

    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, edit, nullptr));
    DestroyMenu(menu);
    if (chosen == ID_LOAD_MESSAGE_TEXT || chosen == ID_SAVE_MESSAGE_TEXT) {
        PostMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    } else if (chosen == EM_SETSEL) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
    } else if (IsEditCommand(chosen)) {
        SendMessageW(edit, chosen, 0, 0);
    }
}

}  // namespace screensetup
