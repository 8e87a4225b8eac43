// The panel's controls and their arrangement: the language line, then three rows of
// group boxes (the PC port, the screen's port, its clock and the weight simulator; the
// display mode, the no-signal screen and the logo; the looped content with its text and
// picture groups), and the status line. Layouts size every group to its texts, so both
// languages fit.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

#include "app/message_edit.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "app/ui_texts.h"
#include "simulator/indicator_frames.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

QGroupBox* Group(int id) {
    return Named(new QGroupBox, id);
}

QLabel* Label(int id) {
    return Named(new QLabel, id);
}

// The seven baud rates a selector offers (BaudRateTable without its last entry).
const QStringList& BaudItems() {
    static const QStringList items = {"600", "1200", "2400", "4800", "9600", "14400", "19200"};
    return items;
}

Selector* NewSelector(int id, const QStringList& items = {}) {
    auto* selector = Named(new Selector, id);
    selector->addItems(items);
    return selector;
}

QLineEdit* NewEdit(int id) {
    return Named(new QLineEdit, id);
}

// An edit for a number, wide enough for a few more digits than any valid value has.
QLineEdit* NewNumberEdit(int id) {
    QLineEdit* edit = NewEdit(id);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return edit;
}

// Label and field pairs, one a row.
QGridLayout* FieldRows(std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

// A picture slot's preview: 64 x 16 dots as the screen will light them.
DotMatrix* PicturePreview(const char* name) {
    auto* preview = new DotMatrix(64);
    preview->setObjectName(QString::fromLatin1(name));
    return preview;
}

// A row of buttons at the right end of a group.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons) {
        row->addWidget(button);
    }
    return row;
}

}  // namespace

QPushButton* CScreenSetupDlg::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

