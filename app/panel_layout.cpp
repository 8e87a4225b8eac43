// The panel's controls and their arrangement: the language line, then two rows of group
// boxes (the PC port, the screen's port, its clock and the weight simulator; the display
// mode, the no-signal screen and the logo) with the looped content (its text and picture
// groups) beside them, and the status line. Layouts size every group to its texts, so both
// languages fit, and the whole fits a 1366 x 768 laptop screen. Where four columns of
// groups are too wide for the screen (a larger scale), they stand in three or two, so the
// message stays in view and the settings scroll down only; on a still smaller screen the
// settings scroll both ways. The status line stays in view.
#include <QAbstractButton>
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
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "app/message_edit.h"
#include "app/note_label.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "panel/ui_texts.h"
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

void CScreenSetupDlg::ArrangeGroups(int columns) {
    // Where each settings group stands: row, column, and the columns it spans.
    struct Place {
        int group;
        int row;
        int column;
        int span;
    };
    static constexpr Place kFourColumns[] = {
        {IDC_PC_PORT_GROUP, 0, 0, 1},      {IDC_SCREEN_PORT_GROUP, 0, 1, 1},
        {IDC_SCREEN_TIME_GROUP, 0, 2, 1},  {IDC_SIMULATOR_GROUP, 0, 3, 1},
        {IDC_DISPLAY_MODE_GROUP, 1, 0, 2}, {IDC_NO_SIGNAL_GROUP, 1, 2, 1},
        {IDC_LOGO_GROUP, 1, 3, 1}};
    // The simulator and the logo move to a third row.
    static constexpr Place kThreeColumns[] = {
        {IDC_PC_PORT_GROUP, 0, 0, 1},      {IDC_SCREEN_PORT_GROUP, 0, 1, 1},
        {IDC_SCREEN_TIME_GROUP, 0, 2, 1},  {IDC_SIMULATOR_GROUP, 2, 0, 1},
        {IDC_DISPLAY_MODE_GROUP, 1, 0, 2}, {IDC_NO_SIGNAL_GROUP, 1, 2, 1},
        {IDC_LOGO_GROUP, 2, 1, 1}};
    // Two a row, in the order of the wide panel's rows.
    static constexpr Place kTwoColumns[] = {
        {IDC_PC_PORT_GROUP, 0, 0, 1},      {IDC_SCREEN_PORT_GROUP, 0, 1, 1},
        {IDC_SCREEN_TIME_GROUP, 1, 0, 1},  {IDC_SIMULATOR_GROUP, 1, 1, 1},
        {IDC_DISPLAY_MODE_GROUP, 2, 0, 2}, {IDC_NO_SIGNAL_GROUP, 3, 0, 1},
        {IDC_LOGO_GROUP, 3, 1, 1}};
    columns = std::clamp(columns, 2, 4);
    const auto& places = columns == 4 ? kFourColumns : columns == 3 ? kThreeColumns : kTwoColumns;
    int rows = 0;
    for (const Place& place : places) {
        QWidget* group = findChild<QGroupBox*>(ControlName(place.group));
        groups_->removeWidget(group);
        groups_->addWidget(group, place.row, place.column, 1, place.span);
        rows = std::max(rows, place.row + 1);
    }
    // Any height left over stays empty below the last row.
    for (int row = 0; row < groups_->rowCount(); ++row) {
        groups_->setRowStretch(row, row == rows ? 1 : 0);
    }
    // Fewer columns make the groups taller than a window on the screen: beside them the
    // looped content keeps its own height at the top, so the message and its buttons are
    // in view as the panel opens while the settings scroll down.
    body_->setAlignment(findChild<QGroupBox*>(ControlName(IDC_LOOPED_GROUP)),
                        columns == 4 ? Qt::Alignment() : Qt::AlignTop);
    groupColumns_ = columns;
}

QPushButton* CScreenSetupDlg::Button(int id) const {
    return findChild<QPushButton*>(ControlName(id));
}

