// The display mode group: scroll speed, stable delay, unit, spacing, what the screen
// shows beside the weight, and the direction; its Set button.
#include "app/screen_setup_dlg.h"

namespace screensetup {

void CScreenSetupDlg::OnSetDisplayMode() {
    StartSend(PanelCommand::DisplayMode);
}

}  // namespace screensetup