void CScreenSetupDlg::CreateControls() {
    const auto button = [this](int id, void (CScreenSetupDlg::*handler)()) {
        auto* pushButton = Named(new QPushButton, id);
        connect(pushButton, &QPushButton::clicked, this, handler);
        return pushButton;
    };
    const auto importButton = [this](int id, SlotKind slot) {
        auto* pushButton = Named(new QPushButton, id);
        connect(pushButton, &QPushButton::clicked, this, [this, slot] { OnImportPicture(slot); });
        return pushButton;
    };

    // The language line.
    auto* languageLabel = new QLabel(QString::fromUtf8(kLanguageLabelText));
    language_ = NewSelector(1113, {QStringLiteral("中文"), QStringLiteral("English")});
    auto* languageLine = new QHBoxLayout;
    languageLine->addWidget(languageLabel);
    languageLine->addWidget(language_);
    languageLine->addStretch(1);

    // The PC's port.
    port_ = Named(new PortSelector(setup_.listPorts), 1001);
    pcBaud_ = NewSelector(1002, BaudItems());
    pcParity_ = NewSelector(1004);
    QGroupBox* pcPort = Group(1047);
    auto* pcPortLayout = new QVBoxLayout(pcPort);
    pcPortLayout->addLayout(
        FieldRows({{Label(1053), port_}, {Label(1054), pcBaud_}, {Label(1055), pcParity_}}));
    pcPortLayout->addStretch(1);

    // The screen's port.
    screenBaud_ = NewSelector(1003, BaudItems());
    screenParity_ = NewSelector(1011);
    QGroupBox* screenPort = Group(1048);
    auto* screenPortLayout = new QVBoxLayout(screenPort);
    screenPortLayout->addLayout(
        FieldRows({{Label(1056), screenBaud_}, {Label(1057), screenParity_}}));
    screenPortLayout->addStretch(1);
    screenPortLayout->addLayout(ButtonRow({button(1017, &CScreenSetupDlg::OnSetLinkSettings)}));

    // The screen's clock.
    time_ = NewEdit(1013);
    date_ = NewEdit(1014);
    time_->installEventFilter(this);
    date_->installEventFilter(this);
    QGroupBox* screenTime = Group(1049);
    auto* screenTimeLayout = new QVBoxLayout(screenTime);
    screenTimeLayout->addLayout(FieldRows({{Label(1058), time_}, {Label(1059), date_}}));
    screenTimeLayout->addStretch(1);
    screenTimeLayout->addLayout(ButtonRow({button(1018, &CScreenSetupDlg::OnSetClock)}));

    // The weight simulator.
    QStringList readings;
    for (const std::string_view reading : IndicatorReadingTable) {
        readings << QString::fromUtf8(reading.data(), static_cast<qsizetype>(reading.size()));
    }
    reading_ = NewSelector(1029, readings);
    protocol_ = NewSelector(1026);
    connect(reading_, &Selector::selectionChanged, this,
            [this](int index) { readingIndex_.store(index); });
    connect(protocol_, &Selector::selectionChanged, this,
            [this](int index) { protocolIndex_.store(index); });
    readingIndex_.store(reading_->SelectionIndex());  // its items came before the connection
    QGroupBox* simulator = Group(1051);
    auto* simulatorLayout = new QVBoxLayout(simulator);
    simulatorLayout->addLayout(FieldRows({{Label(1069), reading_}, {Label(1070), protocol_}}));
    simulatorLayout->addStretch(1);
    simulatorLayout->addLayout(ButtonRow({button(1022, &CScreenSetupDlg::OnStartSimulation),
                                          button(1024, &CScreenSetupDlg::OnStopSimulation)}));

    // The display mode.
    scrollSpeed_ = NewSelector(1010, {"2", "3", "4", "5", "6"});
    stableDelay_ = NewSelector(1031);
    unit_ = NewSelector(1025);
    spacing_ = NewNumberEdit(1032);
    direction_ = NewSelector(1030);
    showDate_ = Named(new QCheckBox, 1027);
    showTime_ = Named(new QCheckBox, 1066);
    showCalendar_ = Named(new QCheckBox, 1028);
    QGroupBox* displayMode = Group(1050);
    auto* displayModeLayout = new QVBoxLayout(displayMode);
    displayModeLayout->addLayout(FieldRows({{Label(1060), scrollSpeed_},
                                            {Label(1061), stableDelay_},
                                            {Label(1062), unit_},
                                            {Label(1063), spacing_},
                                            {Label(1064), direction_}}));
    auto* checks = new QHBoxLayout;
    checks->addWidget(showDate_);
    checks->addWidget(showTime_);
    checks->addWidget(showCalendar_);
    checks->addStretch(1);
    displayModeLayout->addLayout(checks);
    displayModeLayout->addStretch(1);
    displayModeLayout->addLayout(ButtonRow({button(1019, &CScreenSetupDlg::OnSetDisplayMode)}));

    // A picture group's radio buttons, import button, effect level and picture area.
    const auto pictureGroup =
        [&](int groupId, QButtonGroup*& modes, std::initializer_list<int> radios, int importId,
            SlotKind slot, int effectLabel, QLineEdit*& effect, int effectId, int areaLabel,
            QLineEdit*& area, int areaId, QPushButton* set, DotMatrix* preview) {
            QGroupBox* group = Group(groupId);
            auto* layout = new QVBoxLayout(group);
            modes = new QButtonGroup(this);
            int mode = 0;
            for (const int radioId : radios) {
                auto* radio = Named(new QRadioButton, radioId);
                modes->addButton(radio, mode++);
                layout->addWidget(radio);
            }
            effect = NewNumberEdit(effectId);
            area = NewNumberEdit(areaId);
            layout->addLayout(ButtonRow({importButton(importId, slot)}));
            layout->addWidget(preview);
            picturePreviews_[static_cast<std::size_t>(slot)] = preview;
            layout->addLayout(FieldRows({{Label(effectLabel), effect}, {Label(areaLabel), area}}));
            layout->addStretch(1);
            layout->addLayout(ButtonRow({set}));
            return group;
        };
    QGroupBox* noSignal = pictureGroup(
        1098, noSignalModes_, {1081, 1082, 1083, 1084}, 1087, SlotKind::NoSignal, 1101,
        noSignalEffect_, 1092, 1104, noSignalArea_, 1094,
        button(1037, &CScreenSetupDlg::OnSetNoSignal), PicturePreview("no-signal-preview"));
    QGroupBox* logo = pictureGroup(
        1099, logoModes_, {1085, 1086, 1079}, 1080, SlotKind::Logo, 1100, logoEffect_, 1093, 1103,
        logoArea_, 1095, button(1036, &CScreenSetupDlg::OnSetLogo), PicturePreview("logo-preview"));
    connect(logoModes_, &QButtonGroup::idClicked, this, &CScreenSetupDlg::OnLogoModeChosen);
    connect(noSignalModes_, &QButtonGroup::idClicked, this, &CScreenSetupDlg::OnNoSignalModeChosen);

    // The looped content: the text message and the message picture.
    message_ = Named(new MessageEdit, 1005);
    const int lines = 3;
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * lines +
                             2 * (message_->frameWidth() + 4));
    // Under the edit, the message as the font files draw it, scrolled sideways when it is
    // longer than the panel is wide.
    textPreview_ = new DotMatrix(64);
    textPreview_->setObjectName(QStringLiteral("text-preview"));
    auto* textStrip = new QScrollArea;
    textStrip->setWidget(textPreview_);
    textStrip->setWidgetResizable(false);
    textStrip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for the scroll bar whether it shows or not, so the panel keeps its height.
    textStrip->setFixedHeight(textPreview_->sizeHint().height() + 2 * textStrip->frameWidth() +
                              textStrip->horizontalScrollBar()->sizeHint().height());
    QPalette stripPalette = textStrip->viewport()->palette();
    stripPalette.setColor(QPalette::Window, QColor(12, 12, 12));  // the strip's own
    textStrip->viewport()->setPalette(stripPalette);
    textStrip->viewport()->setAutoFillBackground(true);
    textPreviewInfo_ = new QLabel;
    textPreviewInfo_->setObjectName(QStringLiteral("text-preview-info"));
    // A long message or refusal is cut at the group's edge rather than widening the panel.
    textStrip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    textPreviewInfo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textPreviewDelay_ = new QTimer(this);
    textPreviewDelay_->setSingleShot(true);
    textPreviewDelay_->setInterval(kTextPreviewDelayMs);
    connect(textPreviewDelay_, &QTimer::timeout, this, &CScreenSetupDlg::ShowTextPreview);
    connect(message_, &QPlainTextEdit::textChanged, textPreviewDelay_, qOverload<>(&QTimer::start));

    QGroupBox* text = Group(1106);
    auto* textLayout = new QGridLayout(text);
    textLayout->addWidget(message_, 0, 0);
    textLayout->addWidget(textStrip, 1, 0);
    textLayout->addWidget(textPreviewInfo_, 2, 0);
    textLayout->addWidget(button(1020, &CScreenSetupDlg::OnSendTextMessage), 0, 1, 3, 1,
                          Qt::AlignBottom);
    textLayout->setColumnStretch(0, 1);

    pictureEffect_ = NewNumberEdit(1096);
    pictureArea_ = NewNumberEdit(1097);
    QGroupBox* picture = Group(1107);
    auto* pictureLayout = new QHBoxLayout(picture);
    pictureLayout->addWidget(Label(1102));
    pictureLayout->addWidget(pictureEffect_);
    pictureLayout->addSpacing(12);
    pictureLayout->addWidget(Label(1105));
    pictureLayout->addWidget(pictureArea_);
    pictureLayout->addSpacing(12);
    picturePreviews_[static_cast<std::size_t>(SlotKind::Message)] =
        PicturePreview("picture-preview");
    pictureLayout->addWidget(picturePreviews_[static_cast<std::size_t>(SlotKind::Message)]);
    pictureLayout->addStretch(1);
    pictureLayout->addWidget(importButton(1091, SlotKind::Message));
    pictureLayout->addWidget(button(1021, &CScreenSetupDlg::OnSetPictureMessage));

    QGroupBox* looped = Group(1052);
    auto* loopedLayout = new QVBoxLayout(looped);
    loopedLayout->addWidget(text);
    loopedLayout->addWidget(picture);

    // The three rows of groups.
    auto* groups = new QGridLayout;
    groups->addWidget(pcPort, 0, 0);
    groups->addWidget(screenPort, 0, 1);
    groups->addWidget(screenTime, 0, 2);
    groups->addWidget(simulator, 0, 3);
    groups->addWidget(displayMode, 1, 0, 1, 2);
    groups->addWidget(noSignal, 1, 2);
    groups->addWidget(logo, 1, 3);
    groups->addWidget(looped, 2, 0, 1, 4);
    for (int column = 0; column < 4; ++column) {
        groups->setColumnStretch(column, 1);
    }

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long line is cut at the panel's edge rather than widening the panel.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);

    auto* panel = new QVBoxLayout(this);
    panel->addLayout(languageLine);
    panel->addLayout(groups, 1);
    panel->addWidget(status_);
    // The panel grows when a language needs more room and never shrinks below its texts.
    panel->setSizeConstraint(QLayout::SetMinimumSize);

    // Commands 1033 and 1034: no button, reached from the message edit's menu and keys.
    loadMessage_ = new QAction(this);
    loadMessage_->setObjectName(QStringLiteral("1034"));
    loadMessage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(loadMessage_, &QAction::triggered, this, &CScreenSetupDlg::OnLoadMessageText);
    saveMessage_ = new QAction(this);
    saveMessage_->setObjectName(QStringLiteral("1033"));
    saveMessage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveMessage_, &QAction::triggered, this, &CScreenSetupDlg::OnSaveMessageText);
    addAction(loadMessage_);
    addAction(saveMessage_);
    message_->SetExtraActions({loadMessage_, saveMessage_});

    auto* about = new QAction(this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CScreenSetupDlg::OnAbout);
    addAction(about);

    clock_ = new QTimer(this);
    clock_->setInterval(kClockPeriodMs);
    connect(clock_, &QTimer::timeout, this, &CScreenSetupDlg::OnTimer);
}

}  // namespace screensetup
