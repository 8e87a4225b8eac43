/*
 * Creates a tooltip window for one control, then swaps its text on demand. Attach must come first:
 * until it succeeds, Set returns without keeping the text. Both describe the tool through ToolOf,
 * so an update finds the one that was added.
 */
#include "winapp/tooltip.h"

#include <commctrl.h>

#include "winapp/wide_text.h"

namespace screensetup {
namespace {

TOOLINFOW ToolOf(HWND control, wchar_t* text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The control's handle serves as the tool's id, and subclassing lets the tooltip see the mouse
    // messages without the dialog relaying them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    return tool;
}

}  // namespace

Tooltip::~Tooltip() {
    // Owned by the dialog, it may have gone with it.
    if (tip_ != nullptr && IsWindow(tip_)) {
        DestroyWindow(tip_);
    }
}

void Tooltip::Attach(HWND dialog, HWND control) {
    control_ = control;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip_ == nullptr) {
        return;
    }
    // Several lines: the figures, then the glyph that cannot be drawn.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 480);
    TOOLINFOW tool = ToolOf(control_, text_.data());
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::Set(const std::string& text) {
    if (tip_ == nullptr) {
        return;
    }
    text_ = Widen(text);
    TOOLINFOW tool = ToolOf(control_, text_.data());
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // An empty text switches the tooltip off; the next non-empty one switches it on again.
    SendMessageW(tip_, TTM_ACTIVATE, text_.empty() ? FALSE : TRUE, 0);
}

}  // namespace screensetup
