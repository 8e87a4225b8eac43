// The link groups (the PC's port and the screen's port) and the language line: the
// link settings' Set button and the language choice, each a command to the screen.
#include "app/screen_setup_dlg.h"
#include "app/selector.h"

namespace screensetup {

void CScreenSetupDlg::OnSetLinkSettings() {
    StartSend(PanelCommand::LinkSettings);
}

void CScreenSetupDlg::OnLanguageChanged() {
    if (Sending()) {
        return;
    }
    StartSend(PanelCommand::Language, language_->SelectionIndex());
}

}  // namespace screensetup
