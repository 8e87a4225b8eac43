// A strip of LED dots, 16 rows high, lit as the screen lights them, drawn in a control of
// a dialog template: the picture previews and the import window's dots. It shows a
// 64 x 16 picture, columns in the text frame's layout, or a short text in their place
// ("no picture"). Each dot takes the same whole number of pixels, at least 3 where the
// control is large enough. An editable strip showing a picture lets the operator light
// or darken dots by hand: a click turns a dot over, and dragging on gives every dot on
// the line between pointer positions the same state.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/picture_dots.h"
#include "picture/picture_packing.h"

namespace screensetup {

class DotMatrixView {
  public:
    static constexpr int kRows = 16;

    // Takes over drawing and the mouse of control (a static control) until destroyed.
    // minColumns: the strip is never narrower than this many dots.
    DotMatrixView(HWND control, int minColumns);
    ~DotMatrixView();
    DotMatrixView(const DotMatrixView&) = delete;
    DotMatrixView& operator=(const DotMatrixView&) = delete;

    // The 64 x 16 picture as the screen lights it (IsDotLit).
    void ShowPicture(const MonoPicture& picture);
    // Two bytes per column, rows 0-7 in the first (row 0 in the lowest bit), rows 8-15 in
    // the second; a set bit is a lit dot. An odd last byte is ignored.
    void ShowColumns(const std::uint8_t* bytes, std::size_t size);
    // No dots at all, the text in their place.
    void ShowText(const std::wstring& text);
    void SetFont(HFONT font);
    void SetEditable(bool editable);
    // A short word in the top right corner over the dots ("sent"); empty for none.
    void SetNote(const std::wstring& note);
    const std::wstring& Note() const { return note_; }

    int Columns() const;  // at least minColumns; 0 while a text shows
    bool IsLit(int column, int row) const;
    const std::wstring& Text() const { return text_; }
    // The first 64 columns as a MonoPicture: a lit dot is a 0 bit.
    MonoPicture Picture() const;
    // Pixels a dot at the control's size now: the largest whole number it holds.
    int Pitch() const;

    // Called after each change by hand, and for a right click or the menu key, with the
    // place in screen coordinates (-1, -1 from the keyboard).
    std::function<void()> edited;
    std::function<void(POINT at)> contextMenu;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& area) const;
    // The top-left corner of dot (0, 0) in the control.
    POINT Origin() const;
    DotPosition InDots(POINT point) const;
    void PaintAlong(POINT from, POINT to);

    HWND control_;
    int minColumns_;
    std::vector<std::uint8_t> lit_;  // two bytes a column, a set bit lit
    std::wstring text_;
    std::wstring note_;
    HFONT font_ = nullptr;
    bool editable_ = false;
    bool painting_ = false;  // a press on a dot is being dragged
    bool paintLit_ = false;  // the state the drag gives
    POINT lastPoint_{};      // where the drag was last reported
};

}  // namespace screensetup
