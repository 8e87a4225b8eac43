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
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <system_error>
#include <thread>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/file_dialog.h"
#include "app/message_edit.h"
#include "app/selector.h"
#include "app/ui_texts.h"
#include "link/clock_format.h"
#include "link/hex.h"
#include "link/number_text.h"
#include "link/settings_frames.h"
#include "port/named_serial_port.h"
#include "port/port_name.h"
#include "text/font_folder.h"
#include "text/message_file.h"
#include "text/text_frame.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

// The buttons a streaming simulator holds disabled: every Set button and the
// message-picture import.
constexpr int kButtonsIdleWhileStreaming[] = {
    IDC_SET_TEXT_MESSAGE, IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK,           IDC_SET_DISPLAY_MODE,
    IDC_SET_LOGO,         IDC_SET_NO_SIGNAL,     IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE};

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

// What of a message is drawn blank, a phrase for each kind: "2 characters in no font
// file", "1 character with an unusable glyph in TrueType01.txt". Empty when nothing is.
QStringList BlankGlyphPhrases(int language, const TextFrameOutcome& built) {
    const std::size_t missing = built.missingGlyphs;
    const std::size_t unusable = built.unusableGlyphs;
    const std::string_view name = built.firstUnusable.FileName();
    const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QStringList phrases;
    if (language == kLanguageChinese) {
        if (missing > 0) {
            phrases << QStringLiteral("%1 个字符不在任何字库文件中").arg(missing);
        }
        if (unusable > 0) {
            phrases << QStringLiteral("%1 个字符的字模在 %2 中无法使用").arg(unusable).arg(file);
        }
        return phrases;
    }
    const auto characters = [](std::size_t count) {
        return count == 1 ? QStringLiteral("character") : QStringLiteral("characters");
    };
    if (missing > 0) {
        phrases << QStringLiteral("%1 %2 in no font file").arg(missing).arg(characters(missing));
    }
    if (unusable > 0) {
        phrases << QStringLiteral("%1 %2 with an unusable glyph in %3")
                       .arg(unusable)
                       .arg(characters(unusable), file);
    }
    return phrases;
}

// "frame of 23 bytes, 3 characters in no font file".
QString TextFrameSummary(int language, std::size_t bytes, const TextFrameOutcome& built) {
    const bool chinese = language == kLanguageChinese;
    QStringList parts = {chinese ? QStringLiteral("帧长 %1 字节").arg(bytes)
                                 : QStringLiteral("frame of %1 bytes").arg(bytes)};
    parts += BlankGlyphPhrases(language, built);
    return parts.join(chinese ? QStringLiteral("，") : QStringLiteral(", "));
}

// What a sent message drew blank, after the status: " (2 characters in no font file,
// sent blank)". Empty when every character had its glyph.
QString SentBlankNote(int language, const TextFrameOutcome& built) {
    const QStringList phrases = BlankGlyphPhrases(language, built);
    if (phrases.isEmpty()) {
        return {};
    }
    return language == kLanguageChinese
               ? QStringLiteral("（%1，以空白发送）").arg(phrases.join(QStringLiteral("，")))
               : QStringLiteral(" (%1, sent blank)").arg(phrases.join(QStringLiteral(", ")));
}

