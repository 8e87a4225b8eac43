// The three picture groups (logo, no-signal screen, picture message): their mode radios,
// importing a picture file into a slot (through the import window when it does not fit),
// and the dots by hand in the picture previews with their context menu (clear, invert,
// save as BMP, import).
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/picture_import_dlg.h"
#include "app/qt_text.h"
#include "panel/panel_wording.h"
#include "panel/ui_texts.h"
#include "picture/qt/picture_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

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
    std::string refusal;
    std::optional<PictureOptions> options = model_.ImportOptions(kind, &refusal);
    if (!options) {
        host_.SetStatus(FromUtf8(refusal));
        return;
    }
    const QString file = host_.ChooseFile(FileChoice::OpenPicture);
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
        CPictureImportDlg window(std::move(source), *options, LoadUiTextTable(model_.Language()),
                                 host_.Window());
        model_.SetDialogOpen(true);
        const int answer = window.exec();
        model_.SetDialogOpen(false);
        if (answer != QDialog::Accepted) {
            host_.SetStatus(FromUtf8(PictureRefusal(model_.Language(), name,
                                                    TooLargeFault(size.width(), size.height()))));
            return;
        }
        model_.KeepImportOptions(kind, window.Options());
        Show();
        import = window.Import();
    } else {
        import = source.Import(*options);
    }
    host_.SetStatus(FromUtf8(model_.TakeImport(kind, name, import)));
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
    return model_.PictureEditable(kind);
}

void PictureView::Edited() {
    model_.DrawPicture(kind, preview->Picture());
    ShowPreview();
}

void PictureView::Change(PanelModel::PictureChange change) {
    model_.ChangePicture(kind, change);
    ShowPreview();
}

void PictureView::SavePicture() {
    const QString file = host_.ChooseFile(FileChoice::SavePicture);
    if (!file.isEmpty()) {
        host_.SetStatus(FromUtf8(model_.SavePicture(kind, ToPath(file))));
    }
}

std::unique_ptr<QMenu> PictureView::CreateMenu(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    const int language = model_.Language();
    const bool editable = Editable();
    QAction* clear = menu->addAction(FromUtf8(UiText(language, UI_TEXT_CLEAR)), this,
                                     [this] { Change(PanelModel::PictureChange::Clear); });
    QAction* invert = menu->addAction(FromUtf8(UiText(language, UI_TEXT_INVERT)), this,
                                      [this] { Change(PanelModel::PictureChange::Invert); });
    menu->addSeparator();
    menu->addAction(FromUtf8(UiText(language, UI_TEXT_SAVE_AS_BMP)), this,
                    [this] { SavePicture(); });
    QAction* load = menu->addAction(FromUtf8(UiText(language, UI_TEXT_IMPORT_PICTURE)), this,
                                    [this] { Import(); });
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
    return PictureFileFilter(FromUtf8(UiText(language, UI_TEXT_PICTURES)),
                             QString::fromUtf8(allFiles.data(), std::ssize(allFiles)));
}

}  // namespace screensetup
