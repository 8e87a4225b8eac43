/*
 * Draws a strip of LED dots in an existing Win32 control and lets the user edit it with the mouse.
 * The constructor subclasses the control, so its messages reach Procedure and then Handle, which
 * paints, tracks drags and calls the edited and contextMenu callbacks. The Show methods fill
 * either lit_, two bytes a column with a set bit for a lit dot, or text_, which replaces the dots;
 * they only invalidate, and the drawing follows with WM_PAINT. Pitch and Origin are worked out
 * from the control's present size for both painting and hit testing, so the two agree.
 */
#include "winapp/dot_matrix_view.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace screensetup {
namespace {

// The colours of the Qt panel's strips.
constexpr COLORREF kBackground = RGB(12, 12, 12);
constexpr COLORREF kTextColour = RGB(170, 170, 170);
constexpr COLORREF kNoteColour = RGB(110, 170, 220);
constexpr COLORREF kLitDot = RGB(255, 64, 32);
constexpr COLORREF kDarkDot = RGB(52, 16, 12);

// From this pitch on a dot is drawn round; below it a square with a pixel's gap.
constexpr int kRoundPitch = 5;

// Windows finds a subclass by procedure and id together, so setting and removing it must use the
// same pair.
constexpr UINT_PTR kSubclassId = 0x5D07;

}  // namespace

// The control keeps this object's address until the subclass is removed, so the object must stay
// where it is. At least one column keeps the division in Pitch from dividing by zero.
DotMatrixView::DotMatrixView(HWND control, int minColumns)
    : control_(control), minColumns_(std::max(1, minColumns)) {
    SetWindowSubclass(control_, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

DotMatrixView::~DotMatrixView() {
    // The control may be gone before the view; WM_NCDESTROY has then removed the subclass and
    // cleared control_.
    if (IsWindow(control_)) {
        RemoveWindowSubclass(control_, Procedure, kSubclassId);
    }
}

// Turns the picture's layout, where a cleared bit is lit, into that of lit_: a lit dot at column
// 3, row 10 sets bit 2 of byte 7.
void DotMatrixView::ShowPicture(const MonoPicture& picture) {
    lit_.assign(2 * kPictureColumns, 0);
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            if (IsDotLit(picture, column, row)) {
                lit_[static_cast<std::size_t>(2 * column + row / 8)] |=
                    static_cast<std::uint8_t>(1u << (row % 8));
            }
        }
    }
    text_.clear();
    InvalidateRect(control_, nullptr, FALSE);
}

void DotMatrixView::ShowColumns(const std::uint8_t* bytes, std::size_t size) {
    // An odd last byte is half a column and is left out: 7 bytes give three columns.
    lit_.assign(bytes, bytes + (size & ~std::size_t{1}));
    text_.clear();
    InvalidateRect(control_, nullptr, FALSE);
}

void DotMatrixView::ShowText(const std::wstring& text) {
    lit_.clear();
    text_ = text;
    // Ends a drag, since the next mouse move would otherwise write into the emptied lit_.
    painting_ = false;
    InvalidateRect(control_, nullptr, FALSE);
}

// The font is borrowed: the view never deletes it, so it has to outlive its use here.
void DotMatrixView::SetFont(HFONT font) {
    font_ = font;
    InvalidateRect(control_, nullptr, FALSE);
}

void DotMatrixView::SetEditable(bool editable) {
    editable_ = editable;
    // Mouse moves look at painting_ and not at editable_, so a drag under way has to be ended
    // here.
    if (!editable && painting_) {
        painting_ = false;
        ReleaseCapture();
    }
}

int DotMatrixView::Columns() const {
    if (!text_.empty()) {
        return 0;
    }
    return std::max(minColumns_, static_cast<int>(lit_.size() / 2));
}

bool DotMatrixView::IsLit(int column, int row) const {
    if (column < 0 || row < 0 || row >= kRows || column >= Columns()) {
        return false;
    }
    const std::size_t at = 2 * static_cast<std::size_t>(column) + static_cast<std::size_t>(row / 8);
    // Columns past the data but within minColumns_ are part of the strip and read as dark.
    return at < lit_.size() && (lit_[at] & (1u << (row % 8))) != 0;
}

// Takes the first 64 columns; while a text shows, IsLit is false throughout and the picture comes
// out dark.
MonoPicture DotMatrixView::Picture() const {
    MonoPicture picture;
    picture.fill(0xFF);  // no dot lit
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            if (IsLit(column, row)) {
                SetDotLit(picture, column, row, true);
            }
        }
    }
    return picture;
}

