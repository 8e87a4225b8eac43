// Labelling the panel in one language: captions from the interface text table, and the
// groups' selectors whose items are words of the language.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

#include <cstddef>

#include "app/file_dialog.h"
#include "app/screen_setup_dlg.h"
#include "panel/panel_captions.h"
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

QString Text(const UiTextTable& table, int index) {
    const std::string_view text = table[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetCaption(QWidget* control, const QString& text) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

}  // namespace

void CScreenSetupDlg::ApplyUiTexts() {
    const UiTextTable table = LoadUiTextTable(ShownLanguage());
    // Standard dialogs and context menus speak the panel's language too.
    if (ShownLanguage() == kLanguageChinese) {
        QCoreApplication::installTranslator(qtChinese_);
    } else {
        QCoreApplication::removeTranslator(qtChinese_);
    }
    UseFileDialogLanguage(ShownLanguage());

    setWindowTitle(Text(table, UI_TEXT_TITLE));
    for (const Caption& caption : kCaptionTable) {
        SetCaption(findChild<QWidget*>(ControlName(caption.id)), Text(table, caption.textIndex));
    }
    // The selectors whose items are words take the language's items and keep their
    // choices; the previews' captions follow the language too.
    GroupView* const groups[] = {language_.get(),    link_.get(),    clock_.get(),
                                 displayMode_.get(), message_.get(), simulator_.get()};
    for (GroupView* group : groups) {
        group->Relabel();
    }
    for (const auto& picture : pictures_) {
        picture->Relabel();
    }
    message_->Label();
    LabelProfileButtons();
    // The other language's texts take other room: the window follows, within its room.
    if (room_) {
        layout()->activate();
        FitWithin(*room_);
    }
}

void CScreenSetupDlg::ShowLanguage(int languageIndex) {
    // Nothing goes to the screen: the model relabels its values, keeping every choice.
    model_->ShowLanguage(languageIndex);
    ApplyUiTexts();
}

}  // namespace screensetup
