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

inline constexpr PictureControls kPictureControls[] = {
    {SlotKind::Logo, IDC_LOGO_PREVIEW, IDC_IMPORT_LOGO, IDC_LOGO_EFFECT, IDC_LOGO_AREA},
    {SlotKind::NoSignal, IDC_NO_SIGNAL_PREVIEW, IDC_IMPORT_NO_SIGNAL, IDC_NO_SIGNAL_EFFECT,
     IDC_NO_SIGNAL_AREA},
    {SlotKind::Message, IDC_PICTURE_PREVIEW, IDC_IMPORT_PICTURE, IDC_PICTURE_EFFECT,
     IDC_PICTURE_AREA},
};

}  // namespace screensetup
