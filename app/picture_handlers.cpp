// The three picture groups (logo, no-signal screen, picture message): their mode radios,
// importing a picture file into a slot (through the import window when it does not fit),
// and the dots by hand in the picture previews with their context menu (clear, invert,
// save as BMP, import).
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/picture_import_dlg.h"
#include "app/qt_text.h"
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

QString TableText(int language, int index) {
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
            return TableText(language, PICTURE_TEXT_UNREADABLE).arg(name);
        case PictureFaultKind::NotPicture:
            return TableText(language, PICTURE_TEXT_NOT_PICTURE).arg(name);
        case PictureFaultKind::CutShort: {
            QString where = QString::number(fault.fileSize);
            if (fault.needed > 0) {
                where += QStringLiteral("/") + QString::number(fault.needed);
            }
            return TableText(language, PICTURE_TEXT_CUT_SHORT).arg(name, where);
        }
        case PictureFaultKind::TooLarge:
            return TableText(language, PICTURE_TEXT_TOO_LARGE)
                .arg(name, QString::number(fault.width), QString::number(fault.height));
        case PictureFaultKind::Unsupported:
            return TableText(language, PICTURE_TEXT_UNSUPPORTED).arg(name, detail);
        case PictureFaultKind::Corrupt:
        case PictureFaultKind::None:
            break;
    }
    return TableText(language, PICTURE_TEXT_DAMAGED).arg(name, detail);
}

// The controls of each picture group.
struct PictureIds {
    std::vector<int> radios;  // by mode
    int contrast;
    int fineness;
    int import;
    const char* preview;
};

PictureIds IdsOf(SlotKind kind) {
    switch (kind) {
        case SlotKind::Logo:
            return {{IDC_LOGO_MAKER, IDC_LOGO_NONE, IDC_LOGO_PICTURE},
                    IDC_LOGO_EFFECT,
                    IDC_LOGO_AREA,
                    IDC_IMPORT_LOGO,
                    "logo-preview"};
        case SlotKind::NoSignal:
            return {{IDC_NO_SIGNAL_WELCOME, IDC_NO_SIGNAL_DASHES, IDC_NO_SIGNAL_ZERO_KG,
                     IDC_NO_SIGNAL_PICTURE},
                    IDC_NO_SIGNAL_EFFECT,
                    IDC_NO_SIGNAL_AREA,
                    IDC_IMPORT_NO_SIGNAL,
                    "no-signal-preview"};
        case SlotKind::Message:
            break;
    }
    return {{}, IDC_PICTURE_EFFECT, IDC_PICTURE_AREA, IDC_IMPORT_PICTURE, "picture-preview"};
}

void CheckRadio(QButtonGroup* group, int index) {
    if (QAbstractButton* radio = group->button(index)) {
        radio->setChecked(true);
        return;
    }
    // No choice: an exclusive group cannot uncheck its last radio by itself.
    group->setExclusive(false);
    for (QAbstractButton* each : group->buttons()) {
        each->setChecked(false);
    }
    group->setExclusive(true);
}

}  // namespace

PictureView::PictureView(PanelModel& model, PanelHost& host, SlotKind kind)
    : GroupView(model),
      kind(kind),
      modes(kind == SlotKind::Message ? nullptr : new QButtonGroup(this)),
      contrast(NumberEdit(IdsOf(kind).contrast)),
      fineness(NumberEdit(IdsOf(kind).fineness)),
      preview(new DotMatrix(64)),
      importButton(NamedControl(new QPushButton, IdsOf(kind).import)),
      host_(host) {
    const PictureIds ids = IdsOf(kind);
    preview->setObjectName(QString::fromLatin1(ids.preview));
    PictureGroup& values = model_.Picture(kind);
    Bind(contrast, values.contrast);
    Bind(fineness, values.fineness);
    connect(importButton, &QPushButton::clicked, this, &PictureView::Import);
    if (modes != nullptr) {
        int mode = 0;
        for (const int radio : ids.radios) {
            modes->addButton(NamedControl(new QRadioButton, radio), mode++);
        }
        connect(modes, &QButtonGroup::idClicked, this, &PictureView::ModeChosen);
        AddShow([this] {
            const int mode = this->kind == SlotKind::Logo ? model_.Values().logo.mode
                                                          : model_.Values().noSignal.mode;
            CheckRadio(modes, mode);
            importButton->setEnabled(model_.ImportAllowed(this->kind));
        });
    }
    AddShow([this] { ShowPreview(); });

    preview->SetEditable(true);
    preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(preview, &DotMatrix::PictureEdited, this, &PictureView::Edited);
    connect(preview, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { CreateMenu(host_.Window())->exec(preview->mapToGlobal(at)); });
    Show();
}

void PictureView::ShowPreview() {
    const std::string caption = model_.PreviewCaption(kind);
    if (caption.empty()) {
        preview->ShowPicture(model_.Picture(kind).slot.picture);
    } else {
        preview->ShowText(FromUtf8(caption));
    }
    preview->SetNote(FromUtf8(model_.PreviewNote(kind)));
    preview->setToolTip(preview->Note());
}

