// The three picture groups (logo, no-signal screen, picture message): their mode radios,
// their previews, where dots are drawn by hand, and each preview's context menu (clear,
// invert, save as BMP, import). The presenter imports, changes and saves the pictures.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/qt_text.h"
#include "panel/panel_wording.h"
#include "panel/ui_texts.h"
#include "picture/qt/picture_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

// The controls of each picture group.
struct PictureIds {
    // The position in this list is the mode number: the constructor numbers the radios from 0 in
    // this order, so for the logo IDC_LOGO_PICTURE is mode 2. Reordering the list changes what a
    // stored mode means.
    std::vector<int> radios;  // by mode
    int contrast;
    int fineness;
    int import;
    const char* preview;
};

// Message leaves the switch for the last return, whose radio list is empty because that group has
// no modes.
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

// Checks the radio with this id, or clears the whole group when no button has it, as with mode -1.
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

// Builds the controls of one group, ties them to the model's values for kind, and ends with Show
// so that the view starts out filled. For Message, modes stays null, and the radio code below is
// skipped. Inside the lambdas the member is written this->kind, since the plain name would mean
// the constructor's parameter, which they do not capture.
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
    connect(importButton, &QPushButton::clicked, this,
            [this] { host_.Presenter().ImportPicture(this->kind); });
    if (modes != nullptr) {
        int mode = 0;
        for (const int radio : ids.radios) {
            modes->addButton(NamedControl(new QRadioButton, radio), mode++);
        }
        // idClicked follows a user's click but not setChecked, so CheckRadio can show the model's
        // mode without sending it back to the presenter as a new choice.
        connect(modes, &QButtonGroup::idClicked, this, [this](int chosen) {
            if (this->kind == SlotKind::Logo) {
                host_.Presenter().ChooseLogoMode(chosen);
            } else {
                host_.Presenter().ChooseNoSignalMode(chosen);
            }
        });
        AddShow([this] {
            CheckRadio(modes, this->kind == SlotKind::Logo ? model_.Values().logo.mode
                                                           : model_.Values().noSignal.mode);
        });
    }
    AddShow([this] { ShowPreview(); });

    preview->SetEditable(true);
    preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(preview, &DotMatrix::PictureEdited, this,
            [this] { host_.Presenter().DrawPicture(this->kind, preview->Picture()); });
    connect(preview, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        PanelPresenter& presenter = host_.Presenter();
        // exec blocks until the menu closes, and the handler of a chosen action runs before it
        // returns, so that work too falls between PopUp(true) and PopUp(false). The menu is a
        // temporary that lives until the end of the exec statement.
        presenter.PopUp(true);
        CreateMenu(host_.Window())->exec(preview->mapToGlobal(at));
        presenter.PopUp(false);
    });
    Show();
}

// A caption from the model takes the place of the dots; only when it is empty is the slot's
// picture drawn. The note is set in both cases, and the tooltip is read back from the preview so
// that the two agree.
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

// Built anew for each opening, so texts and enabled states follow the language and the picture's
// state at that moment. The caller owns the menu even though it has a parent; deleting it also
// takes it off the parent.
std::unique_ptr<QMenu> PictureView::CreateMenu(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    const int language = model_.Language();
    const bool editable = model_.PictureEditable(kind);
    PanelPresenter& presenter = host_.Presenter();
    // Makes the handler for one kind of change. The handler outlives this call, so how is copied
    // into it, while the presenter is held by reference and must outlive the menu.
    const auto change = [this, &presenter](PanelModel::PictureChange how) {
        return [this, &presenter, how] { presenter.ChangePicture(kind, how); };
    };
    QAction* clear = menu->addAction(FromUtf8(UiText(language, UI_TEXT_CLEAR)), this,
                                     change(PanelModel::PictureChange::Clear));
    QAction* invert = menu->addAction(FromUtf8(UiText(language, UI_TEXT_INVERT)), this,
                                      change(PanelModel::PictureChange::Invert));
    menu->addSeparator();
    menu->addAction(FromUtf8(UiText(language, UI_TEXT_SAVE_AS_BMP)), this,
                    [this, &presenter] { presenter.SavePicture(kind); });
    QAction* load = menu->addAction(FromUtf8(UiText(language, UI_TEXT_IMPORT_PICTURE)), this,
                                    [this, &presenter] { presenter.ImportPicture(kind); });
    // Saving is left out: it stays enabled when the picture cannot be edited.
    for (QAction* action : {clear, invert, load}) {
        action->setEnabled(editable);
    }
    clear->setObjectName(QStringLiteral("clear"));
    invert->setObjectName(QStringLiteral("invert"));
    load->setObjectName(QStringLiteral("import"));
    // The separator counts as an action too: clear 0, invert 1, separator 2, save 3, import 4. An
    // entry added before save shifts this index.
    menu->actions()[3]->setObjectName(QStringLiteral("save"));
    return menu;
}

QString PictureFilter(int language) {
    const std::string_view allFiles = ExtraUiText(language, EXTRA_TEXT_ALL_FILES);
    return PictureFileFilter(FromUtf8(UiText(language, UI_TEXT_PICTURES)),
                             QString::fromUtf8(allFiles.data(), std::ssize(allFiles)));
}

}  // namespace screensetup
