// The text preview's strip: the message's columns as the screen lights them, 16 dots high
// and at least the screen's 64 columns wide, scrolled sideways when the message is longer
// than the strip. A window class of its own, named in the dialog template.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace screensetup {

inline constexpr wchar_t kTextStripClass[] = L"ScreensetupTextStrip";

// Registers the class; before the dialog is made.
void RegisterTextStrip(HINSTANCE instance);

// Columns in the text frame's layout: two bytes a column, rows 0-7 in the first (row 0 in
// the lowest bit), rows 8-15 in the second; a set bit is a lit dot. None: a dark strip.
void ShowTextStripColumns(HWND strip, const std::uint8_t* bytes, std::size_t size);

}  // namespace screensetup
