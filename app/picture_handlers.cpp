// The three picture groups (logo, no-signal screen, picture message): their mode radios
// and Set buttons, importing a picture file into a slot (through the import window when
// it does not fit), and the dots by hand in the three picture previews with their context
// menu (clear, invert, save as BMP, import).
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <string>

#include "app/picture_import_dlg.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "panel/panel_wording.h"
#include "panel/ui_texts.h"
#include "picture/qt/picture_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

QString Text(int language, int index) {
    const std::string_view text = LoadUiTextTable(language)[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ImportButtonId(SlotKind kind) {
    switch (kind) {
        case SlotKind::Logo:
            return 1080;
        case SlotKind::NoSignal:
            return 1087;
        case SlotKind::Message:
            break;
    }
    return 1091;
}

}  // namespace

std::pair<QLineEdit*, QLineEdit*> CScreenSetupDlg::ImportEdits(SlotKind kind) const {
    switch (kind) {
        case SlotKind::Logo:
            return {logoEffect_, logoArea_};
        case SlotKind::NoSignal:
            return {noSignalEffect_, noSignalArea_};
        case SlotKind::Message:
            break;
    }
    return {pictureEffect_, pictureArea_};
}

void CScreenSetupDlg::OnImportPicture(SlotKind kind) {
    if (Sending()) {
        return;
    }
    // The values as the last tick or command left them: the import copies no control.
    std::string refusal;
    std::optional<PictureOptions> options = model_->ImportOptions(kind, &refusal);
    if (!options) {
        SetStatus(FromUtf8(refusal));
        return;
    }
    const QString file = ChooseFile(FileChoice::OpenPicture);
    if (file.isEmpty()) {
        return;
    }
    const std::string name = FileName(file).toStdString();
    PictureSource source = PictureSource::Load(file);
    PictureImport import;
    if (!source.Fault() && !source.FitsAsItIs()) {
        // Too large as it is: the import window offers fitting, and the operator's
        // contrast and fineness go back to the group's edits.
        options->fit = true;
        const QSize size = source.Size();
        CPictureImportDlg window(std::move(source), *options, LoadUiTextTable(ShownLanguage()),
                                 this);
        model_->SetDialogOpen(true);
        const int answer = window.exec();
        model_->SetDialogOpen(false);
        if (answer != QDialog::Accepted) {
            SetStatus(FromUtf8(
                PictureRefusal(ShownLanguage(), name, TooLargeFault(size.width(), size.height()))));
            return;
        }
        model_->KeepImportOptions(kind, window.Options());
        import = window.Import();
        const auto [effectEdit, areaEdit] = ImportEdits(kind);
        effectEdit->setText(QString::fromStdString(model_->Picture(kind).contrast));
        areaEdit->setText(QString::fromStdString(model_->Picture(kind).fineness));
        UpdateData(true);
    } else {
        import = source.Import(*options);
    }
    SetStatus(FromUtf8(model_->TakeImport(kind, name, import)));
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnLogoModeChosen(int mode) {
    model_->ChooseLogoMode(mode);
    Button(IDC_IMPORT_LOGO)->setEnabled(model_->ImportAllowed(SlotKind::Logo));
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnNoSignalModeChosen(int mode) {
    model_->ChooseNoSignalMode(mode);
    Button(IDC_IMPORT_NO_SIGNAL)->setEnabled(model_->ImportAllowed(SlotKind::NoSignal));
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnSetPictureMessage() {
    StartSend(PanelCommand::PictureMessage);
}

void CScreenSetupDlg::OnSetLogo() {
    StartSend(PanelCommand::Logo);
}

void CScreenSetupDlg::OnSetNoSignal() {
    StartSend(PanelCommand::NoSignal);
}

// ---- dots by hand --------------------------------------------------------------------

void CScreenSetupDlg::ConnectPictureEditing() {
    for (const SlotKind kind : {SlotKind::Logo, SlotKind::NoSignal, SlotKind::Message}) {
        DotMatrix* preview = picturePreviews_[static_cast<std::size_t>(kind)];
        preview->SetEditable(true);
        preview->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(preview, &DotMatrix::PictureEdited, this, [this, kind] { OnPictureEdited(kind); });
        connect(preview, &QWidget::customContextMenuRequested, this,
                [this, kind, preview](QPoint at) {
                    CreatePictureMenu(kind)->exec(preview->mapToGlobal(at));
                });
    }
}

bool CScreenSetupDlg::PictureEditable(SlotKind kind) const {
    // As the group's import: the model's rule, and the import button a streaming
    // simulator holds disabled.
    return model_->PictureEditable(kind) && Button(ImportButtonId(kind))->isEnabled();
}

void CScreenSetupDlg::OnPictureEdited(SlotKind kind) {
    if (PictureEditable(kind)) {
        model_->DrawPicture(kind, picturePreviews_[static_cast<std::size_t>(kind)]->Picture());
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::ChangePicture(SlotKind kind, PanelModel::PictureChange change) {
    if (PictureEditable(kind) && model_->ChangePicture(kind, change)) {
        ShowPicturePreviews();
    }
}

void CScreenSetupDlg::OnSavePicture(SlotKind kind) {
    const QString file = ChooseFile(FileChoice::SavePicture);
    if (file.isEmpty()) {
        return;
    }
    SetStatus(FromUtf8(
        model_->SavePicture(kind, std::filesystem::path(QFile::encodeName(file).toStdString()))));
}

std::unique_ptr<QMenu> CScreenSetupDlg::CreatePictureMenu(SlotKind kind) {
    auto menu = std::make_unique<QMenu>(this);
    const bool editable = PictureEditable(kind);
    QAction* clear = menu->addAction(Text(ShownLanguage(), UI_TEXT_CLEAR), this, [this, kind] {
        ChangePicture(kind, PanelModel::PictureChange::Clear);
    });
    QAction* invert = menu->addAction(Text(ShownLanguage(), UI_TEXT_INVERT), this, [this, kind] {
        ChangePicture(kind, PanelModel::PictureChange::Invert);
    });
    menu->addSeparator();
    menu->addAction(Text(ShownLanguage(), UI_TEXT_SAVE_AS_BMP), this,
                    [this, kind] { OnSavePicture(kind); });
    QAction* load = menu->addAction(Text(ShownLanguage(), UI_TEXT_IMPORT_PICTURE), this,
                                    [this, kind] { OnImportPicture(kind); });
    for (QAction* action : {clear, invert, load}) {
        action->setEnabled(editable);
    }
    clear->setObjectName(QStringLiteral("clear"));
    invert->setObjectName(QStringLiteral("invert"));
    load->setObjectName(QStringLiteral("import"));
    menu->actions()[3]->setObjectName(QStringLiteral("save"));
    return menu;
}

QString CScreenSetupDlg::PictureFilter() const {
    const std::string_view allFiles = ExtraUiText(ShownLanguage(), EXTRA_TEXT_ALL_FILES);
    return PictureFileFilter(Text(ShownLanguage(), UI_TEXT_PICTURES),
                             QString::fromUtf8(allFiles.data(), std::ssize(allFiles)));
}

}  // namespace screensetup
