// The panel's font: one that draws both languages' texts, since the language selector
// and the language label show Chinese in either language.
#pragma once

#include <windows.h>

namespace screensetup {

// A font of 9 points at dpi from the first installed family with Chinese glyphs; the
// caller deletes it.
HFONT CreatePanelFont(HDC dc, UINT dpi);

}  // namespace screensetup
