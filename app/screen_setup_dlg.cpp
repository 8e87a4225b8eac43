#include "app/screen_setup_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <system_error>
#include <thread>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/message_edit.h"
#include "app/selector.h"
#include "app/send_progress.h"
#include "app/ui_texts.h"
#include "link/clock_format.h"
#include "link/number_text.h"
#include "link/settings_frames.h"
#include "port/qt_serial_port.h"
#include "text/font_folder.h"
#include "text/message_file.h"
#include "text/text_frame.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

// A send still running after this long shows how far it has got.
constexpr int kProgressDelayMs = 1000;

// The buttons a streaming simulator holds disabled: every Set button and the
// message-picture import.
constexpr int kButtonsIdleWhileStreaming[] = {1020, 1017, 1018, 1019, 1036, 1037, 1021, 1091};

std::filesystem::path ToPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

QString FileName(const QString& file) {
    return QFileInfo(file).fileName();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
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

QString NoPictureText(int language) {
    return language == kLanguageChinese ? QStringLiteral("无图片") : QStringLiteral("no picture");
}

// "frame of 23 bytes, 3 characters in no font file".
QString TextFrameSummary(int language, std::size_t bytes, std::size_t missing) {
    if (language == kLanguageChinese) {
        QString summary = QStringLiteral("帧长 %1 字节").arg(bytes);
        if (missing > 0) {
            summary += QStringLiteral("，%1 个字符不在任何字库文件中").arg(missing);
        }
        return summary;
    }
    QString summary = QStringLiteral("frame of %1 bytes").arg(bytes);
    if (missing > 0) {
        summary +=
            QStringLiteral(", %1 %2 in no font file")
                .arg(missing)
                .arg(missing == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    }
    return summary;
}

QString TextRefusal(int language, const std::string& refusal) {
    return (language == kLanguageChinese ? QStringLiteral("无法发送：")
                                         : QStringLiteral("not sendable: ")) +
           QString::fromStdString(refusal);
}

// The first character a message text file cannot hold, if any.
std::optional<char16_t> FirstUnsavable(const QString& text) {
    for (const QChar character : text) {
        if (character.unicode() > 0xFF) {
            return character.unicode();
        }
    }
    return std::nullopt;
}

}  // namespace

CScreenSetupDlg::CScreenSetupDlg(PanelSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    if (!setup_.makePort) {
        setup_.makePort = [] { return std::make_unique<QtSerialPort>(); };
    }
    if (setup_.pause == nullptr) {
        ownPause_ = std::make_unique<SleepPause>();
        setup_.pause = ownPause_.get();
    }
    // The simulator waits between frames on its own, so Stop cuts the wait short.
    simulator_ = std::make_unique<WeightSimulator>(*this, setup_.makePort);

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CreateControls();
    OnInitDialog();
    connect(language_, &QComboBox::currentIndexChanged, this, &CScreenSetupDlg::OnLanguageChanged);
}

CScreenSetupDlg::~CScreenSetupDlg() {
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
        // The demo's virtual screen: every Set button reaches it from the start.
        port_->OfferPort({setup_.demoPort, QStringLiteral("virtual screen (demo)")});
        port_->setCurrentIndex(port_->findText(setup_.demoPort, Qt::MatchExactly));
    }

    Button(1024)->setEnabled(false);
    Button(1080)->setEnabled(false);
    Button(1087)->setEnabled(false);

    clock_->start(kClockPeriodMs);

    UpdateData(true);
    for (PictureSlot& slot : slots_) {
        slot.ready = false;
    }
    values_.logoMode = LOGO_MAKER;
    values_.noSignalMode = NO_SIGNAL_WELCOME;
    UpdateData(false);

    if (const std::optional<ClockTexts> now = FormatClockTextsNow()) {
        values_.date = FromUtf8(now->date);
        values_.time = FromUtf8(now->time);
    }
    UpdateData(false);
    ShowPicturePreviews();
    ShowTextPreview();
    ConnectPictureEditing();
}

