/*
 * Registers a window class that draws columns of 16 dots and scrolls them sideways. Each window
 * owns a Strip, kept in its GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY, and StripOf fetches it
 * for the window procedure and for ShowTextStripColumns. New columns, a new size and a scroll all
 * pass through UpdateScrollBar, which brings the first column back into range before the next
 * paint.
 */
#include "winapp/text_strip.h"

#include <algorithm>
#include <vector>

namespace screensetup {
namespace {

constexpr int kRows = 16;
constexpr int kMinColumns = 64;  // the screen's width

struct Strip {
    std::vector<std::uint8_t> columns;  // two bytes a column
    int first = 0;                      // the first column shown
};

Strip* StripOf(HWND window) {
    return reinterpret_cast<Strip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A short text is padded to the minimum: 20 bytes are 10 columns but count as 64, while 200 bytes
// count as 100.
int ColumnCount(const Strip& strip) {
    return std::max(kMinColumns, static_cast<int>(strip.columns.size() / 2));
}

// A column's first byte holds rows 0 to 7 and its second rows 8 to 15, lowest bit on top: column
// 3, row 10 is bit 2 of byte 7. Columns past the data are dark.
bool IsLit(const Strip& strip, int column, int row) {
    const std::size_t at = 2 * static_cast<std::size_t>(column) + static_cast<std::size_t>(row / 8);
    return at < strip.columns.size() && (strip.columns[at] & (1u << (row % 8))) != 0;
}

// The side of a dot's square cell, from the height alone; at least 1, since VisibleColumns divides
// by it.
int Pitch(HWND window) {
    RECT area{};
    GetClientRect(window, &area);
    return std::max(1, static_cast<int>(area.bottom - area.top) / kRows);
}

int VisibleColumns(HWND window) {
    RECT area{};
    GetClientRect(window, &area);
    return std::max(1, static_cast<int>(area.right - area.left) / Pitch(window));
}

void UpdateScrollBar(HWND window, Strip& strip) {
    const int visible = VisibleColumns(window);
    // With 100 columns and 64 visible, first is at most 36. The bar ends at the same place, as its
    // last position is nMax - nPage + 1, here 99 - 64 + 1.
    strip.first = std::clamp(strip.first, 0, std::max(0, ColumnCount(strip) - visible));
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    // SIF_DISABLENOSCROLL greys the bar when everything fits; hiding it would change the client
    // height and with it the pitch.
    bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    bar.nMin = 0;
    bar.nMax = ColumnCount(strip) - 1;
    bar.nPage = static_cast<UINT>(visible);
    bar.nPos = strip.first;
    SetScrollInfo(window, SB_HORZ, &bar, TRUE);
}

void Paint(HWND window, const Strip& strip) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area{};
    GetClientRect(window, &area);
    HBRUSH background = CreateSolidBrush(RGB(12, 12, 12));
    FillRect(dc, &area, background);
    DeleteObject(background);
    const int pitch = Pitch(window);
    const int top = area.top + (area.bottom - area.top - pitch * kRows) / 2;
    HBRUSH lit = CreateSolidBrush(RGB(255, 64, 32));
    HBRUSH dark = CreateSolidBrush(RGB(52, 16, 12));
    // One column more than fits whole, so that a partly visible one at the right edge is drawn
    // too.
    const int last = std::min(ColumnCount(strip), strip.first + VisibleColumns(window) + 1);
    for (int column = strip.first; column < last; ++column) {
        const int left = area.left + (column - strip.first) * pitch;
        for (int row = 0; row < kRows; ++row) {
            // A dot with a gap around it, once the pitch leaves room for one.
            const int size = pitch > 2 ? pitch - 1 : pitch;
            const RECT dot = {left, top + row * pitch, left + size, top + row * pitch + size};
            FillRect(dc, &dot, IsLit(strip, column, row) ? lit : dark);
        }
    }
    DeleteObject(lit);
    DeleteObject(dark);
    EndPaint(window, &paint);
}

void Scroll(HWND window, Strip& strip, int request) {
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_ALL;
    GetScrollInfo(window, SB_HORZ, &bar);
    const int page = std::max(1, static_cast<int>(bar.nPage));
    switch (request) {
        case SB_LINELEFT:
            strip.first -= 1;
            break;
        case SB_LINERIGHT:
            strip.first += 1;
            break;
        case SB_PAGELEFT:
            strip.first -= page;
            break;
        case SB_PAGERIGHT:
            strip.first += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // nTrackPos holds the full 32-bit position; the message itself carries only 16 bits of
            // it.
            strip.first = bar.nTrackPos;
            break;
        case SB_LEFT:
            strip.first = 0;
            break;
        case SB_RIGHT:
            // Beyond the last valid position; UpdateScrollBar below pulls it back to the last full
            // page.
            strip.first = ColumnCount(strip);
            break;
        default:
            return;
    }
    UpdateScrollBar(window, strip);
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK StripProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Strip* strip = StripOf(window);
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Strip));
            break;
        case WM_NCDESTROY:
            delete strip;
            // Cleared so that a later message finds null and not the deleted Strip.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_CREATE:
        case WM_SIZE:
            if (strip != nullptr) {
                UpdateScrollBar(window, *strip);
            }
            break;
        case WM_ERASEBKGND:
            return 1;  // the paint fills it all
        case WM_PAINT:
            if (strip != nullptr) {
                Paint(window, *strip);
                return 0;
            }
            break;
        case WM_HSCROLL:
            if (strip != nullptr) {
                Scroll(window, *strip, LOWORD(wParam));
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Must run before a window of this class is created. The class gets no background brush, because
// the paint covers the whole client area.
void RegisterTextStrip(HINSTANCE instance) {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof(kind);
    kind.lpfnWndProc = StripProcedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    kind.lpszClassName = kTextStripClass;
    RegisterClassExW(&kind);
}

void ShowTextStripColumns(HWND strip, const std::uint8_t* bytes, std::size_t size) {
    Strip* data = StripOf(strip);
    if (data == nullptr) {
        return;
    }
    // The bytes are copied, so the caller's may go afterwards. An odd last byte is half a column
    // and is dropped: 7 bytes give 6. Null gives an empty strip, drawn all dark. The scroll
    // position stays as far as the new length allows.
    data->columns.assign(bytes, bytes + (bytes != nullptr ? size & ~std::size_t{1} : 0));
    UpdateScrollBar(strip, *data);
    InvalidateRect(strip, nullptr, FALSE);
}

}  // namespace screensetup
