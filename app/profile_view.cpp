// Profiles in the panel: the buttons Open profile…, Save profile… and Send all, which the
// presenter runs.
#include <QHBoxLayout>
#include <QPushButton>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "panel/panel_captions.h"

namespace screensetup {

// Creates the buttons without text; LabelProfileButtons finds them by object name and fills them
// in. The buttons belong to the dialog, while the row has no parent until the caller places it in
// a layout.
QLayout* CScreenSetupDlg::CreateProfileButtons() {
    auto* row = new QHBoxLayout;
    const auto add = [&](int id, void (CScreenSetupDlg::*slot)()) {
        auto* button = new QPushButton(this);
        button->setObjectName(ControlName(id));
        // In a QDialog, push buttons are auto-default, and Enter could otherwise press one of
        // these.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    add(IDC_OPEN_PROFILE, &CScreenSetupDlg::OnOpenProfile);
    add(IDC_SAVE_PROFILE, &CScreenSetupDlg::OnSaveProfile);
    add(IDC_SEND_ALL, &CScreenSetupDlg::OnSendAll);
    return row;
}

// Needs CreateProfileButtons to have run, with a button for each id in kProfileCaptions, because
// the result of findChild is used directly. It can be repeated to replace the texts.
void CScreenSetupDlg::LabelProfileButtons() {
    for (const TextCaption& caption : kProfileCaptions) {
        findChild<QPushButton*>(ControlName(caption.id))->setText(UiText(caption.text));
    }
}

void CScreenSetupDlg::OnOpenProfile() {
    presenter_->OpenProfile();
}

void CScreenSetupDlg::OnSaveProfile() {
    presenter_->SaveProfile();
}

void CScreenSetupDlg::OnSendAll() {
    presenter_->SendAll();
}

}  // namespace screensetup