void PictureView::Import() {
    if (model_.Sending()) {
        return;
    }
    const int language = model_.Language();
    const std::string contrastText = model_.Picture(kind).contrast;
    const std::string finenessText = model_.Picture(kind).fineness;
    if (const std::string refusal = CheckImportParameters(contrastText, finenessText);
        !refusal.empty()) {
        host_.SetStatus(FromUtf8(screensetup::ImportRefusal(language, refusal)));
        return;
    }
    const QString file = host_.ChooseFile(FileChoice::OpenPicture);
    if (file.isEmpty()) {
        return;
    }
    PictureOptions options;
    options.contrast = static_cast<int>(LeadingInteger(contrastText));
    options.fineness = static_cast<int>(LeadingInteger(finenessText));
    PictureSource source = PictureSource::Load(file);
    PictureImport import;
    if (!source.Fault() && !source.FitsAsItIs()) {
        // Too large as it is: the import window offers fitting, and the operator's
        // contrast and fineness go back to the group's edits.
        options.fit = true;
        const QSize size = source.Size();
        CPictureImportDlg window(std::move(source), options, LoadUiTextTable(language),
                                 host_.Window());
        model_.SetDialogOpen(true);
        const int answer = window.exec();
        model_.SetDialogOpen(false);
        if (answer != QDialog::Accepted) {
            host_.SetStatus(
                ImportRefusal(language, file, TooLargeFault(size.width(), size.height())));
            return;
        }
        options = window.Options();
        import = window.Import();
        contrast->setText(QString::number(options.contrast));
        fineness->setText(QString::number(options.fineness));
    } else {
        import = source.Import(options);
    }
    if (import.result != PICTURE_READ_OK) {
        host_.SetStatus(ImportRefusal(language, file, import.fault));
        return;
    }
    model_.SetPicture(kind, PackPicture(import.image));
    host_.SetStatus(TableText(language, PICTURE_TEXT_IMPORTED).arg(FileName(file)));
    ShowPreview();
}

void PictureView::ModeChosen(int mode) {
    if (kind == SlotKind::Logo) {
        model_.ChooseLogoMode(mode);
    } else {
        model_.ChooseNoSignalMode(mode);
    }
    importButton->setEnabled(model_.ImportAllowed(kind));
    ShowPreview();
}

// ---- dots by hand --------------------------------------------------------------------

bool PictureView::Editable() const {
    // A slot takes a picture only while its import would.
    return !model_.Sending() && importButton->isEnabled();
}

void PictureView::Edited() {
    if (Editable()) {
        model_.SetPicture(kind, preview->Picture());
    }
    ShowPreview();
}

void PictureView::Change(const std::function<void(MonoPicture&)>& change) {
    if (!Editable()) {
        return;
    }
    // The picture the preview shows, the last one sent included; none lit when it shows
    // no picture.
    MonoPicture picture = preview->Picture();
    change(picture);
    model_.SetPicture(kind, picture);
    ShowPreview();
}

void PictureView::SavePicture() {
    const QString file = host_.ChooseFile(FileChoice::SavePicture);
    if (file.isEmpty()) {
        return;
    }
    MonoPicture picture = preview->Picture();
    const std::vector<std::uint8_t> bytes = EncodeMonoBitmap(picture);
    QFile out(file);
    const bool saved =
        out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()) &&
        out.flush();
    host_.SetStatus(
        TableText(model_.Language(), saved ? PICTURE_TEXT_SAVED : PICTURE_TEXT_NOT_SAVED)
            .arg(FileName(file)));
}

std::unique_ptr<QMenu> PictureView::CreateMenu(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    const int language = model_.Language();
    const bool editable = Editable();
    QAction* clear = menu->addAction(TableText(language, PICTURE_TEXT_CLEAR), this, [this] {
        Change([](MonoPicture& picture) { picture.fill(0xFF); });
    });
    QAction* invert = menu->addAction(TableText(language, PICTURE_TEXT_INVERT), this, [this] {
        Change([](MonoPicture& picture) {
            for (std::uint8_t& byte : picture) {
                byte = static_cast<std::uint8_t>(~byte);
            }
        });
    });
    menu->addSeparator();
    menu->addAction(TableText(language, PICTURE_TEXT_SAVE_AS_BMP), this, [this] { SavePicture(); });
    QAction* load =
        menu->addAction(TableText(language, PICTURE_TEXT_IMPORT), this, [this] { Import(); });
    for (QAction* action : {clear, invert, load}) {
        action->setEnabled(editable);
    }
    clear->setObjectName(QStringLiteral("clear"));
    invert->setObjectName(QStringLiteral("invert"));
    load->setObjectName(QStringLiteral("import"));
    menu->actions()[3]->setObjectName(QStringLiteral("save"));
    return menu;
}

QString PictureFilter(int language) {
    const std::string_view allFiles = ExtraUiText(language, EXTRA_TEXT_ALL_FILES);
    return PictureFileFilter(TableText(language, PICTURE_TEXT_PICTURES),
                             QString::fromUtf8(allFiles.data(), std::ssize(allFiles)));
}

}  // namespace screensetup