int DotMatrixView::Pitch() const {
    RECT area;
    GetClientRect(control_, &area);
    // Columns() is 0 while a text shows, so minColumns_ steps in. With 64 columns in 300 x 100
    // pixels the pitch is the smaller of 4 and 6, so 4.
    const int columns = std::max(Columns(), minColumns_);
    return std::max(
        1, std::min(static_cast<int>(area.right / columns), static_cast<int>(area.bottom / kRows)));
}

// Centres the strip: 64 columns at pitch 4 in 300 x 100 pixels start at (22, 18).
POINT DotMatrixView::Origin() const {
    RECT area;
    GetClientRect(control_, &area);
    const int pitch = Pitch();
    const int columns = std::max(Columns(), minColumns_);
    // Whole pixels from the control's edge, so every dot covers the same pixels of its cell.
    return {(area.right - pitch * columns) / 2, (area.bottom - pitch * kRows) / 2};
}

DotPosition DotMatrixView::InDots(POINT point) const {
    const POINT origin = Origin();
    // A double, so that the division keeps the fraction: with the strip starting at 22 and a pitch
    // of 4, x = 32 gives 2.5, the middle of the third column.
    const double pitch = Pitch();
    return {(point.x - origin.x) / pitch, (point.y - origin.y) / pitch};
}

void DotMatrixView::PaintAlong(POINT from, POINT to) {
    // The pointer reports where it is now and then, far apart in a fast drag: every dot
    // on the straight line between two reports is passed.
    bool changed = false;
    for (const Dot& dot : DotsAlongLine(InDots(from), InDots(to))) {
        if (IsLit(dot.column, dot.row) == paintLit_) {
            continue;
        }
        std::uint8_t& byte = lit_[static_cast<std::size_t>(2 * dot.column + dot.row / 8)];
        // Dots already in the drag's state were skipped above, so flipping the bit gives the
        // wanted state.
        byte ^= static_cast<std::uint8_t>(1u << (dot.row % 8));
        changed = true;
    }
    lastPoint_ = to;
    if (changed) {
        InvalidateRect(control_, nullptr, FALSE);
        // Called once for the whole stretch, after lit_ is complete, so the callback can read the
        // new picture.
        if (edited) {
            edited();
        }
    }
}

// Fills the whole area itself, which is why the control needs no erasing and no part of the
// off-screen bitmap is left undefined.
void DotMatrixView::Paint(HDC dc, const RECT& area) const {
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &area, background);
    DeleteObject(background);
    if (!text_.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kTextColour);
        HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
        RECT text = area;
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (old != nullptr) {
            SelectObject(dc, old);
        }
        return;
    }
    const int pitch = Pitch();
    const POINT origin = Origin();
    HBRUSH lit = CreateSolidBrush(kLitDot);
    HBRUSH dark = CreateSolidBrush(kDarkDot);
    // Without the empty pen, Ellipse would draw an outline around each dot.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, lit);
    // Round dots of 0.8 of the pitch from kRoundPitch on; below it a square of the cell
    // with a pixel's gap on its top and left.
    const int inset = pitch >= kRoundPitch ? pitch / 10 + 1 : 1;
    const int columns = Columns();
    for (int column = 0; column < columns; ++column) {
        const int left = origin.x + column * pitch;
        // A long message runs far past the control, and no later column can be in view.
        if (left >= area.right) {
            break;
        }
        for (int row = 0; row < kRows; ++row) {
            const int top = origin.y + row * pitch;
            HBRUSH brush = IsLit(column, row) ? lit : dark;
            // At pitch 10 the inset is 2 and the ellipse's box runs from 2 to 10 in its cell; at
            // pitch 4 the square covers pixels 1 to 3.
            if (pitch >= kRoundPitch) {
                SelectObject(dc, brush);
                // Ellipse leaves out the right and bottom edges: one pixel more each.
                Ellipse(dc, left + inset, top + inset, left + pitch - inset + 2,
                        top + pitch - inset + 2);
            } else {
                const RECT dot = {left + inset, top + inset, left + pitch, top + pitch};
                FillRect(dc, &dot, brush);
            }
        }
    }
    // The old objects go back first, as a brush must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(lit);
    DeleteObject(dark);
    if (!note_.empty()) {
        // In the top right corner on a plate of the background, so it reads over lit dots.
        HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
        SIZE size{};
        // Measured after the font is selected, or the plate would not fit the text. A note 40 x 16
        // in a control 300 wide gets a plate from x = 254 to 300, 18 high.
        GetTextExtentPoint32W(dc, note_.c_str(), static_cast<int>(note_.size()), &size);
        RECT plate = {area.right - size.cx - 6, area.top, area.right, area.top + size.cy + 2};
        HBRUSH shade = CreateSolidBrush(kBackground);
        FillRect(dc, &plate, shade);
        DeleteObject(shade);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kNoteColour);
        DrawTextW(dc, note_.c_str(), static_cast<int>(note_.size()), &plate,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old != nullptr) {
            SelectObject(dc, old);
        }
    }
}

