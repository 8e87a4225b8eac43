#include "app/app_icon.h"

// The resources live in a static library; naming them here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void InitIconResource() {
    Q_INIT_RESOURCE(screensetup);
}

namespace screensetup {

QIcon AppIcon() {
    InitIconResource();
    return QIcon(QStringLiteral(":/screensetup/screensetup.xpm"));
}

}  // namespace screensetup
