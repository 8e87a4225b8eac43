// The controls of the Windows panel's three picture groups, in the order of SlotKind:
// the preview, the Import button, and the contrast and fineness fields.
#pragma once

#include "panel/panel_model.h"
#include "winapp/resource.h"

namespace screensetup {

struct PictureControls {
    SlotKind kind;
    int preview;
    int import;
    int contrast;
    int fineness;
};

// The entries of a preview's menu, in its order; each preview's entries have commands of
// their own, so that a command names its preview.
enum class PictureMenuEntry { Clear, Invert, Save, Import };
constexpr int PictureMenuCommand(SlotKind kind, PictureMenuEntry entry) {
    return IDM_PICTURE_MENU + static_cast<int>(kind) * 4 + static_cast<int>(entry);
}

inline constexpr PictureControls kPictureControls[] = {
    {SlotKind::Logo, IDC_LOGO_PREVIEW, IDC_IMPORT_LOGO, IDC_LOGO_EFFECT, IDC_LOGO_AREA},
    {SlotKind::NoSignal, IDC_NO_SIGNAL_PREVIEW, IDC_IMPORT_NO_SIGNAL, IDC_NO_SIGNAL_EFFECT,
     IDC_NO_SIGNAL_AREA},
    {SlotKind::Message, IDC_PICTURE_PREVIEW, IDC_IMPORT_PICTURE, IDC_PICTURE_EFFECT,
     IDC_PICTURE_AREA},
};

}  // namespace screensetup
