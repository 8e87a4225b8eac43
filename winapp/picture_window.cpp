/*
 * Runs a modal dialog that turns a loaded picture into dots under the user's choices and keeps the
 * last result for the caller. Procedure ties the window to its object and hands messages to
 * Handle. A changed control leads to Redraw, which reads the controls into options_, imports from
 * source_ into import_ and shows either the dots or the fault. OK repeats the reading and the
 * import, so Options and Import agree when Run returns true.
 */
#include "winapp/picture_window.h"

#include <commctrl.h>

#include <algorithm>

#include "panel/panel_wording.h"
#include "panel/ui_texts.h"
#include "winapp/resource.h"
#include "winapp/wide_text.h"

namespace screensetup {
namespace {

// The ranges of the Qt panel's spin boxes.
constexpr int kContrastMin = 1;
constexpr int kContrastMax = 250;
constexpr int kFinenessMin = 1;
constexpr int kFinenessMax = 5;

// An empty or unreadable field gives fallback, so a field cleared while typing keeps the value
// last read. A number out of range is clamped: for contrast, 300 gives 250 and 0 gives 1, though
// the field still shows what was typed.
int ReadNumber(HWND window, int id, int low, int high, int fallback) {
    BOOL read = FALSE;
    const auto value = static_cast<int>(GetDlgItemInt(window, id, &read, FALSE));
    return read ? std::clamp(value, low, high) : fallback;
}

}  // namespace

// source is kept by reference and must outlive the window, since each redraw imports from it
// again.
PictureWindow::PictureWindow(const PictureSource& source, const PictureOptions& options,
                             int language, HFONT font)
    : source_(source),
      picture_(source.Picture()),
      options_(options),
      language_(language),
      font_(font) {}

PictureWindow::~PictureWindow() = default;

bool PictureWindow::Run(HWND owner) {
    const INT_PTR answer =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PICTURE_IMPORT), owner,
                        Procedure, reinterpret_cast<LPARAM>(this));
    // A dialog that could not be created answers 0 or -1, not IDOK, and so counts as cancelled.
    // The result is checked as well, because OK imports once more.
    return answer == IDOK && import_.result == PICTURE_READ_OK;
}

INT_PTR CALLBACK PictureWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before Initialise runs, so that the messages its calls raise find the object;
        // earlier messages find null and get the default handling.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<PictureWindow*>(lParam);
        self->window_ = window;
        self->Initialise();
        return TRUE;
    }
    auto* self = reinterpret_cast<PictureWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

void PictureWindow::Initialise() {
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    SetWindowTextW(window_, Widen(UiText(language_, UI_TEXT_IMPORT_WINDOW)).c_str());
    SetControlText(window_, IDC_IMPORT_FIT, UiText(language_, UI_TEXT_FIT));
    SetControlText(window_, IDC_IMPORT_INVERT, UiText(language_, UI_TEXT_INVERT));
    SetControlText(window_, IDC_IMPORT_CONTRAST_LABEL, UiText(language_, 23));
    SetControlText(window_, IDC_IMPORT_FINENESS_LABEL, UiText(language_, 24));
    SetControlText(window_, IDOK, UiText(language_, PanelText::DialogOk));
    SetControlText(window_, IDCANCEL, UiText(language_, PanelText::DialogCancel));

    dots_ = std::make_unique<DotMatrixView>(GetDlgItem(window_, IDC_IMPORT_DOTS), kPictureColumns);
    dots_->SetFont(font_);
    CheckDlgButton(window_, IDC_IMPORT_FIT, options_.fit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window_, IDC_IMPORT_INVERT, options_.invert ? BST_CHECKED : BST_UNCHECKED);
    // The ranges go in before the positions below, because an up-down control limits a position to
    // its range.
    SendDlgItemMessageW(window_, IDC_IMPORT_CONTRAST_SPIN, UDM_SETRANGE32, kContrastMin,
                        kContrastMax);
    SendDlgItemMessageW(window_, IDC_IMPORT_FINENESS_SPIN, UDM_SETRANGE32, kFinenessMin,
                        kFinenessMax);
    SetDlgItemInt(window_, IDC_IMPORT_CONTRAST, static_cast<UINT>(options_.contrast), FALSE);
    SetDlgItemInt(window_, IDC_IMPORT_FINENESS, static_cast<UINT>(options_.fineness), FALSE);
    SendDlgItemMessageW(window_, IDC_IMPORT_CONTRAST_SPIN, UDM_SETPOS32, 0, options_.contrast);
    SendDlgItemMessageW(window_, IDC_IMPORT_FINENESS_SPIN, UDM_SETPOS32, 0, options_.fineness);
    // SetDlgItemInt raises EN_CHANGE; until here Handle ignored it, so no import ran with half the
    // fields filled. The first dots therefore need a call of their own.
    ready_ = true;
    Redraw();
}

