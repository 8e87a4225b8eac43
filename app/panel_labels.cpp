// Labelling the panel in one language: captions from the interface text table and the
// items of the six selectors whose texts depend on the language.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>

#include <array>
#include <cstddef>
#include <iterator>

#include "app/file_dialog.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"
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

template <std::size_t N>
void Fill(Selector* selector, const UiTextTable& table, const std::array<int, N>& indexes) {
    for (const int index : indexes) {
        selector->addItem(Text(table, index));
    }
}

}  // namespace

void CScreenSetupDlg::ApplyUiTexts(int languageIndex, bool emptySelectors) {
    const UiTextTable table = LoadUiTextTable(languageIndex);
    model_->ShowLanguage(languageIndex);
    // Standard dialogs and context menus speak the panel's language too.
    if (ShownLanguage() == kLanguageChinese) {
        QCoreApplication::installTranslator(qtChinese_);
    } else {
        QCoreApplication::removeTranslator(qtChinese_);
    }
    UseFileDialogLanguage(ShownLanguage());

    setWindowTitle(Text(table, 1));
    for (const Caption& caption : kCaptionTable) {
        SetCaption(findChild<QWidget*>(ControlName(caption.id)), Text(table, caption.textIndex));
    }
    loadMessage_->setText(Text(table, 12));
    saveMessage_->setText(Text(table, 13));

    Selector* const languageSelectors[] = {direction_, pcParity_,    screenParity_,
                                           unit_,      stableDelay_, protocol_};
    if (emptySelectors) {
        for (Selector* selector : languageSelectors) {
            selector->clear();
        }
    }
    Fill(direction_, table, kDirectionTexts);
    Fill(pcParity_, table, kParityTexts);
    Fill(screenParity_, table, kParityTexts);
    Fill(unit_, table, kUnitTexts);
    Fill(stableDelay_, table, kStableDelayTexts);
    Fill(protocol_, table, kProtocolTexts);
    // The previews' captions follow the language too.
    ShowPicturePreviews();
    ShowTextPreview();
}

void CScreenSetupDlg::ShowLanguage(int languageIndex) {
    {
        // Choosing the entry here is no operator's choice: nothing goes to the screen.
        const QSignalBlocker quiet(language_);
        language_->setCurrentIndex(languageIndex == kLanguageChinese ? 0 : 1);
    }
    Relabel(languageIndex);
}

void CScreenSetupDlg::Relabel(int languageIndex) {
    // Refilling the six selectors would drop their choices. The commands read them by
    // position, so each keeps its position: what the next send says stays the same.
    Selector* const refilled[] = {pcParity_,    screenParity_, unit_,
                                  stableDelay_, protocol_,     direction_};
    // Text typed into one names no item and stays as typed.
    int chosen[std::size(refilled)];
    QString typed[std::size(refilled)];
    for (std::size_t i = 0; i < std::size(refilled); ++i) {
        chosen[i] = refilled[i]->currentIndex();
        if (refilled[i]->SelectionIndex() < 0) {
            typed[i] = refilled[i]->currentText();
        }
    }
    ApplyUiTexts(languageIndex, true);
    for (std::size_t i = 0; i < std::size(refilled); ++i) {
        refilled[i]->setCurrentIndex(chosen[i]);
        if (!typed[i].isEmpty()) {
            refilled[i]->setEditText(typed[i]);
        }
    }
    // The other language's texts take other room: the window follows, within its room.
    if (room_) {
        layout()->activate();
        FitWithin(*room_);
    }
}

}  // namespace screensetup
