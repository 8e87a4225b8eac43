// The panel model's picture groups: their slots, modes, previews, imports, dots by hand
// and saving as BMP.
#include <string>

#include "files/path_text.h"
#include "link/number_text.h"
#include "panel/panel_model.h"
#include "picture/mono_bitmap.h"
#include "picture/picture_slots.h"

namespace screensetup {

PictureGroup& PanelModel::Picture(SlotKind kind) {
    switch (kind) {
        case SlotKind::Logo:
            return values_.logo.picture;
        case SlotKind::NoSignal:
            return values_.noSignal.picture;
        case SlotKind::Message:
            break;
    }
    return values_.pictureMessage;
}

void PanelModel::SettlePicture(SlotKind kind, bool carried, bool sent) {
    // An import goes out once; the preview keeps it with what became of it.
    PictureGroup& group = Picture(kind);
    group.slot.ready = false;
    if (carried) {
        group.fate = sent ? PictureFate::Sent : PictureFate::NotSent;
    }
}

void PanelModel::ChooseLogoMode(int mode) {
    values_.logo.mode = mode;
    if (mode != LOGO_PICTURE) {
        values_.logo.picture.slot.ready = false;
    }
}

void PanelModel::ChooseNoSignalMode(int mode) {
    values_.noSignal.mode = mode;
    if (mode != NO_SIGNAL_PICTURE) {
        values_.noSignal.picture.slot.ready = false;
    }
}

bool PanelModel::ImportAllowed(SlotKind kind) const {
    switch (kind) {
        case SlotKind::Logo:
            return values_.logo.mode == LOGO_PICTURE;
        case SlotKind::NoSignal:
            return values_.noSignal.mode == NO_SIGNAL_PICTURE;
        case SlotKind::Message:
            break;
    }
    return true;
}

void PanelModel::SetPicture(SlotKind kind, const MonoPicture& picture) {
    PictureGroup& group = Picture(kind);
    group.slot.picture = picture;
    group.slot.ready = true;
    group.fate = PictureFate::None;
}

std::string PanelModel::PreviewCaption(SlotKind kind) {
    // A group that sends no picture in its mode shows none; otherwise the slot's bytes
    // are an import waiting for its Set, or what the last Set took. Once a radio dropped
    // the import they mean nothing.
    return PictureShown(Picture(kind), ImportAllowed(kind))
               ? std::string()
               : UiText(Language(), PanelText::NoPicture);
}

std::string PanelModel::PreviewNote(SlotKind kind) {
    const PictureGroup& group = Picture(kind);
    if (group.slot.ready || !PreviewCaption(kind).empty()) {
        return {};
    }
    return UiText(Language(), group.fate == PictureFate::Sent ? PanelText::PictureSentNote
                                                              : PanelText::PictureNotSentNote);
}

MonoPicture PanelModel::PreviewDots(SlotKind kind) {
    // The import waiting for its Set, or the picture the last Set took while the
    // preview still shows it.
    const PictureSlot& slot = Picture(kind).slot;
    if (slot.ready || PreviewCaption(kind).empty()) {
        return slot.picture;
    }
    MonoPicture dark;
    dark.fill(kImageFillByte);
    return dark;
}

bool PanelModel::PictureEditable(SlotKind kind) const {
    const bool held = kind == SlotKind::Message && !simulatorPort_.empty();
    return !sending_ && !held && ImportAllowed(kind);
}

bool PanelModel::DrawPicture(SlotKind kind, const MonoPicture& picture) {
    if (!PictureEditable(kind)) {
        return false;
    }
    SetPicture(kind, picture);
    return true;
}

bool PanelModel::ChangePicture(SlotKind kind, PictureChange change) {
    if (!PictureEditable(kind)) {
        return false;
    }
    // The change starts from the dots the preview shows: no dot lit when it shows none.
    MonoPicture picture = PreviewDots(kind);
    for (std::uint8_t& byte : picture) {
        byte = change == PictureChange::Clear ? kImageFillByte : static_cast<std::uint8_t>(~byte);
    }
    SetPicture(kind, picture);
    return true;
}

std::optional<PictureOptions> PanelModel::ImportOptions(SlotKind kind, std::string* refusal) {
    const PictureGroup& group = Picture(kind);
    if (const std::string why = CheckImportParameters(group.contrast, group.fineness);
        !why.empty()) {
        if (refusal != nullptr) {
            *refusal = ImportRefusal(Language(), why);
        }
        return std::nullopt;
    }
    PictureOptions options;
    options.contrast = static_cast<int>(LeadingInteger(group.contrast));
    options.fineness = static_cast<int>(LeadingInteger(group.fineness));
    return options;
}

void PanelModel::KeepImportOptions(SlotKind kind, const PictureOptions& options) {
    PictureGroup& group = Picture(kind);
    group.contrast = std::to_string(options.contrast);
    group.fineness = std::to_string(options.fineness);
}

std::string PanelModel::TakeImport(SlotKind kind, std::string_view fileName,
                                   const PictureImport& import) {
    if (import.result != PICTURE_READ_OK) {
        PictureFault fault = import.fault;
        if (!fault) {
            fault.kind = PictureFaultKind::Corrupt;  // a failure the reader did not explain
        }
        return PictureRefusal(Language(), fileName, fault);
    }
    // A new picture, never sent: what the last Set took is no longer in the slot.
    SetPicture(kind, PackPicture(import.image));
    return FillText(UiText(Language(), UI_TEXT_PICTURE_IMPORTED), {fileName});
}

std::string PanelModel::SavePicture(SlotKind kind, const std::filesystem::path& file) {
    const std::string name = PathToUtf8(file.filename());
    const bool saved = SaveMonoBitmap(file, PreviewDots(kind));
    return FillText(UiText(Language(), saved ? UI_TEXT_PICTURE_SAVED : UI_TEXT_PICTURE_NOT_SAVED),
                    {name});
}

}  // namespace screensetup
