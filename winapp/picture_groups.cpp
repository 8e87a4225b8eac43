// The three picture groups of the Windows panel (logo, no-signal screen, picture
// message): their previews drawn as the screen lights them, with dots by hand and each
// preview's menu (clear, invert, save as BMP, import), and a picture file read for an
// import (through the import window when it does not fit). What a slot takes, when, and
// how it is worded comes from the presenter and the model.
#include "panel/panel_wording.h"
#include "picture/wic/picture_file.h"
#include "winapp/com_scope.h"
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
        view->edited = [this, kind] {
            presenter_->DrawPicture(kind, previews_[static_cast<std::size_t>(kind)]->Picture());
        };
        view->contextMenu = [this, kind](POINT at) { ShowPictureMenu(kind, at); };
        previews_[static_cast<std::size_t>(kind)] = std::move(view);
    }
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
        view->SetNote(Widen(model_->PreviewNote(group.kind)));
        view->SetEditable(model_->PictureEditable(group.kind));
    }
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
    const UINT editable = model_->PictureEditable(kind) ? MF_ENABLED : MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | editable, PictureMenuCommand(kind, PictureMenuEntry::Clear),
                Widen(UiText(language, UI_TEXT_CLEAR)).c_str());
    AppendMenuW(menu, MF_STRING | editable, PictureMenuCommand(kind, PictureMenuEntry::Invert),
                Widen(UiText(language, UI_TEXT_INVERT)).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, PictureMenuCommand(kind, PictureMenuEntry::Save),
                Widen(UiText(language, UI_TEXT_SAVE_AS_BMP)).c_str());
    AppendMenuW(menu, MF_STRING | editable, PictureMenuCommand(kind, PictureMenuEntry::Import),
                Widen(UiText(language, UI_TEXT_IMPORT_PICTURE)).c_str());
    presenter_->PopUp(true);
    const int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, dialog_, nullptr));
    presenter_->PopUp(false);
    DestroyMenu(menu);
    // The entry chosen goes the way of every menu's command.
    if (chosen != 0) {
        SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
}

bool PanelDialog::OnPictureMenu(int id) {
    for (const PictureControls& group : kPictureControls) {
        const SlotKind kind = group.kind;
        if (id == PictureMenuCommand(kind, PictureMenuEntry::Clear)) {
            presenter_->ChangePicture(kind, PanelModel::PictureChange::Clear);
        } else if (id == PictureMenuCommand(kind, PictureMenuEntry::Invert)) {
            presenter_->ChangePicture(kind, PanelModel::PictureChange::Invert);
        } else if (id == PictureMenuCommand(kind, PictureMenuEntry::Save)) {
            presenter_->SavePicture(kind);
        } else if (id == PictureMenuCommand(kind, PictureMenuEntry::Import)) {
            presenter_->ImportPicture(kind);
        } else {
            continue;
        }
        return true;
    }
    return false;
}

PictureRead PanelDialog::ReadPicture(const std::filesystem::path& file,
                                     const PictureOptions& options) {
    const ApartmentScope com;
    PictureRead read;
    const PictureSource source = PictureSource::Load(file);
    if (source.Fault() || source.FitsAsItIs()) {
        read.import = source.Import(options);
        return read;
    }
    // Too large as it is: the import window offers fitting.
    PictureOptions fit = options;
    fit.fit = true;
    PictureWindow window(source, fit, model_->Language(), font_);
    if (!window.Run(dialog_)) {
        read.declined = true;
        read.width = source.Width();
        read.height = source.Height();
        return read;
    }
    read.chosen = window.Options();
    read.import = window.Import();
    return read;
}

}  // namespace screensetup
