#include "app/screen_setup_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/file_dialog.h"
#include "app/qt_text.h"
#include "app/selector.h"
#include "link/clock_format.h"
#include "panel/ui_texts.h"
#include "port/named_serial_port.h"
#include "text/font_folder.h"

namespace screensetup {
namespace {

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
    listener.sendAllEnded = [this](const ScreenReport&) { OnSendAllEnded(); };
    listener.closeNow = [this] { CloseAfterSend(); };
    listener.simulatorRunning = [this](bool running) { ShowSimulatorRunning(running); };
    listener.simulatorEnded = [this] { SetStatus(FromUtf8(model_->Status())); };
    model_->SetListener(std::move(listener));
    if (!setup_.ask) {
        setup_.ask = [this](Question question, QWidget* parent, const QString& text) {
            return AskWithMessageBox(question, parent, text, LoadUiTextTable(ShownLanguage()));
        };
    }

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CreateControls();
    // Its own buttons only: a dialog the panel opens goes away while the focus moves.
    buttons_ = findChildren<QPushButton*>();
    OnInitDialog();
    // Only a choice from the list changes the language; typing a language's name does not.
    connect(language_->language, &QComboBox::activated, this, &CScreenSetupDlg::OnLanguageChanged);
    // Called after the buttons have seen the focus go, which is when they set a default.
    connect(qApp, &QApplication::focusChanged, this, &CScreenSetupDlg::ClearDefaultButton);
}

CScreenSetupDlg::~CScreenSetupDlg() {
    // The widgets that go after this point move the focus; the panel no longer answers.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    model_->ShutdownSimulator();
}

void CScreenSetupDlg::OnInitDialog() {
    setWindowIcon(AppIcon());
    // The groups show the model's start-up values; the panel starts in English.
    ApplyUiTexts();
    if (!setup_.demoPort.isEmpty()) {
        UseDemoPort(setup_.demoPort);
    }
    model_->Tick(FormatClockTextsNow());
    clock_->Show();
    clock_->Resume();
}

void CScreenSetupDlg::UseDemoPort(const QString& device) {
    link_->UseDemoPort(device);
}

bool CScreenSetupDlg::ClockRunning() const {
    return clock_->Running();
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
    for (const auto& picture : pictures_) {
        picture->ShowPreview();
    }
}

std::filesystem::path CScreenSetupDlg::FontFolder() const {
    std::error_code error;
    std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    const std::filesystem::path programDir = ToPath(QCoreApplication::applicationDirPath());
    return ChooseFontFolder(setup_.fontFolder, workingDirectory, InstalledFontFolders(programDir));
}

QString CScreenSetupDlg::ChooseFile(FileChoice choice) {
    // Each kind of file has its own folder, the one last used for it in this run.
    const bool picture = choice == FileChoice::OpenPicture || choice == FileChoice::SavePicture;
    const bool profile = choice == FileChoice::OpenProfile || choice == FileChoice::SaveProfile;
    QString& folder = picture ? pictureFolder_ : profile ? profileFolder_ : messageFolder_;
    QString file;
    if (setup_.chooseFile) {
        file = setup_.chooseFile(choice, this, folder);
    } else {
        const bool save = choice == FileChoice::SaveMessage || choice == FileChoice::SavePicture ||
                          choice == FileChoice::SaveProfile;
        const QString filter = choice == FileChoice::OpenPicture   ? PictureFilter(ShownLanguage())
                               : choice == FileChoice::SavePicture ? QStringLiteral("BMP (*.bmp)")
                               : profile
                                   ? UiText(PanelText::ProfileFiles) + QStringLiteral(" (*.toml)")
                                   : MessageFileFilter(ShownLanguage());
        const QString title =
            profile ? UiText(save ? PanelText::SaveProfile : PanelText::OpenProfile)
                    : UiText(choice == FileChoice::OpenPicture ? UI_TEXT_IMPORT_PICTURE
                             : save                            ? UI_TEXT_SAVE
                                                               : UI_TEXT_IMPORT);
        QFileDialog dialog(this, title, folder, filter);
        SetUpFileDialog(dialog, save, ShownLanguage());
        if (choice == FileChoice::SavePicture) {
            dialog.setDefaultSuffix(QStringLiteral("bmp"));
        } else if (choice == FileChoice::SaveProfile) {
            dialog.setDefaultSuffix(QStringLiteral("toml"));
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

// ---- the groups' buttons ---------------------------------------------------------------

namespace {

// The buttons a streaming simulator holds disabled: every Set button and the
// message-picture import.
constexpr int kButtonsIdleWhileStreaming[] = {
    IDC_SET_TEXT_MESSAGE, IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK,           IDC_SET_DISPLAY_MODE,
    IDC_SET_LOGO,         IDC_SET_NO_SIGNAL,     IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE};

}  // namespace

void CScreenSetupDlg::OnTimer() {
    clock_->Tick();
}

bool CScreenSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (Sending() && DropsDuringSend(watched, event)) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CScreenSetupDlg::OnLanguageChanged() {
    if (Sending()) {
        return;
    }
    StartSend(PanelCommand::Language, language_->language->SelectionIndex());
}

void CScreenSetupDlg::OnSetLinkSettings() {
    StartSend(PanelCommand::LinkSettings);
}

void CScreenSetupDlg::OnSetClock() {
    StartSend(PanelCommand::Clock);
}

void CScreenSetupDlg::OnSetDisplayMode() {
    StartSend(PanelCommand::DisplayMode);
}

void CScreenSetupDlg::OnSendTextMessage() {
    StartSend(PanelCommand::TextMessage);
}

void CScreenSetupDlg::OnLoadMessageText() {
    message_->Load();
}

void CScreenSetupDlg::OnSaveMessageText() {
    message_->Save();
}

void CScreenSetupDlg::OnSetPictureMessage() {
    StartSend(PanelCommand::PictureMessage);
}

void CScreenSetupDlg::OnSetLogo() {
    StartSend(PanelCommand::Logo);
}

void CScreenSetupDlg::OnSetNoSignal() {
    StartSend(PanelCommand::NoSignal);
}

std::unique_ptr<QMenu> CScreenSetupDlg::CreatePictureMenu(SlotKind slot) {
    return Picture(slot).CreateMenu(this);
}

void CScreenSetupDlg::ShowSimulatorRunning(bool running) {
    if (running) {
        SetStatus(FromUtf8(model_->Status()));  // streaming, and to which port
    }
    if (Sending()) {
        return;  // every button waits for the send's end, which sets them by these rules
    }
    simulator_->ShowRunning(running);
    for (const int id : kButtonsIdleWhileStreaming) {
        Button(id)->setEnabled(!running);
    }
}

// ---- closing, keys, menus ------------------------------------------------------------

void CScreenSetupDlg::done(int result) {
    if (!MayClose()) {
        return;
    }
    // The simulator's worker must not outlive the panel it reports to.
    model_->ShutdownSimulator();
    clock_->Pause();
    QDialog::done(result);
}

bool CScreenSetupDlg::MayClose() {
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
