// The three picture groups of the Windows panel (logo, no-signal screen, picture
// message): their previews drawn as the screen lights them, with dots by hand and each
// preview's menu (clear, invert, save as BMP, import), a picture file read for an import,
// and the import window the presenter offers for one that does not fit as it is. What a
// slot takes, when, and how it is worded comes from the presenter and the model.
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

// A picture file read by Windows' decoders, for the presenter. COM stays up while it
// lives: through the decoding and the import window over it.
class WicOpenedPicture final : public OpenedPicture {
  public:
    explicit WicOpenedPicture(const std::filesystem::path& file)
        : source_(PictureSource::Load(file)) {}
    const PictureSource& Source() const { return source_; }

    const PictureFault& Fault() const override { return source_.Fault(); }
    int Width() const override { return source_.Width(); }
    int Height() const override { return source_.Height(); }
    bool FitsAsItIs() const override { return source_.FitsAsItIs(); }
    PictureImport Import(const PictureOptions& options) const override {
        return source_.Import(options);
    }

  private:
    ApartmentScope com_;  // first: up before the decoding, down after the source
    PictureSource source_;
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

std::unique_ptr<OpenedPicture> PanelDialog::ReadPicture(const std::filesystem::path& file) {
    return std::make_unique<WicOpenedPicture>(file);
}

std::optional<FittingChosen> PanelDialog::OfferFitting(const OpenedPicture& picture,
                                                       const PictureOptions& options) {
    // The presenter hands back only pictures this view read.
    const PictureSource& source = static_cast<const WicOpenedPicture&>(picture).Source();
    PictureWindow window(source, options, model_->Language(), font_);
    if (!window.Run(dialog_)) {
        return std::nullopt;
    }
    return FittingChosen{window.Options(), window.Import()};
}

}  // namespace screensetup