void CScreenSetupDlg::UpdateData(bool save) {
    const auto selector = [save](Selector* control, QString& value) {
        if (save) {
            value = control->currentText();
        } else {
            control->ShowText(value);
        }
    };
    const auto edit = [save](QLineEdit* control, QString& value) {
        if (save) {
            value = control->text();
        } else if (control->text() != value) {  // leaves the cursor alone otherwise
            control->setText(value);
        }
    };
    const auto check = [save](QCheckBox* control, int& value) {
        if (save) {
            value = control->isChecked() ? 1 : 0;
        } else {
            control->setChecked(value != 0);
        }
    };
    const auto radios = [save](QButtonGroup* group, int& value) {
        if (save) {
            value = group->checkedId();
        } else {
            CheckRadio(group, value);
        }
    };

    selector(screenParity_, values_.screenParity);
    selector(port_, values_.portName);
    selector(pcBaud_, values_.pcBaud);
    selector(pcParity_, values_.pcParity);
    selector(screenBaud_, values_.screenBaud);
    edit(date_, values_.date);
    edit(time_, values_.time);
    selector(scrollSpeed_, values_.scrollSpeed);
    if (save) {
        values_.message = message_->MessageText();
    } else if (message_->MessageText() != values_.message) {
        message_->SetMessageText(values_.message);
    }
    selector(unit_, values_.unit);
    selector(stableDelay_, values_.stableDelay);
    edit(spacing_, values_.spacing);
    check(showCalendar_, values_.showCalendar);
    check(showTime_, values_.showTime);
    check(showDate_, values_.showDate);
    radios(logoModes_, values_.logoMode);
    radios(noSignalModes_, values_.noSignalMode);
    edit(logoEffect_, values_.logoEffect);
    edit(noSignalEffect_, values_.noSignalEffect);
    edit(logoArea_, values_.logoArea);
    edit(noSignalArea_, values_.noSignalArea);
    edit(pictureEffect_, values_.pictureEffect);
    edit(pictureArea_, values_.pictureArea);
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

// ---- previews ------------------------------------------------------------------------

void CScreenSetupDlg::ShowPicturePreviews() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // A slot's bytes mean nothing once its flag is down: after a Set, or a radio
        // that dropped the import.
        if (slots_[i].ready) {
            picturePreviews_[i]->ShowPicture(slots_[i].picture);
        } else {
            picturePreviews_[i]->ShowText(NoPictureText(shownLanguage_));
        }
    }
}

