// The application's icon: a dot-matrix screen, built into the program.
#pragma once

#include <QIcon>

namespace screensetup {

QIcon AppIcon();

}  // namespace screensetup
