#include "app/screen_setup_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/file_dialog.h"
#include "app/message_edit.h"
#include "app/qt_text.h"
#include "app/selector.h"
#include "link/clock_format.h"
#include "panel/ui_texts.h"
#include "port/named_serial_port.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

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

QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

bool AskWithMessageBox(Question question, QWidget* parent, const QString& text,
                       const UiTextTable& texts) {
    const auto caption = [&texts](int index) {
        const std::string_view text = texts[static_cast<std::size_t>(index)];
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("question"));
    QAbstractButton* yes = nullptr;
    if (question == Question::CloseDuringSend) {
        yes = box.addButton(caption(UI_TEXT_CANCEL_SEND), QMessageBox::DestructiveRole);
        box.setDefaultButton(box.addButton(caption(UI_TEXT_WAIT), QMessageBox::RejectRole));
    } else {
        yes = box.addButton(QMessageBox::Close);
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    }
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace

CScreenSetupDlg::CScreenSetupDlg(PanelSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    if (!setup_.makePort) {
        setup_.makePort = [] { return std::make_unique<NamedSerialPort>(); };
    }
    PanelModel::Setup model;
    model.makePort = setup_.makePort;
    model.pause = setup_.pause;  // the model sleeps when none is given
    // The model's results come back on its worker; each is queued onto this thread and
    // dropped once the panel has gone.
    model.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    model_ = std::make_unique<PanelModel>(std::move(model));
    PanelModel::Listener listener;
    listener.sendStarted = [this] { OnSendStarted(); };
    listener.sendProgress = [this](std::size_t written, std::size_t total) {
        OnSendProgress(written, total);
    };
    listener.sendEnded = [this](PanelCommand command, const SendResult& result) {
        OnSendEnded(command, result);
    };
    listener.closeNow = [this] { CloseAfterSend(); };
    model_->SetListener(std::move(listener));
    if (!setup_.ask) {
        setup_.ask = [this](Question question, QWidget* parent, const QString& text) {
            return AskWithMessageBox(question, parent, text, LoadUiTextTable(ShownLanguage()));
        };
    }
    // The simulator waits between frames on its own, so Stop cuts the wait short.
    simulator_ = std::make_unique<WeightSimulator>(*this, setup_.makePort);

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CreateControls();
    // Its own buttons only: a dialog the panel opens goes away while the focus moves.
    buttons_ = findChildren<QPushButton*>();
    OnInitDialog();
    // Only a choice from the list changes the language; typing a language's name does not.
    connect(language_, &QComboBox::activated, this, &CScreenSetupDlg::OnLanguageChanged);
    // Called after the buttons have seen the focus go, which is when they set a default.
    connect(qApp, &QApplication::focusChanged, this, &CScreenSetupDlg::ClearDefaultButton);
}

CScreenSetupDlg::~CScreenSetupDlg() {
    // The widgets that go after this point move the focus; the panel no longer answers.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    simulator_->Shutdown();
}

void CScreenSetupDlg::OnInitDialog() {
    UpdateData(false);
    setWindowIcon(AppIcon());

    language_->setCurrentIndex(kLanguageEnglish);
    ApplyUiTexts(language_->SelectionIndex(), false);

    screenBaud_->setCurrentIndex(0);    // 600
    screenParity_->setCurrentIndex(0);  // the first parity item
    pcBaud_->setCurrentIndex(0);        // 600
    port_->setCurrentIndex(0);          // COM1
    pcParity_->setCurrentIndex(2);      // none
    scrollSpeed_->setCurrentIndex(0);   // 2 seconds a screen
    unit_->setCurrentIndex(1);          // kg
    stableDelay_->setCurrentIndex(2);   // 60 seconds
    protocol_->setCurrentIndex(0);      // protocol 1
    reading_->setCurrentIndex(0);       // 0.000
    direction_->setCurrentIndex(0);     // right to left
    if (!setup_.demoPort.isEmpty()) {
        UseDemoPort(setup_.demoPort);
    }

    Button(IDC_STOP_SIMULATION)->setEnabled(false);
    Button(IDC_IMPORT_LOGO)->setEnabled(false);
    Button(IDC_IMPORT_NO_SIGNAL)->setEnabled(false);

    clock_->start(kClockPeriodMs);

    UpdateData(true);
    PanelValues& values = model_->Values();
    for (const SlotKind kind : {SlotKind::Logo, SlotKind::NoSignal, SlotKind::Message}) {
        Slot(kind).ready = false;
    }
    values.logo.mode = LOGO_MAKER;
    values.noSignal.mode = NO_SIGNAL_WELCOME;
    UpdateData(false);

    model_->Tick(FormatClockTextsNow());
    UpdateData(false);
    ShowPicturePreviews();
    ShowTextPreview();
    ConnectPictureEditing();
}

void CScreenSetupDlg::UseDemoPort(const QString& device) {
    // The demo's virtual screen: every Set button reaches it from the start.
    port_->OfferPort({device, UiText(PanelText::DemoPortTip)});
    port_->setCurrentIndex(port_->findText(device, Qt::MatchExactly));
    UpdateData(true);
}

void CScreenSetupDlg::UpdateData(bool save) {
    const auto selector = [save](Selector* control, SelectorValue& value) {
        if (save) {
            value = {control->SelectionIndex(), control->currentText().toStdString()};
        } else {
            control->ShowText(FromUtf8(value.text));
        }
    };
    const auto edit = [save](QLineEdit* control, std::string& value) {
        if (save) {
            value = control->text().toStdString();
        } else if (control->text() != FromUtf8(value)) {  // leaves the cursor alone otherwise
            control->setText(FromUtf8(value));
        }
    };
    const auto check = [save](QCheckBox* control, bool& value) {
        if (save) {
            value = control->isChecked();
        } else {
            control->setChecked(value);
        }
    };
    const auto radios = [save](QButtonGroup* group, int& value) {
        if (save) {
            value = group->checkedId();
        } else {
            CheckRadio(group, value);
        }
    };

    PanelValues& values = model_->Values();
    selector(screenParity_, values.link.screenParity);
    selector(port_, values.link.port);
    selector(pcBaud_, values.link.pcBaud);
    selector(pcParity_, values.link.pcParity);
    selector(screenBaud_, values.link.screenBaud);
    edit(date_, values.clock.date);
    edit(time_, values.clock.time);
    selector(scrollSpeed_, values.displayMode.scrollSpeed);
    if (save) {
        values.message.text = message_->MessageText().toStdU16String();
    } else if (message_->MessageText().toStdU16String() != values.message.text) {
        message_->SetMessageText(QString::fromStdU16String(values.message.text));
    }
    selector(unit_, values.displayMode.unit);
    selector(stableDelay_, values.displayMode.stableDelay);
    selector(direction_, values.displayMode.direction);
    edit(spacing_, values.displayMode.spacing);
    check(showCalendar_, values.displayMode.showCalendar);
    check(showTime_, values.displayMode.showTime);
    check(showDate_, values.displayMode.showDate);
    radios(logoModes_, values.logo.mode);
    radios(noSignalModes_, values.noSignal.mode);
    edit(logoEffect_, values.logo.picture.contrast);
    edit(noSignalEffect_, values.noSignal.picture.contrast);
    edit(logoArea_, values.logo.picture.fineness);
    edit(noSignalArea_, values.noSignal.picture.fineness);
    edit(pictureEffect_, values.pictureMessage.contrast);
    edit(pictureArea_, values.pictureMessage.fineness);
}

bool CScreenSetupDlg::ClockRunning() const {
    return clock_->isActive();
}

QString CScreenSetupDlg::StatusText() const {
    return status_->text();
}

void CScreenSetupDlg::SetStatus(const QString& text) {
    status_->setText(text);
    status_->setToolTip(text);
}

QString CScreenSetupDlg::UiText(int index) const {
    return FromUtf8(screensetup::UiText(ShownLanguage(), index));
}

QString CScreenSetupDlg::UiText(PanelText text) const {
    return FromUtf8(screensetup::UiText(ShownLanguage(), text));
}

void CScreenSetupDlg::ShowPicturePreviews() {
    for (const SlotKind kind : {SlotKind::Logo, SlotKind::NoSignal, SlotKind::Message}) {
        DotMatrix* preview = picturePreviews_[static_cast<std::size_t>(kind)];
        const std::string caption = model_->PreviewCaption(kind);
        if (caption.empty()) {
            preview->ShowPicture(Slot(kind).picture);
        } else {
            preview->ShowText(FromUtf8(caption));
        }
        preview->SetNote(FromUtf8(model_->PreviewNote(kind)));
        preview->setToolTip(preview->Note());
    }
}

QString CScreenSetupDlg::ChooseFile(FileChoice choice) {
    // Each kind of file has its own folder, the one last used for it in this run.
    const bool picture = choice == FileChoice::OpenPicture || choice == FileChoice::SavePicture;
    QString& folder = picture ? pictureFolder_ : messageFolder_;
    QString file;
    if (setup_.chooseFile) {
        file = setup_.chooseFile(choice, this, folder);
    } else {
        const bool save = choice == FileChoice::SaveMessage || choice == FileChoice::SavePicture;
        const QString filter = choice == FileChoice::OpenPicture ? PictureFilter()
                               : choice == FileChoice::SavePicture
                                   ? QStringLiteral("BMP (*.bmp)")
                                   : MessageFileFilter(ShownLanguage());
        QFileDialog dialog(this,
                           UiText(choice == FileChoice::OpenPicture ? UI_TEXT_IMPORT_PICTURE
                                  : save                            ? UI_TEXT_SAVE
                                                                    : UI_TEXT_IMPORT),
                           folder, filter);
        SetUpFileDialog(dialog, save, ShownLanguage());
        if (choice == FileChoice::SavePicture) {
            dialog.setDefaultSuffix(QStringLiteral("bmp"));
        } else if (save) {
            dialog.setDefaultSuffix(QStringLiteral("txt"));
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            file = dialog.selectedFiles().constFirst();
        }
    }
    if (!file.isEmpty()) {
        folder = FolderOf(file);
    }
    return file;
}

// ---- closing, keys, menus ------------------------------------------------------------

void CScreenSetupDlg::done(int result) {
    if (!MayClose()) {
        return;
    }
    // The worker must not outlive the panel it reads and switches.
    simulator_->Shutdown();
    clock_->stop();
    QDialog::done(result);
}

bool CScreenSetupDlg::MayClose() {
    // The message as the edit shows it, also when no tick has stored it yet.
    model_->Values().message.text = message_->MessageText().toStdU16String();
    switch (model_->WhenClosing()) {
        case Closing::Close:
            return true;
        case Closing::AlreadyAsked:
            return false;  // the panel closes when the send ends
        case Closing::AskDuringSend:
            model_->AnswerCloseDuringSend(
                setup_.ask(Question::CloseDuringSend, this, UiText(UI_TEXT_CLOSE_DURING_SEND)));
            if (Sending()) {
                ShowSendUnderWay();  // cancelling, when that was the answer
            }
            return !Sending();  // the send may have ended while the question was up
        case Closing::AskUnsavedMessage:
            break;
    }
    return setup_.ask(Question::CloseUnsavedMessage, this, UiText(UI_TEXT_CLOSE_UNSAVED));
}

void CScreenSetupDlg::keyPressEvent(QKeyEvent* event) {
    // Enter never ends the panel: a button with the focus takes it as its click before it
    // gets here, and anywhere else it would throw away what was typed. Escape still closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CScreenSetupDlg::setVisible(bool visible) {
    QDialog::setVisible(visible);
    ClearDefaultButton();
}

void CScreenSetupDlg::showEvent(QShowEvent* event) {
    // The controls have their sizes now, and the window is not yet on the screen.
    if (!room_ && screen() != nullptr) {
        FitWithin(screen()->availableGeometry().size());
    }
    QDialog::showEvent(event);
}

QSize CScreenSetupDlg::FrameRoom() const {
    const QSize measured = frameGeometry().size() - size();
    if (isVisible() && !measured.isEmpty()) {
        return measured;
    }
    // Borders and a title bar as a window manager draws them, a little generously.
    return {16, 40};
}

QSize CScreenSetupDlg::FitWithin(const QSize& room) {
    room_ = room;
    ensurePolished();  // the sizes of the style the panel is shown in
    // What the settings need now, the texts of this moment's language included.
    findChild<QWidget*>(QStringLiteral("settings"))->updateGeometry();
    const QSize most = room - FrameRoom();
    const QSize whole = sizeHint();
    QSize size = whole.boundedTo(most);
    // A scroll bar in one direction takes its width from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (size.height() < whole.height()) {
        size.setWidth(std::min(most.width(), size.width() + bar));
    }
    if (size.width() < whole.width()) {
        size.setHeight(std::min(most.height(), size.height() + bar));
    }
    resize(size);
    return size;
}

void CScreenSetupDlg::ClearDefaultButton() {
    // A dialog draws a default button as if Enter pressed it: its first button when it
    // shows, and the last button that had the focus once the focus goes on to a field.
    // Here Enter presses only the button that has the focus.
    const auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused != nullptr && focused->window() == this) {
        return;
    }
    for (QPushButton* button : buttons_) {
        button->setDefault(false);
    }
}

std::unique_ptr<QMenu> CScreenSetupDlg::CreatePanelMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setSeparatorsCollapsible(false);
    if (!kAboutMenuText.empty()) {
        menu->addSeparator();
        QAction* about = menu->addAction(QString::fromUtf8(
            kAboutMenuText.data(), static_cast<qsizetype>(kAboutMenuText.size())));
        about->setShortcut(QKeySequence(Qt::Key_F1));
        connect(about, &QAction::triggered, this, &CScreenSetupDlg::OnAbout);
    }
    return menu;
}

void CScreenSetupDlg::contextMenuEvent(QContextMenuEvent* event) {
    model_->SetDialogOpen(true);
    CreatePanelMenu()->exec(event->globalPos());
    model_->SetDialogOpen(false);
}

void CScreenSetupDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace screensetup
