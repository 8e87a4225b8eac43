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
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

struct Caption {
    int id;         // the control
    int textIndex;  // its text in the table
};

// In the order the captions are written.
constexpr Caption kCaptionTable[] = {
    // group boxes
    {IDC_PC_PORT_GROUP, 2},
    {IDC_SCREEN_TIME_GROUP, 3},
    {IDC_SCREEN_PORT_GROUP, 4},
    {IDC_DISPLAY_MODE_GROUP, 5},
    {IDC_SIMULATOR_GROUP, 6},
    {IDC_LOOPED_GROUP, 7},
    // the seven Set buttons, Start and Stop
    {IDC_SET_LINK_SETTINGS, 8},
    {IDC_SET_CLOCK, 8},
    {IDC_SET_DISPLAY_MODE, 8},
    {IDC_SET_TEXT_MESSAGE, 8},
    {IDC_SET_PICTURE_MESSAGE, 8},
    {IDC_SET_LOGO, 8},
    {IDC_SET_NO_SIGNAL, 8},
    {IDC_START_SIMULATION, 10},
    {IDC_STOP_SIMULATION, 11},
    // labels
    {IDC_PORT_LABEL, 14},
    {IDC_PC_PARITY_LABEL, 15},
    {IDC_PC_BAUD_LABEL, 16},
    {IDC_TIME_LABEL, 17},
    {IDC_DATE_LABEL, 18},
    {IDC_SCREEN_BAUD_LABEL, 16},
    {IDC_SCREEN_PARITY_LABEL, 15},
    {IDC_SCROLL_SPEED_LABEL, 19},
    {IDC_STABLE_DELAY_LABEL, 20},
    {IDC_UNIT_LABEL, 21},
    {IDC_SPACING_LABEL, 22},
    {IDC_LOGO_EFFECT_LABEL, 23},
    {IDC_NO_SIGNAL_EFFECT_LABEL, 23},
    {IDC_PICTURE_EFFECT_LABEL, 23},
    {IDC_LOGO_AREA_LABEL, 24},
    {IDC_NO_SIGNAL_AREA_LABEL, 24},
    {IDC_PICTURE_AREA_LABEL, 24},
    {IDC_READING_LABEL, 25},
    {IDC_PROTOCOL_LABEL, 26},
    // inner groups, check boxes, picture groups, import buttons, the direction label
    {IDC_TEXT_GROUP, 28},
    {IDC_PICTURE_GROUP, 29},
    {IDC_SHOW_DATE, 31},
    {IDC_SHOW_TIME, 32},
    {IDC_SHOW_CALENDAR, 33},
    {IDC_NO_SIGNAL_GROUP, 34},
    {IDC_LOGO_GROUP, 39},
    {IDC_IMPORT_LOGO, 43},
    {IDC_IMPORT_NO_SIGNAL, 43},
    {IDC_IMPORT_PICTURE, 43},
    {IDC_DIRECTION_LABEL, 61},
    // radio buttons
    {IDC_NO_SIGNAL_WELCOME, 35},
    {IDC_NO_SIGNAL_DASHES, 36},
    {IDC_NO_SIGNAL_ZERO_KG, 37},
    {IDC_NO_SIGNAL_PICTURE, 38},
    {IDC_LOGO_MAKER, 40},
    {IDC_LOGO_NONE, 41},
    {IDC_LOGO_PICTURE, 42},
};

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