INT_PTR PictureWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int notification = HIWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                if (id == IDOK) {
                    ReadOptions();
                    import_ = source_.Import(options_);
                }
                EndDialog(window_, id);
                return TRUE;
            }
            const bool box =
                (id == IDC_IMPORT_FIT || id == IDC_IMPORT_INVERT) && notification == BN_CLICKED;
            const bool number = (id == IDC_IMPORT_CONTRAST || id == IDC_IMPORT_FINENESS) &&
                                notification == EN_CHANGE;
            if (ready_ && (box || number)) {
                Redraw();
            }
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID != IDC_IMPORT_VIEW) {
                return FALSE;
            }
            DrawPicture(item);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void PictureWindow::ReadOptions() {
    options_.fit = IsDlgButtonChecked(window_, IDC_IMPORT_FIT) == BST_CHECKED;
    options_.invert = IsDlgButtonChecked(window_, IDC_IMPORT_INVERT) == BST_CHECKED;
    options_.contrast =
        ReadNumber(window_, IDC_IMPORT_CONTRAST, kContrastMin, kContrastMax, options_.contrast);
    options_.fineness =
        ReadNumber(window_, IDC_IMPORT_FINENESS, kFinenessMin, kFinenessMax, options_.fineness);
}

void PictureWindow::Redraw() {
    ReadOptions();
    import_ = source_.Import(options_);
    const bool ok = import_.result == PICTURE_READ_OK;
    if (ok) {
        dots_->ShowPicture(PackPicture(import_.image));
    } else {
        dots_->ShowText(Widen(DescribePictureFault(import_.fault)));
    }
    // OK is greyed while the choices give no usable picture, and comes back with the next import
    // that succeeds.
    EnableWindow(GetDlgItem(window_, IDOK), ok);
}

void PictureWindow::DrawPicture(const DRAWITEMSTRUCT& item) const {
    const RECT area = item.rcItem;
    FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
    // Also keeps the divisions below from dividing by zero.
    if (picture_.pixels.empty() || picture_.width <= 0 || picture_.height <= 0) {
        return;
    }
    // The whole picture at the largest size the control holds, keeping its shape.
    const int roomWidth = area.right - area.left;
    const int roomHeight = area.bottom - area.top;
    // The full width is tried first. In a room of 200 by 200, a 400 by 100 picture becomes 200 by
    // 50; a 100 by 400 one would be 800 high, so it is fitted to the height instead, as 50 by 200.
    // The products are long long because two int factors could overflow.
    int width = roomWidth;
    int height =
        static_cast<int>(static_cast<long long>(picture_.height) * roomWidth / picture_.width);
    if (height > roomHeight) {
        height = roomHeight;
        width =
            static_cast<int>(static_cast<long long>(picture_.width) * roomHeight / picture_.height);
    }
    // A long, thin picture can round down to nothing: 1000 by 1 in a width of 200 gives a height
    // of 0.
    width = std::max(width, 1);
    height = std::max(height, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture_.width;
    info.bmiHeader.biHeight = -picture_.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, and BI_RGB ignores the fourth byte, so transparency
    // has no effect here.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Smooth when made smaller; a small picture grows with sharp pixels.
    SetStretchBltMode(item.hDC, width < picture_.width ? HALFTONE : COLORONCOLOR);
    // HALFTONE needs the brush origin set after the mode, or its pattern can be misaligned.
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
    StretchDIBits(item.hDC, area.left + (roomWidth - width) / 2,
                  area.top + (roomHeight - height) / 2, width, height, 0, 0, picture_.width,
                  picture_.height, picture_.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace screensetup
