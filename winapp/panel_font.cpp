/*
 * Picks the panel's font by asking Windows for each candidate family in order of preference and
 * building the font from the first one found. If none is installed, it falls back to the system's
 * dialog font.
 */
#include "winapp/panel_font.h"

#include <cwchar>

namespace screensetup {
namespace {

// Windows' own Chinese interface fonts first, then what a Linux machine under wine has.
constexpr const wchar_t* kFamilies[] = {L"Microsoft YaHei UI", L"Microsoft YaHei",
                                        L"WenQuanYi Micro Hei", L"SimSun", L"Noto Sans CJK SC"};

// Called once for each match; the 0 ends the enumeration, as one match is enough.
int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool Installed(HDC dc, const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // One character less than the field, so the zeroed structure keeps its terminator.
    wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, Found, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

HFONT CreatePanelFont(HDC dc, UINT dpi) {
    LOGFONTW font{};
    // Negative means character height without the internal leading: 9 points at 96 dpi give -12,
    // at 144 dpi -18.
    font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    const wchar_t* family = L"MS Shell Dlg 2";
    for (const wchar_t* candidate : kFamilies) {
        if (Installed(dc, candidate)) {
            family = candidate;
            break;
        }
    }
    wcsncpy(font.lfFaceName, family, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

}  // namespace screensetup
