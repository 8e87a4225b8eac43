// Labelling the panel in one language: captions from the interface text table and the
// items of the six selectors whose texts depend on the language.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <initializer_list>

#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "app/ui_texts.h"

namespace screensetup {
namespace {

struct Caption {
    int id;         // the control
    int textIndex;  // its text in the table
};

// In the order the captions are written.
constexpr Caption kCaptionTable[] = {
    // group boxes
    {1047, 2},
    {1049, 3},
    {1048, 4},
    {1050, 5},
    {1051, 6},
    {1052, 7},
    // the seven Set buttons, Start and Stop
    {1017, 8},
    {1018, 8},
    {1019, 8},
    {1020, 8},
    {1021, 8},
    {1036, 8},
    {1037, 8},
    {1022, 10},
    {1024, 11},
    // labels
    {1053, 14},
    {1055, 15},
    {1054, 16},
    {1058, 17},
    {1059, 18},
    {1056, 16},
    {1057, 15},
    {1060, 19},
    {1061, 20},
    {1062, 21},
    {1063, 22},
    {1100, 23},
    {1101, 23},
    {1102, 23},
    {1103, 24},
    {1104, 24},
    {1105, 24},
    {1069, 25},
    {1070, 26},
    // inner groups, check boxes, picture groups, import buttons, the direction label
    {1106, 28},
    {1107, 29},
    {1027, 31},
    {1066, 32},
    {1028, 33},
    {1098, 34},
    {1099, 39},
    {1080, 43},
    {1087, 43},
    {1091, 43},
    {1064, 61},
    // radio buttons
    {1081, 35},
    {1082, 36},
    {1083, 37},
    {1084, 38},
    {1085, 40},
    {1086, 41},
    {1079, 42},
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

void Fill(Selector* selector, const UiTextTable& table, std::initializer_list<int> indexes) {
    for (const int index : indexes) {
        selector->addItem(Text(table, index));
    }
}

}  // namespace

void CScreenSetupDlg::ApplyUiTexts(int languageIndex, bool emptySelectors) {
    const UiTextTable table = LoadUiTextTable(languageIndex);
    shownLanguage_ = languageIndex == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;

    setWindowTitle(Text(table, 1));
    for (const Caption& caption : kCaptionTable) {
        SetCaption(findChild<QWidget*>(QString::number(caption.id)),
                   Text(table, caption.textIndex));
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
    Fill(direction_, table, {60, 59});
    Fill(pcParity_, table, {44, 45, 46});
    Fill(screenParity_, table, {44, 45, 46});
    Fill(unit_, table, {48, 47, 49});
    Fill(stableDelay_, table, {50, 51, 52, 53, 54, 55});
    Fill(protocol_, table, {56, 57, 58});
    // The previews' captions follow the language too.
    ShowPicturePreviews();
    ShowTextPreview();
}

void CScreenSetupDlg::SelectFirstItems() {
    for (Selector* selector :
         {protocol_, direction_, pcParity_, screenParity_, unit_, stableDelay_}) {
        selector->setCurrentIndex(0);
    }
}

void CScreenSetupDlg::ShowLanguage(int languageIndex) {
    {
        // Choosing the entry here is no operator's choice: nothing goes to the screen.
        const QSignalBlocker quiet(language_);
        language_->setCurrentIndex(languageIndex == kLanguageChinese ? 0 : 1);
    }
    const int pcParity = pcParity_->currentIndex();
    const int screenParity = screenParity_->currentIndex();
    const int unit = unit_->currentIndex();
    const int stableDelay = stableDelay_->currentIndex();
    const int protocol = protocol_->currentIndex();
    const int direction = direction_->currentIndex();
    ApplyUiTexts(languageIndex, true);
    pcParity_->setCurrentIndex(pcParity);
    screenParity_->setCurrentIndex(screenParity);
    unit_->setCurrentIndex(unit);
    stableDelay_->setCurrentIndex(stableDelay);
    protocol_->setCurrentIndex(protocol);
    direction_->setCurrentIndex(direction);
}

}  // namespace screensetup
