// The panel's controls and their arrangement: the language line, then two rows of group
// boxes (the PC port, the screen's port, its clock and the weight simulator; the display
// mode, the no-signal screen and the logo) with the looped content (its text and picture
// groups) beside them, and the status line. Layouts size every group to its texts, so both
// languages fit, and the whole fits a 1366 x 768 laptop screen; on a smaller screen, or at
// a larger scale, the settings scroll and the status line stays in view.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "app/message_edit.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "panel/ui_texts.h"
#include "simulator/indicator_frames.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(ControlName(id));
    return widget;
}

QGroupBox* Group(int id) {
    return Named(new QGroupBox, id);
}

QLabel* Label(int id) {
    return Named(new QLabel, id);
}

// The items of a selector whose items read the same in both languages.
template <std::size_t N>
QStringList Items(const std::array<std::string_view, N>& items) {
    QStringList list;
    for (const std::string_view item : items) {
        list << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    }
    return list;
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

// A scroll area that asks for the least size that shows all it holds: the panel shows
// everything where the screen has room, and scrolls only where it has not.
class WholeScrollArea : public QScrollArea {
  public:
    explicit WholeScrollArea(QWidget* content) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(content);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override {
        QSize least = widget()->minimumSizeHint();
        // A wrapped line takes more lines at the least width.
        if (widget()->hasHeightForWidth()) {
            least.setHeight(std::max(least.height(), widget()->heightForWidth(least.width())));
        }
        return least;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // New texts change what the content needs; the panel's layout asks again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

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
    return findChild<QPushButton*>(ControlName(id));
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
    language_ = NewSelector(IDC_LANGUAGE);
    for (const std::string_view item : kLanguageItems) {
        language_->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    }
    auto* languageLine = new QHBoxLayout;
    languageLine->addWidget(languageLabel);
    languageLine->addWidget(language_);
    languageLine->addStretch(1);

    // The PC's port.
    port_ = Named(new PortSelector(setup_.listPorts), IDC_PORT);
    pcBaud_ = NewSelector(IDC_PC_BAUD, Items(kBaudItems));
    pcParity_ = NewSelector(IDC_PC_PARITY);
    QGroupBox* pcPort = Group(IDC_PC_PORT_GROUP);
    auto* pcPortLayout = new QVBoxLayout(pcPort);
    pcPortLayout->addLayout(FieldRows({{Label(IDC_PORT_LABEL), port_},
                                       {Label(IDC_PC_BAUD_LABEL), pcBaud_},
                                       {Label(IDC_PC_PARITY_LABEL), pcParity_}}));
    pcPortLayout->addStretch(1);

    // The screen's port.
    screenBaud_ = NewSelector(IDC_SCREEN_BAUD, Items(kBaudItems));
    screenParity_ = NewSelector(IDC_SCREEN_PARITY);
    QGroupBox* screenPort = Group(IDC_SCREEN_PORT_GROUP);
    auto* screenPortLayout = new QVBoxLayout(screenPort);
    screenPortLayout->addLayout(FieldRows({{Label(IDC_SCREEN_BAUD_LABEL), screenBaud_},
                                           {Label(IDC_SCREEN_PARITY_LABEL), screenParity_}}));
    screenPortLayout->addStretch(1);
    screenPortLayout->addLayout(
        ButtonRow({button(IDC_SET_LINK_SETTINGS, &CScreenSetupDlg::OnSetLinkSettings)}));

    // The screen's clock.
    time_ = NewEdit(IDC_TIME);
    date_ = NewEdit(IDC_DATE);
    time_->installEventFilter(this);
    date_->installEventFilter(this);
    QGroupBox* screenTime = Group(IDC_SCREEN_TIME_GROUP);
    auto* screenTimeLayout = new QVBoxLayout(screenTime);
    screenTimeLayout->addLayout(
        FieldRows({{Label(IDC_TIME_LABEL), time_}, {Label(IDC_DATE_LABEL), date_}}));
    screenTimeLayout->addStretch(1);
    screenTimeLayout->addLayout(ButtonRow({button(IDC_SET_CLOCK, &CScreenSetupDlg::OnSetClock)}));

    // The weight simulator.
    reading_ = NewSelector(IDC_READING, Items(IndicatorReadingTable));
    protocol_ = NewSelector(IDC_PROTOCOL);
    connect(reading_, &Selector::selectionChanged, this,
            [this](int index) { readingIndex_.store(index); });
    connect(protocol_, &Selector::selectionChanged, this,
            [this](int index) { protocolIndex_.store(index); });
    readingIndex_.store(reading_->SelectionIndex());  // its items came before the connection
    QGroupBox* simulator = Group(IDC_SIMULATOR_GROUP);
    auto* simulatorLayout = new QVBoxLayout(simulator);
    simulatorLayout->addLayout(
        FieldRows({{Label(IDC_READING_LABEL), reading_}, {Label(IDC_PROTOCOL_LABEL), protocol_}}));
    simulatorLayout->addStretch(1);
    simulatorLayout->addLayout(
        ButtonRow({button(IDC_START_SIMULATION, &CScreenSetupDlg::OnStartSimulation),
                   button(IDC_STOP_SIMULATION, &CScreenSetupDlg::OnStopSimulation)}));

    // The display mode.
    scrollSpeed_ = NewSelector(IDC_SCROLL_SPEED, Items(kScrollSpeedItems));
    stableDelay_ = NewSelector(IDC_STABLE_DELAY);
    unit_ = NewSelector(IDC_UNIT);
    spacing_ = NewNumberEdit(IDC_SPACING);
    direction_ = NewSelector(IDC_DIRECTION);
    showDate_ = Named(new QCheckBox, IDC_SHOW_DATE);
    showTime_ = Named(new QCheckBox, IDC_SHOW_TIME);
    showCalendar_ = Named(new QCheckBox, IDC_SHOW_CALENDAR);
    QGroupBox* displayMode = Group(IDC_DISPLAY_MODE_GROUP);
    auto* displayModeLayout = new QVBoxLayout(displayMode);
    displayModeLayout->addLayout(FieldRows({{Label(IDC_SCROLL_SPEED_LABEL), scrollSpeed_},
                                            {Label(IDC_STABLE_DELAY_LABEL), stableDelay_},
                                            {Label(IDC_UNIT_LABEL), unit_},
                                            {Label(IDC_SPACING_LABEL), spacing_},
                                            {Label(IDC_DIRECTION_LABEL), direction_}}));
    auto* checks = new QHBoxLayout;
    checks->addWidget(showDate_);
    checks->addWidget(showTime_);
    checks->addWidget(showCalendar_);
    checks->addStretch(1);
    displayModeLayout->addLayout(checks);
    displayModeLayout->addStretch(1);
    displayModeLayout->addLayout(
        ButtonRow({button(IDC_SET_DISPLAY_MODE, &CScreenSetupDlg::OnSetDisplayMode)}));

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
        IDC_NO_SIGNAL_GROUP, noSignalModes_,
        {IDC_NO_SIGNAL_WELCOME, IDC_NO_SIGNAL_DASHES, IDC_NO_SIGNAL_ZERO_KG, IDC_NO_SIGNAL_PICTURE},
        IDC_IMPORT_NO_SIGNAL, SlotKind::NoSignal, IDC_NO_SIGNAL_EFFECT_LABEL, noSignalEffect_,
        IDC_NO_SIGNAL_EFFECT, IDC_NO_SIGNAL_AREA_LABEL, noSignalArea_, IDC_NO_SIGNAL_AREA,
        button(IDC_SET_NO_SIGNAL, &CScreenSetupDlg::OnSetNoSignal),
        PicturePreview("no-signal-preview"));
    QGroupBox* logo = pictureGroup(
        IDC_LOGO_GROUP, logoModes_, {IDC_LOGO_MAKER, IDC_LOGO_NONE, IDC_LOGO_PICTURE},
        IDC_IMPORT_LOGO, SlotKind::Logo, IDC_LOGO_EFFECT_LABEL, logoEffect_, IDC_LOGO_EFFECT,
        IDC_LOGO_AREA_LABEL, logoArea_, IDC_LOGO_AREA,
        button(IDC_SET_LOGO, &CScreenSetupDlg::OnSetLogo), PicturePreview("logo-preview"));
    connect(logoModes_, &QButtonGroup::idClicked, this, &CScreenSetupDlg::OnLogoModeChosen);
    connect(noSignalModes_, &QButtonGroup::idClicked, this, &CScreenSetupDlg::OnNoSignalModeChosen);

    // The looped content: the text message and the message picture.
    message_ = Named(new MessageEdit, IDC_MESSAGE);
    // Three lines at least; a larger window gives the message the extra room.
    const int lines = 3;
    message_->setMinimumHeight(message_->fontMetrics().lineSpacing() * lines +
                               2 * (message_->frameWidth() + 4));
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
    // A long message scrolls in its strip and a long note or refusal wraps, rather than
    // widening the panel or running under the Set button.
    textStrip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    textPreviewInfo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textPreviewInfo_->setWordWrap(true);
    textPreviewDelay_ = new QTimer(this);
    textPreviewDelay_->setSingleShot(true);
    textPreviewDelay_->setInterval(kTextPreviewDelayMs);
    connect(textPreviewDelay_, &QTimer::timeout, this, &CScreenSetupDlg::ShowTextPreview);
    connect(message_, &QPlainTextEdit::textChanged, textPreviewDelay_, qOverload<>(&QTimer::start));

    QGroupBox* text = Group(IDC_TEXT_GROUP);
    auto* textLayout = new QGridLayout(text);
    textLayout->addWidget(message_, 0, 0);
    textLayout->addWidget(textStrip, 1, 0);
    textLayout->addWidget(textPreviewInfo_, 2, 0);
    textLayout->addWidget(button(IDC_SET_TEXT_MESSAGE, &CScreenSetupDlg::OnSendTextMessage), 0, 1,
                          3, 1, Qt::AlignBottom);
    textLayout->setColumnStretch(0, 1);
    textLayout->setRowStretch(0, 1);

    pictureEffect_ = NewNumberEdit(IDC_PICTURE_EFFECT);
    pictureArea_ = NewNumberEdit(IDC_PICTURE_AREA);
    QGroupBox* picture = Group(IDC_PICTURE_GROUP);
    // Two rows, so the group fits the narrow column beside the other groups: the effect
    // level and picture area, then the preview and the buttons.
    auto* pictureLayout = new QVBoxLayout(picture);
    auto* pictureFields = new QHBoxLayout;
    pictureFields->addWidget(Label(IDC_PICTURE_EFFECT_LABEL));
    pictureFields->addWidget(pictureEffect_);
    pictureFields->addSpacing(12);
    pictureFields->addWidget(Label(IDC_PICTURE_AREA_LABEL));
    pictureFields->addWidget(pictureArea_);
    pictureFields->addStretch(1);
    picturePreviews_[static_cast<std::size_t>(SlotKind::Message)] =
        PicturePreview("picture-preview");
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(picturePreviews_[static_cast<std::size_t>(SlotKind::Message)]);
    pictureButtons->addStretch(1);
    pictureButtons->addWidget(importButton(IDC_IMPORT_PICTURE, SlotKind::Message));
    pictureButtons->addWidget(
        button(IDC_SET_PICTURE_MESSAGE, &CScreenSetupDlg::OnSetPictureMessage));
    pictureLayout->addLayout(pictureFields);
    pictureLayout->addLayout(pictureButtons);

    QGroupBox* looped = Group(IDC_LOOPED_GROUP);
    auto* loopedLayout = new QVBoxLayout(looped);
    loopedLayout->addWidget(text, 1);
    loopedLayout->addWidget(picture, 0);

    // Two rows of settings groups, and beside them the looped content, which takes any
    // room a larger window gives; the settings groups keep their size.
    auto* groups = new QGridLayout;
    groups->addWidget(pcPort, 0, 0);
    groups->addWidget(screenPort, 0, 1);
    groups->addWidget(screenTime, 0, 2);
    groups->addWidget(simulator, 0, 3);
    groups->addWidget(displayMode, 1, 0, 1, 2);
    groups->addWidget(noSignal, 1, 2);
    groups->addWidget(logo, 1, 3);
    groups->setRowStretch(2, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(groups, 0);
    body->addWidget(looped, 1);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long line is cut at the panel's edge rather than widening the panel.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);

    auto* settings = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addLayout(languageLine);
    settingsLayout->addLayout(body, 1);
    auto* scroll = new WholeScrollArea(settings);
    scroll->setObjectName(QStringLiteral("settings"));

    // The window takes the panel's whole size where the screen has room (FitWithin).
    auto* panel = new QVBoxLayout(this);
    panel->addWidget(scroll, 1);
    panel->addWidget(status_);

    // Commands 1033 and 1034: no button, reached from the message edit's menu and keys.
    loadMessage_ = new QAction(this);
    loadMessage_->setObjectName(ControlName(ID_LOAD_MESSAGE_TEXT));
    loadMessage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(loadMessage_, &QAction::triggered, this, &CScreenSetupDlg::OnLoadMessageText);
    saveMessage_ = new QAction(this);
    saveMessage_->setObjectName(ControlName(ID_SAVE_MESSAGE_TEXT));
    saveMessage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveMessage_, &QAction::triggered, this, &CScreenSetupDlg::OnSaveMessageText);
    addAction(loadMessage_);
    addAction(saveMessage_);
    message_->SetExtraActions({loadMessage_, saveMessage_});

    auto* about = new QAction(this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CScreenSetupDlg::OnAbout);
    addAction(about);

    qtChinese_ = new QTranslator(this);
    // Missing translations (the package not installed) leave Qt's texts in English.
    (void)qtChinese_->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    clock_ = new QTimer(this);
    clock_->setInterval(kClockPeriodMs);
    connect(clock_, &QTimer::timeout, this, &CScreenSetupDlg::OnTimer);
}

}  // namespace screensetup
