// Profiles in the panel: Open profile… fills every control from a profile file, Save
// profile… writes what the controls hold, and Send all sends every group in one run. The
// model reads, writes and sends; the panel adds the buttons and the file dialogs.
#include <QHBoxLayout>
#include <QPushButton>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "panel/panel_captions.h"

namespace screensetup {

QLayout* CScreenSetupDlg::CreateProfileButtons() {
    auto* row = new QHBoxLayout;
    const auto add = [&](int id, void (CScreenSetupDlg::*slot)()) {
        auto* button = new QPushButton(this);
        button->setObjectName(ControlName(id));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    add(IDC_OPEN_PROFILE, &CScreenSetupDlg::OnOpenProfile);
    add(IDC_SAVE_PROFILE, &CScreenSetupDlg::OnSaveProfile);
    sendAll_ = add(IDC_SEND_ALL, &CScreenSetupDlg::OnSendAll);
    return row;
}

void CScreenSetupDlg::LabelProfileButtons() {
    for (const TextCaption& caption : kProfileCaptions) {
        findChild<QPushButton*>(ControlName(caption.id))->setText(UiText(caption.text));
    }
}

void CScreenSetupDlg::OnOpenProfile() {
    if (Sending()) {
        return;
    }
    const QString file = ChooseFile(FileChoice::OpenProfile);
    if (file.isEmpty()) {
        return;
    }
    if (model_->OpenProfile(ToPath(file))) {
        // Every group shows the profile's values, in the profile's language.
        ApplyUiTexts();
    }
    SetStatus(FromUtf8(model_->Status()));
}

void CScreenSetupDlg::OnSaveProfile() {
    if (Sending()) {
        return;
    }
    const QString file = ChooseFile(FileChoice::SaveProfile);
    if (file.isEmpty()) {
        return;
    }
    model_->SaveProfile(ToPath(file));
    SetStatus(FromUtf8(model_->Status()));
}

void CScreenSetupDlg::OnSendAll() {
    if (Sending()) {
        return;
    }
    model_->SetFontFolder(FontFolder());
    sendFocus_ = sendAll_;
    // No tick may change the values while the groups are on their way.
    clock_->Pause();
    if (!model_->SendAll()) {
        // Refused before anything went out.
        sendFocus_ = nullptr;
        clock_->Resume();
        SetStatus(FromUtf8(model_->Status()));
    }
}

void CScreenSetupDlg::OnSendAllEnded() {
    EndSendView();
    // Any group may have changed: the PC's rate, the picture slots sent once.
    ApplyUiTexts();
    SetStatus(FromUtf8(model_->Status()));
}

}  // namespace screensetup
