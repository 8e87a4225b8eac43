#include "winapp/message_edit.h"

#include <commctrl.h>

#include "panel/panel_presenter.h"
#include "winapp/message_menu.h"
#include "winapp/resource.h"

namespace screensetup {
namespace {

// Pastes the clipboard's text with its line breaks as the panel keeps them (CR LF, also
// for a lone LF or CR), so that the edit holds what the model holds; false when the
// clipboard holds no text or the edit takes none.
bool PasteWithPanelLineBreaks(HWND edit) {
    if ((GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0 ||
        !IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit)) {
        return false;
    }
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    const std::u16string pasted = PanelPresenter::WithPanelLineBreaks(text);
    const std::wstring wide(pasted.begin(), pasted.end());
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    return true;
}

LRESULT CALLBACK MessageKeys(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR texts) {
    switch (message) {
        case WM_MEASUREITEM:
            if (MeasureMessageMenuEntry(edit, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) {
                return TRUE;
            }
            break;
        case WM_DRAWITEM:
            if (DrawMessageMenuEntry(edit, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
                return TRUE;
            }
            break;
        case WM_CONTEXTMENU:
            ShowMessageMenu(edit, *reinterpret_cast<const MessageMenuTexts*>(texts), lParam);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key != nullptr && key->message == WM_KEYDOWN) {
                if (key->wParam == VK_RETURN) {
                    code |= DLGC_WANTALLKEYS;
                } else if (key->wParam == VK_TAB || key->wParam == VK_ESCAPE) {
                    code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
                }
            }
            return code;
        }
        case WM_PASTE:
            if (PasteWithPanelLineBreaks(edit)) {
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if ((wParam == 'O' || wParam == 'S') && GetKeyState(VK_CONTROL) < 0) {
                // Load and save the message, as the panel's commands 1034 and 1033.
                const int command = wParam == 'O' ? ID_LOAD_MESSAGE_TEXT : ID_SAVE_MESSAGE_TEXT;
                PostMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(command, 0), 0);
                return 0;
            }
            if (wParam == VK_RETURN) {
                // A line break as the model keeps it: CR LF, with or without Ctrl.
                SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
                return 0;
            }
            break;
        case WM_CHAR:
            // The characters Enter and Ctrl+Enter type (the break is in already), and
            // those of Ctrl+O and Ctrl+S.
            if (wParam == L'\r' || wParam == L'\n' || wParam == 0x0F || wParam == 0x13) {
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void KeepMessageKeys(HWND edit, const MessageMenuTexts* texts) {
    SetWindowSubclass(edit, MessageKeys, 1, reinterpret_cast<DWORD_PTR>(texts));
}

}  // namespace screensetup