void DotMatrixView::SetNote(const std::wstring& note) {
    if (note != note_) {
        note_ = note;
        InvalidateRect(control_, nullptr, FALSE);
    }
}

LRESULT CALLBACK DotMatrixView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
    auto* view = reinterpret_cast<DotMatrixView*>(self);
    // Once WM_NCDESTROY has cleared control_, a message still arriving passes straight on.
    if (view == nullptr || view->control_ != window) {
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return view->Handle(message, wParam, lParam);
}

LRESULT DotMatrixView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Reports the background as erased; letting the control erase it would bring back the
            // flicker that the buffer avoids.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(control_, &paint);
            RECT area;
            GetClientRect(control_, &area);
            // Drawn off screen first, so the strip does not flicker while dragged over.
            HDC buffer = CreateCompatibleDC(dc);
            // Made from dc and not from buffer: a new memory context holds a monochrome bitmap,
            // and one compatible with it would lose the colours. The size is kept at 1 or more for
            // a control with no area.
            HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, area.right),
                                                    std::max<LONG>(1, area.bottom));
            HGDIOBJ old = SelectObject(buffer, bitmap);
            Paint(buffer, area);
            BitBlt(dc, 0, 0, area.right, area.bottom, buffer, 0, 0, SRCCOPY);
            SelectObject(buffer, old);
            DeleteObject(bitmap);
            DeleteDC(buffer);
            EndPaint(control_, &paint);
            return 0;
        }
        case WM_SETCURSOR:
            if (editable_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_CROSS));
                return TRUE;
            }
            break;
        case WM_NCHITTEST:
            // A static control is transparent to the mouse unless it notifies; this one
            // always takes it.
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        // The second press of a quick double click comes as this message; handled like the first,
        // it turns the dot over again.
        case WM_LBUTTONDBLCLK: {
            if (!editable_) {
                break;
            }
            // Editing needs exactly the bytes of a picture, so a strip of message columns gives
            // way to a dark picture too.
            if (!text_.empty() || lit_.size() != 2 * kPictureColumns) {
                MonoPicture dark;
                dark.fill(0xFF);
                ShowPicture(dark);  // a text starts as a dark picture
            }
            const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const DotPosition dot = InDots(at);
            // Compared before the cast to int, which would turn -0.5 into column 0 and let a press
            // in the margin change a dot.
            if (dot.column < 0 || dot.row < 0 || dot.column >= kPictureColumns ||
                dot.row >= kPictureRows) {
                return 0;
            }
            // With the capture, moves and the release still arrive when the pointer leaves the
            // control.
            SetCapture(control_);
            painting_ = true;
            // The first dot decides for the whole drag: starting on a lit dot darkens every dot
            // passed.
            paintLit_ = !IsLit(static_cast<int>(dot.column), static_cast<int>(dot.row));
            PaintAlong(at, at);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (painting_) {
                PaintAlong(lastPoint_, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (painting_) {
                // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back here before
                // it returns.
                painting_ = false;
                ReleaseCapture();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // When another window takes the capture, the button's release may never come, so the
            // drag ends now.
            painting_ = false;
            break;
        case WM_CONTEXTMENU:
            if (contextMenu) {
                // The point is in screen coordinates, and (-1, -1) when the menu was asked for
                // from the keyboard.
                contextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            break;
        case WM_NCDESTROY: {
            // The handle is kept in a local because control_ is cleared before the last message is
            // passed on.
            HWND control = control_;
            RemoveWindowSubclass(control, Procedure, kSubclassId);
            control_ = nullptr;
            return DefSubclassProc(control, message, wParam, lParam);
        }
        default:
            break;
    }
    return DefSubclassProc(control_, message, wParam, lParam);
}

}  // namespace screensetup