void CScreenSetupDlg::CreateControls() {
    const auto button = [this](int id, void (CScreenSetupDlg::*handler)()) {
        auto* pushButton = Named(new QPushButton, id);
        connect(pushButton, &QPushButton::clicked, this, handler);
        return pushButton;
    };
    // The groups, each with its controls.
    language_ = std::make_unique<LanguageView>(*model_);
    link_ = std::make_unique<LinkView>(*model_, setup_.listPorts);
    clock_ = std::make_unique<ClockView>(*model_, *presenter_);
    displayMode_ = std::make_unique<DisplayModeView>(*model_);
    message_ = std::make_unique<MessageView>(*model_, *this);
    for (const SlotKind kind : {SlotKind::Logo, SlotKind::NoSignal, SlotKind::Message}) {
        pictures_[static_cast<std::size_t>(kind)] =
            std::make_unique<PictureView>(*model_, *this, kind);
    }
    simulator_ = std::make_unique<SimulatorView>(*model_, *presenter_);

    // The language line.
    auto* languageLabel = new QLabel(QString::fromUtf8(kLanguageLabelText));
    auto* languageLine = new QHBoxLayout;
    languageLine->addWidget(languageLabel);
    languageLine->addWidget(language_->language);
    languageLine->addStretch(1);
    // The profile buttons at the top right, where the Windows panel has them.
    languageLine->addLayout(CreateProfileButtons());

    // The PC's port.
    QGroupBox* pcPort = Group(IDC_PC_PORT_GROUP);
    auto* pcPortLayout = new QVBoxLayout(pcPort);
    pcPortLayout->addLayout(FieldRows({{Label(IDC_PORT_LABEL), link_->port},
                                       {Label(IDC_PC_BAUD_LABEL), link_->pcBaud},
                                       {Label(IDC_PC_PARITY_LABEL), link_->pcParity}}));
    pcPortLayout->addStretch(1);

    // The screen's port.
    QGroupBox* screenPort = Group(IDC_SCREEN_PORT_GROUP);
    auto* screenPortLayout = new QVBoxLayout(screenPort);
    screenPortLayout->addLayout(FieldRows({{Label(IDC_SCREEN_BAUD_LABEL), link_->screenBaud},
                                           {Label(IDC_SCREEN_PARITY_LABEL), link_->screenParity}}));
    screenPortLayout->addStretch(1);
    screenPortLayout->addLayout(
        ButtonRow({button(IDC_SET_LINK_SETTINGS, &CScreenSetupDlg::OnSetLinkSettings)}));

    // The screen's clock.
    QGroupBox* screenTime = Group(IDC_SCREEN_TIME_GROUP);
    auto* screenTimeLayout = new QVBoxLayout(screenTime);
    screenTimeLayout->addLayout(
        FieldRows({{Label(IDC_TIME_LABEL), clock_->time}, {Label(IDC_DATE_LABEL), clock_->date}}));
    screenTimeLayout->addStretch(1);
    screenTimeLayout->addLayout(ButtonRow({button(IDC_SET_CLOCK, &CScreenSetupDlg::OnSetClock)}));

    // The weight simulator.
    QGroupBox* simulator = Group(IDC_SIMULATOR_GROUP);
    auto* simulatorLayout = new QVBoxLayout(simulator);
    simulatorLayout->addLayout(FieldRows({{Label(IDC_READING_LABEL), simulator_->reading},
                                          {Label(IDC_PROTOCOL_LABEL), simulator_->protocol}}));
    simulatorLayout->addStretch(1);
    simulatorLayout->addLayout(ButtonRow({simulator_->start, simulator_->stop}));

    // The display mode.
    QGroupBox* displayMode = Group(IDC_DISPLAY_MODE_GROUP);
    auto* displayModeLayout = new QVBoxLayout(displayMode);
    displayModeLayout->addLayout(
        FieldRows({{Label(IDC_SCROLL_SPEED_LABEL), displayMode_->scrollSpeed},
                   {Label(IDC_STABLE_DELAY_LABEL), displayMode_->stableDelay},
                   {Label(IDC_UNIT_LABEL), displayMode_->unit},
                   {Label(IDC_SPACING_LABEL), displayMode_->spacing},
                   {Label(IDC_DIRECTION_LABEL), displayMode_->direction}}));
    auto* checks = new QHBoxLayout;
    checks->addWidget(displayMode_->showDate);
    checks->addWidget(displayMode_->showTime);
    checks->addWidget(displayMode_->showCalendar);
    checks->addStretch(1);
    displayModeLayout->addLayout(checks);
    displayModeLayout->addStretch(1);
    displayModeLayout->addLayout(
        ButtonRow({button(IDC_SET_DISPLAY_MODE, &CScreenSetupDlg::OnSetDisplayMode)}));

    // A picture group's radio buttons, import button, effect level and picture area.
    const auto pictureGroup = [&](int groupId, SlotKind kind, int effectLabel, int areaLabel,
                                  QPushButton* set) {
        const PictureView& view = Picture(kind);
        QGroupBox* group = Group(groupId);
        auto* layout = new QVBoxLayout(group);
        for (QAbstractButton* radio : view.modes->buttons()) {
            layout->addWidget(radio);
        }
        layout->addLayout(ButtonRow({view.importButton}));
        layout->addWidget(view.preview);
        layout->addLayout(
            FieldRows({{Label(effectLabel), view.contrast}, {Label(areaLabel), view.fineness}}));
        layout->addStretch(1);
        layout->addLayout(ButtonRow({set}));
        return group;
    };
    QGroupBox* noSignal = pictureGroup(IDC_NO_SIGNAL_GROUP, SlotKind::NoSignal,
                                       IDC_NO_SIGNAL_EFFECT_LABEL, IDC_NO_SIGNAL_AREA_LABEL,
                                       button(IDC_SET_NO_SIGNAL, &CScreenSetupDlg::OnSetNoSignal));
    QGroupBox* logo =
        pictureGroup(IDC_LOGO_GROUP, SlotKind::Logo, IDC_LOGO_EFFECT_LABEL, IDC_LOGO_AREA_LABEL,
                     button(IDC_SET_LOGO, &CScreenSetupDlg::OnSetLogo));

    // The looped content: the text message and the message picture.
    MessageEdit* message = message_->message;
    // Three lines at least; a larger window gives the message the extra room.
    const int lines = 3;
    message->setMinimumHeight(message->fontMetrics().lineSpacing() * lines +
                              2 * (message->frameWidth() + 4));
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Under the edit, the message as the font files draw it, scrolled sideways when it is
    // longer than the panel is wide.
    DotMatrix* textPreview = message_->preview;
    auto* textStrip = new QScrollArea;
    textStrip->setWidget(textPreview);
    textStrip->setWidgetResizable(false);
    textStrip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for the scroll bar whether it shows or not, so the panel keeps its height.
    textStrip->setFixedHeight(textPreview->sizeHint().height() + 2 * textStrip->frameWidth() +
                              textStrip->horizontalScrollBar()->sizeHint().height());
    QPalette stripPalette = textStrip->viewport()->palette();
    stripPalette.setColor(QPalette::Window, QColor(12, 12, 12));  // the strip's own
    textStrip->viewport()->setPalette(stripPalette);
    textStrip->viewport()->setAutoFillBackground(true);
    QLabel* textPreviewInfo = message_->previewInfo;
    // A long message scrolls in its strip, and the note under it keeps to its two lines,
    // rather than widening the panel, growing it or running under the Set button.
    textStrip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    QGroupBox* text = Group(IDC_TEXT_GROUP);
    auto* textLayout = new QGridLayout(text);
    textLayout->addWidget(message, 0, 0);
    textLayout->addWidget(textStrip, 1, 0);
    textLayout->addWidget(textPreviewInfo, 2, 0);
    textLayout->addWidget(button(IDC_SET_TEXT_MESSAGE, &CScreenSetupDlg::OnSendTextMessage), 0, 1,
                          3, 1, Qt::AlignBottom);
    textLayout->setColumnStretch(0, 1);
    textLayout->setRowStretch(0, 1);

    const PictureView& pictureView = Picture(SlotKind::Message);
    QGroupBox* picture = Group(IDC_PICTURE_GROUP);
    // Two rows, so the group fits the narrow column beside the other groups: the effect
    // level and picture area, then the preview and the buttons.
    auto* pictureLayout = new QVBoxLayout(picture);
    auto* pictureFields = new QHBoxLayout;
    pictureFields->addWidget(Label(IDC_PICTURE_EFFECT_LABEL));
    pictureFields->addWidget(pictureView.contrast);
    pictureFields->addSpacing(12);
    pictureFields->addWidget(Label(IDC_PICTURE_AREA_LABEL));
    pictureFields->addWidget(pictureView.fineness);
    pictureFields->addStretch(1);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(pictureView.preview);
    pictureButtons->addStretch(1);
    pictureButtons->addWidget(pictureView.importButton);
    pictureButtons->addWidget(
        button(IDC_SET_PICTURE_MESSAGE, &CScreenSetupDlg::OnSetPictureMessage));
    pictureLayout->addLayout(pictureFields);
    pictureLayout->addLayout(pictureButtons);

    QGroupBox* looped = Group(IDC_LOOPED_GROUP);
    auto* loopedLayout = new QVBoxLayout(looped);
    loopedLayout->addWidget(text, 1);
    loopedLayout->addWidget(picture, 0);

    // Two rows of settings groups (ArrangeGroups), and beside them the looped content,
    // which takes any room a larger window gives; the settings groups keep their size.
    groups_ = new QGridLayout;
    // Placed by ArrangeGroups.
    for (QWidget* group :
         {pcPort, screenPort, screenTime, simulator, displayMode, noSignal, logo}) {
        groups_->addWidget(group);
    }
    body_ = new QHBoxLayout;
    body_->addLayout(groups_, 0);
    body_->addWidget(looped, 1);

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
    settingsLayout->addLayout(body_, 1);
    auto* scroll = new WholeScrollArea(settings);
    scroll->setObjectName(QStringLiteral("settings"));
    // A frame around the controls, not a control: the first control (the language
    // selector) has the keyboard at start, and Tab goes from control to control, the
    // settings scrolling to show the one it reaches.
    scroll->setFocusPolicy(Qt::NoFocus);

    // The window takes the panel's whole size where the screen has room (FitWithin).
    auto* panel = new QVBoxLayout(this);
    panel->addWidget(scroll, 1);
    panel->addWidget(status_);
    ArrangeGroups(4);  // the groups are the panel's children now

    // Commands 1033 and 1034: no button, reached from the message edit's menu and keys
    // anywhere in the panel.
    addAction(message_->load);
    addAction(message_->save);

    auto* about = new QAction(this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CScreenSetupDlg::OnAbout);
    addAction(about);

    qtChinese_ = new QTranslator(this);
    // Missing translations (the package not installed) leave Qt's texts in English.
    (void)qtChinese_->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace screensetup
