// The three picture groups of the Windows panel (logo, no-signal screen, picture
// message): their previews drawn as the screen lights them, importing a picture file
// into a slot (through the import window when it does not fit), dots by hand in the
// previews, and each preview's menu (clear, invert, save as BMP, import). What a slot
// takes, when, and how it is worded comes from the panel model.
#include <objbase.h>

#include "picture/wic/picture_file.h"
#include "winapp/panel_dialog.h"
#include "winapp/picture_controls.h"
#include "winapp/picture_window.h"
#include "winapp/resource.h"
#include "winapp/wide_text.h"

namespace screensetup {
namespace {

const PictureControls& GroupOf(SlotKind kind) {
    return kPictureControls[static_cast<std::size_t>(kind)];
}

// COM on this thread for the file dialogs and Windows' picture decoders, as a single-
// threaded apartment; left as it was when the thread already has it.
class ApartmentScope {
  public:
    ApartmentScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ApartmentScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;

  private:
    bool initialised_;
};

}  // namespace

bool PanelDialog::IsImportCommand(int id, SlotKind& kind) {
    for (const PictureControls& group : kPictureControls) {
        if (group.import == id) {
            kind = group.kind;
            return true;
        }
    }
    return false;
}

void PanelDialog::SetUpPictures() {
    for (const PictureControls& group : kPictureControls) {
        auto view =
            std::make_unique<DotMatrixView>(GetDlgItem(dialog_, group.preview), kPictureColumns);
        view->SetFont(font_);
        const SlotKind kind = group.kind;
        view->edited = [this, kind] { OnPictureDrawn(kind); };
        view->contextMenu = [this, kind](POINT at) { ShowPictureMenu(kind, at); };
        previews_[static_cast<std::size_t>(kind)] = std::move(view);
    }
}

bool PanelDialog::PictureEditable(SlotKind kind) const {
    // As the group's import: the model's rule, and the import button a streaming
    // simulator holds disabled.
    return model_->PictureEditable(kind) &&
           IsWindowEnabled(GetDlgItem(dialog_, GroupOf(kind).import));
}

void PanelDialog::ShowPictures() {
    for (const PictureControls& group : kPictureControls) {
        DotMatrixView* view = previews_[static_cast<std::size_t>(group.kind)].get();
        if (view == nullptr) {
            continue;
        }
        view->SetFont(font_);
        const std::string caption = model_->PreviewCaption(group.kind);
        if (caption.empty()) {
            view->ShowPicture(model_->Picture(group.kind).slot.picture);
        } else {
            view->ShowText(Widen(caption));
        }
        view->SetEditable(PictureEditable(group.kind));
    }
}

void PanelDialog::OnPictureDrawn(SlotKind kind) {
    model_->DrawPicture(kind, previews_[static_cast<std::size_t>(kind)]->Picture());
    ShowPictures();
}

void PanelDialog::OnImportPicture(SlotKind kind) {
    const PictureControls& group = GroupOf(kind);
    if (model_->Sending() || !IsWindowEnabled(GetDlgItem(dialog_, group.import))) {
        return;
    }
    PictureGroup& values = model_->Picture(kind);
    values.contrast = Narrow(ControlText(GetDlgItem(dialog_, group.contrast)));
    values.fineness = Narrow(ControlText(GetDlgItem(dialog_, group.fineness)));
    std::string refusal;
    std::optional<PictureOptions> options = model_->ImportOptions(kind, &refusal);
    if (!options) {
        SetStatus(refusal);
        return;
    }
    const ApartmentScope com;
    const std::filesystem::path file = ChoosePictureFile(false);
    if (file.empty()) {
        return;
    }
    const std::string name = Narrow(file.filename().wstring());
    const PictureSource source = PictureSource::Load(file);
    PictureImport import;
    if (!source.Fault() && !source.FitsAsItIs()) {
        // Too large as it is: the import window offers fitting, and the operator's
        // contrast and fineness go back to the group's fields.
        options->fit = true;
        PictureWindow window(source, *options, model_->Language(), font_);
        model_->SetDialogOpen(true);
        const bool accepted = window.Run(dialog_);
        model_->SetDialogOpen(false);
        if (!accepted) {
            SetStatus(PictureRefusal(model_->Language(), name,
                                     TooLargeFault(source.Width(), source.Height())));
            return;
        }
        model_->KeepImportOptions(kind, window.Options());
        SetControlText(dialog_, group.contrast, values.contrast);
        SetControlText(dialog_, group.fineness, values.fineness);
        import = window.Import();
    } else {
        import = source.Import(*options);
    }
    SetStatus(model_->TakeImport(kind, name, import));
    ShowPictures();
}

void PanelDialog::ShowPictureMenu(SlotKind kind, POINT at) {
    HWND preview = GetDlgItem(dialog_, GroupOf(kind).preview);
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: below the preview's middle.
        RECT area;
        GetWindowRect(preview, &area);
        at = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    }
    const int language = model_->Language();
    const UINT editable = PictureEditable(kind) ? MF_ENABLED : MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | editable, IDM_PICTURE_CLEAR,
                Widen(UiText(language, UI_TEXT_CLEAR)).c_str());
    AppendMenuW(menu, MF_STRING | editable, IDM_PICTURE_INVERT,
                Widen(UiText(language, UI_TEXT_INVERT)).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_PICTURE_SAVE,
                Widen(UiText(language, UI_TEXT_SAVE_AS_BMP)).c_str());
    AppendMenuW(menu, MF_STRING | editable, IDM_PICTURE_IMPORT,
                Widen(UiText(language, UI_TEXT_IMPORT_PICTURE)).c_str());
    const int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, dialog_, nullptr));
    DestroyMenu(menu);
    switch (chosen) {
        case IDM_PICTURE_CLEAR:
        case IDM_PICTURE_INVERT:
            model_->ChangePicture(kind, chosen == IDM_PICTURE_CLEAR
                                            ? PanelModel::PictureChange::Clear
                                            : PanelModel::PictureChange::Invert);
            ShowPictures();
            break;
        case IDM_PICTURE_SAVE:
            OnSavePicture(kind);
            break;
        case IDM_PICTURE_IMPORT:
            OnImportPicture(kind);
            break;
        default:
            break;
    }
}

void PanelDialog::OnSavePicture(SlotKind kind) {
    if (model_->Sending()) {
        return;
    }
    const ApartmentScope com;
    const std::filesystem::path file = ChoosePictureFile(true);
    if (!file.empty()) {
        SetStatus(model_->SavePicture(kind, file));
    }
}

std::filesystem::path PanelDialog::ChoosePictureFile(bool save) {
    const int language = model_->Language();
    const std::wstring filter =
        save ? std::wstring(L"BMP (*.bmp)\0*.bmp\0", 18)
             : PictureFileFilter(UiText(language, UI_TEXT_PICTURES),
                                 ExtraUiText(language, EXTRA_TEXT_ALL_FILES));
    return ChooseFile(save, filter, save ? L"bmp" : nullptr);
}

}  // namespace screensetup
