// The three picture groups (logo, no-signal screen, picture message): their mode radios
// and Set buttons, importing a picture file into a slot (through the import window when
// it does not fit), and the dots by hand in the three picture previews with their context
// menu (clear, invert, save as BMP, import).
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "app/picture_import_dlg.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "link/number_text.h"
#include "panel/ui_texts.h"
#include "picture/mono_bitmap.h"
#include "picture/qt/picture_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

// Texts 85-99 of the table: the picture texts.
enum PictureText : int {
    PICTURE_TEXT_IMPORTED = 85,
    PICTURE_TEXT_UNREADABLE = 86,
    PICTURE_TEXT_NOT_PICTURE = 87,
    PICTURE_TEXT_CUT_SHORT = 88,
    PICTURE_TEXT_TOO_LARGE = 89,
    PICTURE_TEXT_UNSUPPORTED = 90,
    PICTURE_TEXT_DAMAGED = 91,
    PICTURE_TEXT_PICTURES = 92,
    PICTURE_TEXT_INVERT = 95,
    PICTURE_TEXT_CLEAR = 96,
    PICTURE_TEXT_SAVE_AS_BMP = 97,
    PICTURE_TEXT_SAVED = 98,
    PICTURE_TEXT_NOT_SAVED = 99,
    PICTURE_TEXT_IMPORT = 43,  // the import buttons' own label
};

QString Text(int language, int index) {
    const std::string_view text = LoadUiTextTable(language)[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Why file was not imported, in the panel's language. The particulars of an unsupported
// or damaged file stay as the reader words them.
QString ImportRefusal(int language, const QString& file, const PictureFault& fault) {
    const QString name = FileName(file);
    const QString detail = QString::fromStdString(fault.detail);
    switch (fault.kind) {
        case PictureFaultKind::Unreadable:
            return Text(language, PICTURE_TEXT_UNREADABLE).arg(name);
        case PictureFaultKind::NotPicture:
            return Text(language, PICTURE_TEXT_NOT_PICTURE).arg(name);
        case PictureFaultKind::CutShort: {
            QString where = QString::number(fault.fileSize);
            if (fault.needed > 0) {
                where += QStringLiteral("/") + QString::number(fault.needed);
            }
            return Text(language, PICTURE_TEXT_CUT_SHORT).arg(name, where);
        }
        case PictureFaultKind::TooLarge:
            return Text(language, PICTURE_TEXT_TOO_LARGE)
                .arg(name, QString::number(fault.width), QString::number(fault.height));
        case PictureFaultKind::Unsupported:
            return Text(language, PICTURE_TEXT_UNSUPPORTED).arg(name, detail);
        case PictureFaultKind::Corrupt:
        case PictureFaultKind::None:
            break;
    }
    return Text(language, PICTURE_TEXT_DAMAGED).arg(name, detail);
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
    const std::string contrast = model_->Picture(kind).contrast;
    const std::string fineness = model_->Picture(kind).fineness;
    if (const std::string refusal = CheckImportParameters(contrast, fineness); !refusal.empty()) {
        SetStatus(FromUtf8(screensetup::ImportRefusal(ShownLanguage(), refusal)));
        return;
    }
    const QString file = ChooseFile(FileChoice::OpenPicture);
    if (file.isEmpty()) {
        return;
    }
    PictureOptions options;
    options.contrast = static_cast<int>(LeadingInteger(contrast));
    options.fineness = static_cast<int>(LeadingInteger(fineness));
    PictureSource source = PictureSource::Load(file);
    PictureImport import;
    if (!source.Fault() && !source.FitsAsItIs()) {
        // Too large as it is: the import window offers fitting, and the operator's
        // contrast and fineness go back to the group's edits.
        options.fit = true;
        const QSize size = source.Size();
        CPictureImportDlg window(std::move(source), options, LoadUiTextTable(ShownLanguage()),
                                 this);
        model_->SetDialogOpen(true);
        const int answer = window.exec();
        model_->SetDialogOpen(false);
        if (answer != QDialog::Accepted) {
            SetStatus(
                ImportRefusal(ShownLanguage(), file, TooLargeFault(size.width(), size.height())));
            return;
        }
        options = window.Options();
        import = window.Import();
        const auto [effectEdit, areaEdit] = ImportEdits(kind);
        effectEdit->setText(QString::number(options.contrast));
        areaEdit->setText(QString::number(options.fineness));
        UpdateData(true);
    } else {
        import = source.Import(options);
    }
    if (import.result != PICTURE_READ_OK) {
        SetStatus(ImportRefusal(ShownLanguage(), file, import.fault));
        return;
    }
    model_->SetPicture(kind, PackPicture(import.image));
    SetStatus(Text(ShownLanguage(), PICTURE_TEXT_IMPORTED).arg(FileName(file)));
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
    // A slot takes a picture only while its import would: not during a send, and for the
    // logo and no-signal slots only with their picture mode chosen.
    return !Sending() && Button(ImportButtonId(kind))->isEnabled();
}

void CScreenSetupDlg::OnPictureEdited(SlotKind kind) {
    if (PictureEditable(kind)) {
        model_->SetPicture(kind, picturePreviews_[static_cast<std::size_t>(kind)]->Picture());
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::ChangePicture(SlotKind kind,
                                    const std::function<void(MonoPicture&)>& change) {
    if (!PictureEditable(kind)) {
        return;
    }
    // The picture the preview shows, the last one sent included; none lit when it shows
    // no picture.
    MonoPicture picture = picturePreviews_[static_cast<std::size_t>(kind)]->Picture();
    change(picture);
    model_->SetPicture(kind, picture);
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnSavePicture(SlotKind kind) {
    const QString file = ChooseFile(FileChoice::SavePicture);
    if (file.isEmpty()) {
        return;
    }
    MonoPicture picture = picturePreviews_[static_cast<std::size_t>(kind)]->Picture();
    const std::vector<std::uint8_t> bytes = EncodeMonoBitmap(picture);
    QFile out(file);
    const bool saved =
        out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()) &&
        out.flush();
    SetStatus(Text(ShownLanguage(), saved ? PICTURE_TEXT_SAVED : PICTURE_TEXT_NOT_SAVED)
                  .arg(FileName(file)));
}

std::unique_ptr<QMenu> CScreenSetupDlg::CreatePictureMenu(SlotKind kind) {
    auto menu = std::make_unique<QMenu>(this);
    const bool editable = PictureEditable(kind);
    QAction* clear = menu->addAction(Text(ShownLanguage(), PICTURE_TEXT_CLEAR), this, [this, kind] {
        ChangePicture(kind, [](MonoPicture& picture) { picture.fill(0xFF); });
    });
    QAction* invert =
        menu->addAction(Text(ShownLanguage(), PICTURE_TEXT_INVERT), this, [this, kind] {
            ChangePicture(kind, [](MonoPicture& picture) {
                for (std::uint8_t& byte : picture) {
                    byte = static_cast<std::uint8_t>(~byte);
                }
            });
        });
    menu->addSeparator();
    menu->addAction(Text(ShownLanguage(), PICTURE_TEXT_SAVE_AS_BMP), this,
                    [this, kind] { OnSavePicture(kind); });
    QAction* load = menu->addAction(Text(ShownLanguage(), PICTURE_TEXT_IMPORT), this,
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
    return PictureFileFilter(Text(ShownLanguage(), PICTURE_TEXT_PICTURES),
                             QString::fromUtf8(allFiles.data(), std::ssize(allFiles)));
}

}  // namespace screensetup
