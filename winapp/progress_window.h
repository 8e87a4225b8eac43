// The window a long send shows after a second: the progress line, a bar, and Cancel,
// which stops the send after the piece on the line.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace screensetup {

class ProgressWindow {
  public:
    ProgressWindow(HWND owner, HFONT font, std::function<void()> cancel);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Shows the window with its title and Cancel's text (UTF-8).
    void Show(const std::string& title, const std::string& cancelText);
    void Update(const std::string& line, std::size_t written, std::size_t total);
    HWND Handle() const { return window_; }

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::function<void()> cancel_;
};

}  // namespace screensetup