QString TextRefusal(int language, const std::string& refusal) {
    return (language == kLanguageChinese ? QStringLiteral("无法发送：")
                                         : QStringLiteral("not sendable: ")) +
           QString::fromStdString(refusal);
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
    if (setup_.pause == nullptr) {
        ownPause_ = std::make_unique<SleepPause>();
        setup_.pause = ownPause_.get();
    }
    runner_ = new SessionRunner(*this, setup_.makePort, *setup_.pause);
    if (!setup_.ask) {
        setup_.ask = [this](Question question, QWidget* parent, const QString& text) {
            return AskWithMessageBox(question, parent, text, LoadUiTextTable(shownLanguage_));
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

void CScreenSetupDlg::UseDemoPort(const QString& device) {
    // The demo's virtual screen: every Set button reaches it from the start.
    port_->OfferPort({device, QStringLiteral("virtual screen (demo)")});
    port_->setCurrentIndex(port_->findText(device, Qt::MatchExactly));
    UpdateData(true);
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
    if (built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        textPreview_->ShowColumns(frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
        textPreviewInfo_->setText(TextFrameSummary(shownLanguage_, frame.size(), built));
    } else {
        textPreview_->ShowColumns(nullptr, 0);
        textPreviewInfo_->setText(TextRefusal(shownLanguage_, built.outcome.refusal));
    }
    // The tooltip also says what is wrong with the first unusable glyph record.
    textPreviewInfo_->setToolTip(built.unusableGlyphs == 0
                                     ? textPreviewInfo_->text()
                                     : textPreviewInfo_->text() + u'\n' +
                                           QString::fromStdString(built.firstUnusable.Describe()));
    // The strip sits in a scroll area, which leaves its size to it.
    textPreview_->resize(textPreview_->sizeHint());
}

// ---- the clock -----------------------------------------------------------------------

void CScreenSetupDlg::OnTimer() {
    if (sending_) {
        return;  // a focus change during a send restarted the timer; the send owns the panel
    }
    const QWidget* focus = QApplication::focusWidget();
    if (focus == time_ || focus == date_) {
        clock_->stop();  // the operator is typing a date or time: leave it be
        return;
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
            // A context menu, another pop-up or another window takes the focus only for a
            // while: the edit keeps it within the panel, and the clock stays paused.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                clock_->start(kClockPeriodMs);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- sessions ------------------------------------------------------------------------

SendResult CScreenSetupDlg::Send(int commandName, const FrameBuilder& build, bool modemLinesOff) {
    SessionRequest request;
    request.portName = values_.portName.toStdString();
    request.pcBaudIndex = pcBaud_->SelectionIndex();
    request.modemLinesOff = modemLinesOff;

    // The button pressed keeps the focus, so the next key does not land in an edit.
    QWidget* focus = QApplication::focusWidget();
    sending_ = true;
    // No tick may change the values while a command is on its way.
    clock_->stop();
    const SendResult result = runner_->Run(request, build, UiText(UI_TEXT_PROGRESS));
    sending_ = false;

    if (focus != nullptr && focus->isEnabled() && focus->window() == this) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (focus != time_ && focus != date_) {
        clock_->start(kClockPeriodMs);
    }
    SetStatus(DescribeOutcome(commandName, result, request.portName));
    if (closePending_) {
        closePending_ = false;
        // Asked already: the panel closes without a further question.
        QMetaObject::invokeMethod(
            this,
            [this] {
                simulator_->Shutdown();
                clock_->stop();
                QDialog::done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
    }
    return result;
}

QString CScreenSetupDlg::UiText(int index) const {
    const std::string_view text = LoadUiTextTable(shownLanguage_)[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CScreenSetupDlg::DescribeOutcome(int commandName, const SendResult& sent,
                                         const std::string& portName) const {
    const SessionOutcome& outcome = sent.outcome;
    const QString port = FromUtf8(portName);
    const auto count = [](std::size_t bytes) { return FromUtf8(FormatCount(bytes)); };
    if (sent.cancelled) {
        return UiText(UI_TEXT_CANCELLED_AFTER)
            .arg(count(outcome.bytesWritten), count(outcome.frameLength));
    }
    switch (outcome.stage) {
        case SessionOutcome::Stage::Sent:
            return UiText(UI_TEXT_COMMAND_SENT)
                .arg(UiText(commandName), count(outcome.bytesWritten), port);
        case SessionOutcome::Stage::Refused:
            return UiText(UI_TEXT_NOT_SENT).arg(FromUtf8(outcome.refusal));
        case SessionOutcome::Stage::WriteFailed:
            return UiText(UI_TEXT_FAILED_AFTER)
                .arg(count(outcome.bytesWritten), count(outcome.frameLength),
                     FromUtf8(outcome.error.message));
        case SessionOutcome::Stage::Cancelled:  // told above
        case SessionOutcome::Stage::NotOpened:
        case SessionOutcome::Stage::NotConfigured:
            break;
    }
    // A name that names no port is the operator's slip, said as it is.
    if (outcome.error.kind == PortErrorKind::BadName) {
        return FromUtf8(outcome.error.message);
    }
    return UiText(UI_TEXT_NOT_SENT).arg(PortFailure(outcome.error, port));
}

QString CScreenSetupDlg::PortFailure(const PortError& error, const QString& port) const {
    // The port layer words its errors in English; in Chinese the kind of error is told.
    if (shownLanguage_ != kLanguageChinese) {
        return FromUtf8(error.message);
    }
    QString failure =
        UiText(error.kind == PortErrorKind::Busy ? UI_TEXT_PORT_BUSY : UI_TEXT_PORT_NOT_OPENED)
            .arg(port);
    if (const std::string meant = MeantNetworkName(port.toStdString()); !meant.empty()) {
        const std::string_view hint = ExtraUiText(shownLanguage_, EXTRA_TEXT_NETWORK_PORT);
        failure += QStringLiteral("；") +
                   QString::fromUtf8(hint.data(), std::ssize(hint)).arg(FromUtf8(meant));
    }
    return failure;
}

QString CScreenSetupDlg::DescribeSimulation(const SimulationOutcome& outcome,
                                            const std::string& portName) const {
    if (shownLanguage_ != kLanguageChinese) {
        return FromUtf8(outcome.Describe(portName));
    }
    // As with the commands, the port layer's English reasons are kept where they explain
    // a refusal or a failed write.
    const QString port = FromUtf8(portName);
    const QString frames = FromUtf8(FormatCount(outcome.framesSent));
    switch (outcome.end) {
        case SimulationOutcome::End::Stopped:
            return QStringLiteral("已发送 %1 帧到 %2").arg(frames, port);
        case SimulationOutcome::End::WriteFailed:
            return QStringLiteral("发送 %1 帧后失败：%2")
                .arg(frames, FromUtf8(outcome.error.message));
        case SimulationOutcome::End::Refused:
            return QStringLiteral("未启动：%1").arg(FromUtf8(outcome.refusal));
        case SimulationOutcome::End::NotOpened:
        case SimulationOutcome::End::NotConfigured:
            break;
    }
    if (outcome.error.kind == PortErrorKind::BadName) {
        return FromUtf8(outcome.error.message);
    }
    return QStringLiteral("未启动：%1").arg(PortFailure(outcome.error, port));
}

void CScreenSetupDlg::OnLanguageChanged() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int chosen = language_->SelectionIndex();
    const SendResult sent = Send(UI_TEXT_NAME_LANGUAGE, [chosen] {
        return FrameOutcome::Built(BuildLanguageFrame(chosen));
    });
    if (!sent.portSetUp) {
        // The screen did not hear it: the panel stays in its language, and so does the
        // selector, which shows the language of the texts around it.
        language_->setCurrentIndex(shownLanguage_ == kLanguageChinese ? 0 : 1);
        return;
    }
    Relabel(language_->SelectionIndex());
    SetStatus(DescribeOutcome(UI_TEXT_NAME_LANGUAGE, sent, values_.portName.toStdString()));
}

void CScreenSetupDlg::OnSetLinkSettings() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const int screenBaud = screenBaud_->SelectionIndex();
    const int screenParity = screenParity_->SelectionIndex();
    const SendResult sent = Send(UI_TEXT_NAME_LINK_SETTINGS, [screenBaud, screenParity] {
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
    Send(UI_TEXT_NAME_CLOCK, [date, time] { return BuildSetClockFrame(date, time); });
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
    Send(UI_TEXT_NAME_DISPLAY_MODE, [mode] { return BuildDisplayModeFrame(mode); });
}

void CScreenSetupDlg::OnSendTextMessage() {
    if (sending_) {
        return;
    }
    UpdateData(true);
    const std::u16string text = values_.message.toStdU16String();
    const std::filesystem::path fonts = FontFolder();
    TextFrameOutcome built;
    const SendResult sent = Send(
        UI_TEXT_NAME_TEXT_MESSAGE,
        [&] {
            built = BuildTextMessageFrame(text, fonts);
            return std::move(built.outcome);
        },
        true);
    if (sent.outcome.sent()) {
        settledMessage_ = values_.message;
        SetStatus(StatusText() + SentBlankNote(shownLanguage_, built));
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
    Button(IDC_IMPORT_LOGO)->setEnabled(picture);
    if (!picture) {
        Slot(SlotKind::Logo).ready = false;
    }
    ShowPicturePreviews();
}

void CScreenSetupDlg::OnNoSignalModeChosen(int mode) {
    const bool picture = mode == NO_SIGNAL_PICTURE;
    Button(IDC_IMPORT_NO_SIGNAL)->setEnabled(picture);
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
    if (Send(UI_TEXT_NAME_PICTURE_MESSAGE, [&slot] {
            return FrameOutcome::Built(TakePictureMessageFrame(slot));
        }).portSetUp) {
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
    if (Send(UI_TEXT_NAME_LOGO, [mode, &slot] {
            return FrameOutcome::Built(TakeLogoFrame(mode, slot));
        }).portSetUp) {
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
    if (Send(UI_TEXT_NAME_NO_SIGNAL, [mode, &slot] {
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
        SetStatus(UiText(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)));
        return;
    }
    // Only the message changes: the other controls keep what the operator set since the
    // last tick, rather than going back to the values that tick stored.
    UpdateData(true);
    values_.message = QString::fromStdU16String(*text);
    message_->SetMessageText(values_.message);
    settledMessage_ = values_.message;
    SetStatus(UiText(UI_TEXT_LOADED).arg(FileName(file)));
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
    std::string why;
    if (!SaveMessageText(ToPath(file), values_.message.toStdU16String(), &why)) {
        // The reason (a read-only file, a planted link) comes from the file layer.
        SetStatus(UiText(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)) + QStringLiteral(": ") +
                  QString::fromStdString(why));
        return;
    }
    settledMessage_ = values_.message;
    SetStatus(UiText(UI_TEXT_SAVED).arg(FileName(file)));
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
                                   : MessageFileFilter(shownLanguage_);
        QFileDialog dialog(this,
                           UiText(choice == FileChoice::OpenPicture ? UI_TEXT_IMPORT_PICTURE
                                  : save                            ? UI_TEXT_SAVE
                                                                    : UI_TEXT_IMPORT),
                           folder, filter);
        SetUpFileDialog(dialog, save, shownLanguage_);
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
            SetStatus(DescribeSimulation(outcome, portName));
        },
        Qt::QueuedConnection);
}

void CScreenSetupDlg::ShowRunning(bool running) {
    simulatorRunning_ = running;
    QPushButton* start = Button(IDC_START_SIMULATION);
    QPushButton* stop = Button(IDC_STOP_SIMULATION);
    // The button about to be disabled hands the focus to its partner rather than to the
    // next edit, where the next keystroke would overwrite a value.
    QPushButton* leaving = running ? start : stop;
    QPushButton* taking = running ? stop : start;
    const bool handOver = leaving->hasFocus();
    taking->setEnabled(true);
    if (handOver) {
        taking->setFocus(Qt::OtherFocusReason);
    }
    leaving->setEnabled(false);
    for (const int id : kButtonsIdleWhileStreaming) {
        Button(id)->setEnabled(!running);
    }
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

bool CScreenSetupDlg::MessageChanged() const {
    return message_->MessageText() != settledMessage_;
}

bool CScreenSetupDlg::MayClose() {
    if (closePending_) {
        return false;  // already asked: the panel closes when the send ends
    }
    if (sending_) {
        if (setup_.ask(Question::CloseDuringSend, this, UiText(UI_TEXT_CLOSE_DURING_SEND))) {
            runner_->Cancel();
        }
        closePending_ = sending_;  // the send may have ended while the question was up
        return !sending_;
    }
    return !MessageChanged() ||
           setup_.ask(Question::CloseUnsavedMessage, this, UiText(UI_TEXT_CLOSE_UNSAVED));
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
    CreatePanelMenu()->exec(event->globalPos());
}

void CScreenSetupDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace screensetup
