// A tooltip on one control of the dialog, its text changed at will.
#pragma once

#include <windows.h>

#include <string>

namespace screensetup {

class Tooltip {
  public:
    Tooltip() = default;
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // Shows over control (a static needs SS_NOTIFY) once a text is set.
    void Attach(HWND dialog, HWND control);
    // The text in UTF-8; empty: no tooltip.
    void Set(const std::string& text);

  private:
    HWND tip_ = nullptr;
    HWND control_ = nullptr;
    std::wstring text_;
};

}  // namespace screensetup
