// The object names of the panel's controls. The identifiers themselves are the panel
// model's (panel/control_ids.h); each control's object name is its identifier in decimal, so
// tests find a control by the same name the code uses.
#pragma once

#include <QString>

#include "panel/control_ids.h"

namespace screensetup {

// The object name a control carries: its identifier in decimal.
inline QString ControlName(int id) {
    return QString::number(id);
}

}  // namespace screensetup