void CScreenSetupDlg::ShowTextPreview() {
    textPreviewDelay_->stop();
    const TextFrameOutcome built =
        BuildTextMessageFrame(message_->MessageText().toStdU16String(), FontFolder());
    const CommandFrame& frame = built.outcome.frame;
    if (built.outcome.sent() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        textPreview_->ShowColumns(frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
        textPreviewInfo_->setText(
            TextFrameSummary(shownLanguage_, frame.size(), built.missingGlyphs));
    } else {
        textPreview_->ShowColumns(nullptr, 0);
        textPreviewInfo_->setText(TextRefusal(shownLanguage_, built.outcome.refusal));
    }
    textPreviewInfo_->setToolTip(textPreviewInfo_->text());
    // The strip sits in a scroll area, which leaves its size to it.
    textPreview_->resize(textPreview_->sizeHint());
}

// ---- the clock -----------------------------------------------------------------------

void CScreenSetupDlg::OnTimer() {
    if (sending_) {
        return;  // a focus change during a send restarted the timer; the send owns the panel
    }
    UpdateData(true);
    const std::optional<ClockTexts> now = FormatClockTextsNow();
    if (!now) {
        return;  // a clock that cannot be read leaves the texts as they are
    }
    values_.date = FromUtf8(now->date);
    values_.time = FromUtf8(now->time);
    time_->setText(values_.time);
    date_->setText(values_.date);
}

bool CScreenSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == time_ || watched == date_) {
        // While the operator edits the date or time, the clock leaves both alone.
        if (event->type() == QEvent::FocusIn) {
            clock_->stop();
        } else if (event->type() == QEvent::FocusOut) {
            clock_->start(kClockPeriodMs);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- sessions ------------------------------------------------------------------------

CScreenSetupDlg::SendResult CScreenSetupDlg::Send(const FrameBuilder& build, bool modemLinesOff) {
    SessionRequest request;
    request.portName = values_.portName.toStdString();
    request.pcBaudIndex = pcBaud_->SelectionIndex();
    request.modemLinesOff = modemLinesOff;

    SendResult result;
    std::atomic<bool> portSetUp{false};
    sending_ = true;
    // No tick may change the values while a command is on its way.
    clock_->stop();
    {
        SendProgress progress(this);
        QTimer showProgress;
        showProgress.setSingleShot(true);
        connect(&showProgress, &QTimer::timeout, &progress, &SendProgress::Appear);
        showProgress.start(kProgressDelayMs);

        QEventLoop waiting;
        const PortFactory& makePort = setup_.makePort;
        Pause& pause = *setup_.pause;
        std::thread worker([&] {
            // The port lives and dies on this thread, the one that uses it.
            if (std::unique_ptr<SerialPort> port = makePort()) {
                SerialSession session(*port, pause);
                const auto builder = [&] {
                    portSetUp = true;
                    return build();
                };
                const auto progressed = [&progress](std::size_t written, std::size_t total) {
                    QMetaObject::invokeMethod(
                        &progress,
                        [&progress, written, total] { progress.ShowProgress(written, total); },
                        Qt::QueuedConnection);
                };
                result.outcome = session.Run(request, builder, progressed);
            } else {
                result.outcome.stage = SessionOutcome::Stage::NotOpened;
                result.outcome.error =
                    MakePortError(PortErrorKind::Other, request.portName, "no port to open");
            }
            QMetaObject::invokeMethod(
                &waiting, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
        });
        // The window keeps painting; clicks and keys wait until the send is over, so no
        // other command runs meanwhile.
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    sending_ = false;
    result.portSetUp = portSetUp;

    const QWidget* focus = QApplication::focusWidget();
    if (focus != time_ && focus != date_) {
        clock_->start(kClockPeriodMs);
    }
    SetStatus(FromUtf8(result.outcome.Describe(request.portName)));
    if (closePending_) {
        closePending_ = false;
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
    }
    return result;
}

void CScreenSetupDlg::OnLanguageChanged() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int chosen = language_->SelectionIndex();
    const SendResult sent =
        Send([chosen] { return FrameOutcome::Built(BuildLanguageFrame(chosen)); });
    if (!sent.portSetUp) {
        return;  // the screen did not hear it; the panel stays in its language
    }
    ApplyUiTexts(language_->SelectionIndex(), true);
    SelectFirstItems();
}

void CScreenSetupDlg::OnSetLinkSettings() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int screenBaud = screenBaud_->SelectionIndex();
    const int screenParity = screenParity_->SelectionIndex();
    const SendResult sent = Send([screenBaud, screenParity] {
        return FrameOutcome::Built(BuildLinkSettingsFrame(screenBaud, screenParity));
    });
    if (sent.portSetUp) {
        // The next session talks at the rate the screen now listens at.
        pcBaud_->setCurrentIndex(screenBaud);
    }
}

void CScreenSetupDlg::OnSetClock() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const std::string date = values_.date.toStdString();
    const std::string time = values_.time.toStdString();
    Send([date, time] { return BuildSetClockFrame(date, time); });
}

void CScreenSetupDlg::OnSetDisplayMode() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    DisplayModeValues mode;
    mode.scrollSpeedText = values_.scrollSpeed.toStdString();
    mode.stableDelayIndex = stableDelay_->SelectionIndex();
    mode.unitIndex = unit_->SelectionIndex();
    mode.spacingText = values_.spacing.toStdString();
    mode.showDate = values_.showDate != 0;
    mode.showTime = values_.showTime != 0;
    mode.showCalendar = values_.showCalendar != 0;
    mode.directionIndex = direction_->SelectionIndex();
    Send([mode] { return BuildDisplayModeFrame(mode); });
}

