/*
 * Wraps a modeless dialog that reports on a running job and passes the wish to stop to a callback.
 * The constructor creates the window, Show brings it up with the focus on Cancel, and Update
 * refreshes the line and the bar. Cancelling does not close it: the window stays until the object
 * is destroyed.
 */
#include "winapp/progress_window.h"

#include <commctrl.h>

#include "winapp/resource.h"
#include "winapp/wide_text.h"

namespace screensetup {

ProgressWindow::ProgressWindow(HWND owner, HFONT font, std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
    window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS), owner,
                                 Procedure, reinterpret_cast<LPARAM>(this));
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

// DestroyWindow works only on the thread that created the window, so the object must be destroyed
// there.
ProgressWindow::~ProgressWindow() {
    DestroyWindow(window_);
}

void ProgressWindow::Show(const std::string& title, const std::string& cancelText) {
    SetWindowTextW(window_, Widen(title).c_str());
    SetControlText(window_, IDCANCEL, cancelText);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    // Enter, Space and Escape all cancel: nothing else in the panel takes keys now.
    SetFocus(GetDlgItem(window_, IDCANCEL));
}

void ProgressWindow::Update(const std::string& line, std::size_t written, std::size_t total) {
    SetControlText(window_, IDC_PROGRESS_LINE, line);
    HWND bar = GetDlgItem(window_, IDC_PROGRESS_BAR);
    // A frame holds at most 65,535 bytes, well inside the bar's int range.
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
    // Follows the range, which limits it: in a bar's default range of 0 to 100, 512 of 2048 would
    // stop at 100.
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(written), 0);
}

INT_PTR CALLBACK ProgressWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    // Cancel is the window's only button: Enter (IDOK) presses it too.
    const bool cancel =
        message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK);
    if (self != nullptr && cancel) {
        // Disabled before the callback runs, so that the button cannot be clicked again while the
        // job winds down; nothing in this class enables it again.
        EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
        self->cancel_();
        return TRUE;
    }
    return FALSE;
}

}  // namespace screensetup
