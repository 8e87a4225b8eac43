// Profiles in the Windows panel: Open profile… fills every control from a profile file,
// Save profile… writes what the controls hold, and Send all sends every group in one run.
// The model reads, writes and sends; the dialog adds the buttons and the file dialogs.
#include "panel/panel_wording.h"
#include "winapp/panel_dialog.h"
#include "winapp/resource.h"
#include "winapp/wide_text.h"

namespace screensetup {

std::filesystem::path PanelDialog::ChooseProfileFile(bool save) {
    const int language = model_->Language();
    // "Profiles (*.toml)", then every file; the list ends with a second NUL.
    std::wstring filter = Widen(UiText(language, PanelText::ProfileFiles)) + L" (*.toml)";
    filter += std::wstring(L"\0*.toml\0*.*\0*.*\0", 17);
    return ChooseFile(
        save, filter, L"toml",
        Widen(UiText(language, save ? PanelText::SaveProfile : PanelText::OpenProfile)));
}

void PanelDialog::OnOpenProfile() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = ChooseProfileFile(false);
    if (file.empty()) {
        return;
    }
    if (model_->OpenProfile(file)) {
        // Every group shows the profile's values, in the profile's language.
        ApplyTexts();
        ShowValues();
        ShowTextPreview();
        ShowPictureControls();
        RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    SetStatus(model_->Status());
}

void PanelDialog::OnSaveProfile() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = ChooseProfileFile(true);
    if (file.empty()) {
        return;
    }
    // What the controls show now, typed text included.
    ReadValues();
    model_->SaveProfile(file);
    SetStatus(model_->Status());
}

void PanelDialog::OnSendAll() {
    if (model_->Sending()) {
        return;
    }
    ReadValues();
    sendFocus_ = GetFocus();
    if (!model_->SendAll()) {
        // Refused before anything went out.
        sendFocus_ = nullptr;
        SetStatus(model_->Status());
    }
}

void PanelDialog::OnSendAllEnded() {
    EndSend();
    // Any group may have changed: the PC's rate, the picture slots that went out.
    ShowValues();
    ShowPictureControls();
    SetStatus(model_->Status());
}

}  // namespace screensetup