void CScreenSetupDlg::OnSendTextMessage() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const std::u16string text = values_.message.toStdU16String();
    const std::filesystem::path fonts = FontFolder();
    std::size_t missingGlyphs = 0;
    QPushButton* set = Button(1020);
    set->setEnabled(false);
    const SendResult sent = Send(
        [&] {
            TextFrameOutcome built = BuildTextMessageFrame(text, fonts);
            missingGlyphs = built.missingGlyphs;
            return std::move(built.outcome);
        },
        true);
    set->setEnabled(!simulatorRunning_);
    if (sent.outcome.sent() && missingGlyphs > 0) {
        SetStatus(
            StatusText() +
            QStringLiteral(" (%1 characters in no font file, sent blank)").arg(missingGlyphs));
    }
}

std::filesystem::path CScreenSetupDlg::FontFolder() const {
    std::error_code error;
    std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    const std::filesystem::path programDir = ToPath(QCoreApplication::applicationDirPath());
    return ChooseFontFolder(setup_.fontFolder, workingDirectory, InstalledFontFolders(programDir));
}

// ---- pictures ------------------------------------------------------------------------

// OnImportPicture: picture_handlers.cpp.

void CScreenSetupDlg::OnLogoModeChosen(int mode) {
    const bool picture = mode == LOGO_PICTURE;
    Button(1080)->setEnabled(picture);
    if (!picture) {
        Slot(SlotKind::Logo).ready = false;
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnNoSignalModeChosen(int mode) {
    const bool picture = mode == NO_SIGNAL_PICTURE;
    Button(1087)->setEnabled(picture);
    if (!picture) {
        Slot(SlotKind::NoSignal).ready = false;
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnSetPictureMessage() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    PictureSlot slot = Slot(SlotKind::Message);
    if (Send([&slot] { return FrameOutcome::Built(TakePictureMessageFrame(slot)); }).portSetUp) {
        Slot(SlotKind::Message) = slot;  // an import goes out once
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnSetLogo() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int mode = values_.logoMode;
    PictureSlot slot = Slot(SlotKind::Logo);
    if (Send([mode, &slot] { return FrameOutcome::Built(TakeLogoFrame(mode, slot)); }).portSetUp) {
        Slot(SlotKind::Logo) = slot;
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnSetNoSignal() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int mode = values_.noSignalMode;
    PictureSlot slot = Slot(SlotKind::NoSignal);
    if (Send([mode, &slot] {
            return FrameOutcome::Built(TakeNoSignalFrame(mode, slot));
        }).portSetUp) {
        Slot(SlotKind::NoSignal) = slot;
    }
    ShowPicturePreviews();
}

// ---- message text files --------------------------------------------------------------

void CScreenSetupDlg::OnLoadMessageText() {
    if (sending_) {
        return;
    }
    const QString file = ChooseFile(FileChoice::OpenMessage);
    if (file.isEmpty()) {
        return;
    }
    const std::optional<std::u16string> text = LoadMessageText(ToPath(file));
    if (!text) {
        SetStatus(QStringLiteral("not loaded: %1 cannot be read or is empty").arg(FileName(file)));
        return;
    }
    // Only the message changes: the other controls keep what the operator set since the
    // last tick, rather than going back to the values that tick stored.
    UpdateData(true);
    values_.message = QString::fromStdU16String(*text);
    message_->SetMessageText(values_.message);
    SetStatus(QStringLiteral("loaded ") + FileName(file));
}

void CScreenSetupDlg::OnSaveMessageText() {
    if (sending_) {
        return;
    }
    const QString file = ChooseFile(FileChoice::SaveMessage);
    if (file.isEmpty()) {
        return;
    }
    // The text the edit shows, also when the clock has not copied it yet.
    UpdateData(true);
    if (!SaveMessageText(ToPath(file), values_.message.toStdU16String())) {
        SetStatus(QStringLiteral("not saved: %1 cannot be written").arg(FileName(file)));
        return;
    }
    QString status = QStringLiteral("saved ") + FileName(file);
    if (const std::optional<char16_t> cut = FirstUnsavable(values_.message)) {
        const QString code =
            QString::number(static_cast<unsigned>(*cut), 16).toUpper().rightJustified(4, u'0');
        status +=
            QStringLiteral(" up to U+%1 (a message file holds U+0000 to U+00FF only)").arg(code);
    }
    SetStatus(status);
}

QString CScreenSetupDlg::ChooseFile(FileChoice choice) {
    if (setup_.chooseFile) {
        return setup_.chooseFile(choice, this);
    }
    const UiTextTable texts = LoadUiTextTable(shownLanguage_);
    const auto caption = [&texts](int index) {
        const std::string_view text = texts[static_cast<std::size_t>(index)];
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    // Qt's dialogs leave the working directory alone; the chosen file comes back with
    // its full path.
    switch (choice) {
        case FileChoice::OpenPicture:
            return QFileDialog::getOpenFileName(this, caption(43), QString(), PictureFilter());
        case FileChoice::OpenMessage:
            return QFileDialog::getOpenFileName(this, caption(12), QString(),
                                                QStringLiteral("*.txt (*.txt);;* (*)"));
        case FileChoice::SavePicture: {
            QFileDialog dialog(this, caption(13), QString(), QStringLiteral("BMP (*.bmp)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("bmp"));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
                return QString();
            }
            return dialog.selectedFiles().constFirst();
        }
        case FileChoice::SaveMessage: {
            QFileDialog dialog(this, caption(13), QString(),
                               QStringLiteral("*.txt (*.txt);;* (*)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("txt"));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
                return QString();
            }
            return dialog.selectedFiles().constFirst();
        }
    }
    return QString();
}

// ---- the weight simulator ------------------------------------------------------------

void CScreenSetupDlg::OnStartSimulation() {
    // The port the selector shows now: the stored name may be a tick, or a whole pause of
    // the clock, behind what the operator typed.
    const std::string portName = port_->currentText().toStdString();
    if (simulator_->Start(portName, pcBaud_->SelectionIndex())) {
        simulatorPorts_.push_back(portName);
    }
}

void CScreenSetupDlg::OnStopSimulation() {
    simulator_->Stop();
}

void CScreenSetupDlg::SetRunning(bool running) {
    // Always queued, also from the UI thread, so the changes keep their order.
    QMetaObject::invokeMethod(
        this, [this, running] { ShowRunning(running); }, Qt::QueuedConnection);
}

void CScreenSetupDlg::SimulationEnded(const SimulationOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            std::string portName;
            if (!simulatorPorts_.empty()) {
                portName = std::move(simulatorPorts_.front());
                simulatorPorts_.pop_front();
            }
            SetStatus(FromUtf8(outcome.Describe(portName)));
        },
        Qt::QueuedConnection);
}

void CScreenSetupDlg::ShowRunning(bool running) {
    simulatorRunning_ = running;
    Button(1022)->setEnabled(!running);
    for (const int id : kButtonsIdleWhileStreaming) {
        Button(id)->setEnabled(!running);
    }
    Button(1024)->setEnabled(running);
}

// ---- closing, keys, menus ------------------------------------------------------------

void CScreenSetupDlg::done(int result) {
    if (sending_) {
        closePending_ = true;  // closes once the frame is out
        return;
    }
    // The worker must not outlive the panel it reads and switches.
    simulator_->Shutdown();
    clock_->stop();
    QDialog::done(result);
}

void CScreenSetupDlg::keyPressEvent(QKeyEvent* event) {
    // A button with the focus takes Enter as its click before it gets here; anywhere else
    // Enter ends the panel, as Escape does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CScreenSetupDlg::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // Showing a dialog makes its first button the default one, drawn as if Enter pressed
    // it; here Enter presses no button that lacks the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) {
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
    CreatePanelMenu()->exec(event->globalPos());
}

void CScreenSetupDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace screensetup
