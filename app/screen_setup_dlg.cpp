#include "app/screen_setup_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/file_dialog.h"
#include "app/picture_import_dlg.h"
#include "app/qt_text.h"
#include "app/selector.h"
#include "panel/ui_texts.h"
#include "picture/qt/picture_file.h"
#include "port/named_serial_port.h"

namespace screensetup {
namespace {

QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// A question with the presenter's words: Escape and the close button give the second,
// safe answer, as does Enter, which presses the default.
bool AskWithMessageBox(const QuestionShown& question, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, FromUtf8(question.title), FromUtf8(question.text),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("question"));
    QAbstractButton* yes = box.addButton(FromUtf8(question.yes), QMessageBox::DestructiveRole);
    QPushButton* no = box.addButton(FromUtf8(question.no), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

// A picture file read by Qt's decoders, for the presenter.
class QtOpenedPicture final : public OpenedPicture {
  public:
    explicit QtOpenedPicture(PictureSource source) : source_(std::move(source)) {}
    const PictureSource& Source() const { return source_; }

    const PictureFault& Fault() const override { return source_.Fault(); }
    int Width() const override { return source_.Size().width(); }
    int Height() const override { return source_.Size().height(); }
    bool FitsAsItIs() const override { return source_.FitsAsItIs(); }
    PictureImport Import(const PictureOptions& options) const override {
        return source_.Import(options);
    }

  private:
    PictureSource source_;
};

}  // namespace

CScreenSetupDlg::CScreenSetupDlg(PanelSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    if (!setup_.makePort) {
        setup_.makePort = [] { return std::make_unique<NamedSerialPort>(); };
    }
    PanelPresenter::Setup presenter;
    presenter.model.makePort = setup_.makePort;
    presenter.model.pause = setup_.pause;  // the model sleeps when none is given
    // The model's results come back on its worker; each is queued onto this thread and
    // dropped once the panel has gone.
    presenter.model.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    presenter.fonts = setup_.fontFolder;
    std::error_code error;
    presenter.workingFolder = std::filesystem::current_path(error);
    presenter.programFolder = ToPath(QCoreApplication::applicationDirPath());
    presenter_ = std::make_unique<PanelPresenter>(std::move(presenter), *this);
    model_ = &presenter_->Model();
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        const auto timer = static_cast<PanelTimer>(i);
        timers_[i] = new QTimer(this);
        timers_[i]->setSingleShot(timer != PanelTimer::Clock);
        connect(timers_[i], &QTimer::timeout, this, [this, timer] { presenter_->OnTimer(timer); });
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
    presenter_->Closing();
}

void CScreenSetupDlg::OnInitDialog() {
    setWindowIcon(AppIcon());
    if (!setup_.demoPort.isEmpty()) {
        UseDemoPort(setup_.demoPort);
    }
    // The groups show the model's start-up values; the panel starts in English.
    presenter_->Start();
}

void CScreenSetupDlg::UseDemoPort(const QString& device) {
    link_->UseDemoPort(device);
}

bool CScreenSetupDlg::ClockRunning() const {
    return timers_[static_cast<std::size_t>(PanelTimer::Clock)]->isActive();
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

void CScreenSetupDlg::ShowStatus(const std::string& status) {
    SetStatus(FromUtf8(status));
}

std::filesystem::path CScreenSetupDlg::ChooseFile(FileChoice choice) {
    const QString file = ChooseFileName(choice);
    return file.isEmpty() ? std::filesystem::path() : ToPath(file);
}

QString CScreenSetupDlg::ChooseFileName(FileChoice choice) {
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

void CScreenSetupDlg::OnTimer() {
    presenter_->OnTimer(PanelTimer::Clock);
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
    presenter_->LoadMessage();
}

void CScreenSetupDlg::OnSaveMessageText() {
    presenter_->SaveMessage();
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

// ---- closing, keys, menus ------------------------------------------------------------

void CScreenSetupDlg::done(int result) {
    if (!presenter_->MayClose()) {
        return;
    }
    presenter_->Closing();
    QDialog::done(result);
}

void CScreenSetupDlg::Close() {
    // Asked already: the panel closes without a further question.
    QMetaObject::invokeMethod(
        this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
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
    // The window manager places the window, its frame whole on the screen. (A dialog
    // centres itself on a guess of the frame, which at a larger scale puts the title bar
    // above the screen.)
    QWidget::showEvent(event);
}

QSize CScreenSetupDlg::FrameRoom() const {
    const QSize measured = frameGeometry().size() - size();
    if (isVisible() && !measured.isEmpty()) {
        return measured;
    }
    // Borders and a title bar as a window manager draws them, a little generously.
    return {16, 40};
}

QSize CScreenSetupDlg::NaturalSize() {
    ensurePolished();  // the sizes of the style the panel is shown in
    // A layout learns of its widgets' new needs through posted events, one level of
    // groups at a time, and keeps what it measured until then: every layout is measured
    // afresh here, the innermost first, so the size is that of the texts shown now.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (auto widget = widgets.crbegin(); widget != widgets.crend(); ++widget) {
        if ((*widget)->window() != this) {
            continue;  // a window of its own (a menu, the progress window)
        }
        if (QLayout* own = (*widget)->layout()) {
            own->invalidate();
            own->activate();
        }
        (*widget)->updateGeometry();
    }
    layout()->invalidate();
    layout()->activate();
    return sizeHint();
}

QSize CScreenSetupDlg::NaturalSizeInEitherLanguage() {
    const int shown = ShownLanguage();
    QSize natural = NaturalSize();
    model_->ShowLanguage(shown == kLanguageChinese ? kLanguageEnglish : kLanguageChinese);
    LabelControls();
    natural = natural.expandedTo(NaturalSize());
    model_->ShowLanguage(shown);
    LabelControls();
    return natural;
}

QSize CScreenSetupDlg::FitWithin(const QSize& room) {
    room_ = room;
    const QSize most = room - FrameRoom();
    // A scroll bar in one direction takes its width from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // As many columns as fit the room's width in both languages, so that a language change
    // keeps the arrangement; two, scrolling both ways, where none fits.
    int columns = 4;
    for (; columns > 2; --columns) {
        ArrangeGroups(columns);
        const QSize needed = NaturalSizeInEitherLanguage();
        if (needed.width() + (needed.height() > most.height() ? bar : 0) <= most.width()) {
            break;
        }
    }
    ArrangeGroups(columns);
    const QSize whole = NaturalSize();
    natural_ = whole;
    QSize size = whole.boundedTo(most);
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
    presenter_->PopUp(true);
    CreatePanelMenu()->exec(event->globalPos());
    presenter_->PopUp(false);
}

void CScreenSetupDlg::OnAbout() {
    presenter_->About();
}

void CScreenSetupDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

bool CScreenSetupDlg::Ask(const QuestionShown& question) {
    if (setup_.ask) {
        return setup_.ask(question.question, this, FromUtf8(question.text));
    }
    return AskWithMessageBox(question, this);
}

std::unique_ptr<OpenedPicture> CScreenSetupDlg::ReadPicture(const std::filesystem::path& file) {
    return std::make_unique<QtOpenedPicture>(
        PictureSource::Load(QFile::decodeName(file.string().c_str())));
}

std::optional<FittingChosen> CScreenSetupDlg::OfferFitting(const OpenedPicture& picture,
                                                           const PictureOptions& options) {
    // The presenter hands back only pictures this view read.
    const PictureSource& source = static_cast<const QtOpenedPicture&>(picture).Source();
    CPictureImportDlg window(source, options, LoadUiTextTable(ShownLanguage()), this);
    if (window.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return FittingChosen{window.Options(), window.Import()};
}

void CScreenSetupDlg::StartTimer(PanelTimer timer, int milliseconds) {
    timers_[static_cast<std::size_t>(timer)]->start(milliseconds);
}

void CScreenSetupDlg::StopTimer(PanelTimer timer) {
    timers_[static_cast<std::size_t>(timer)]->stop();
}

void CScreenSetupDlg::Show(unsigned parts) {
    if ((parts & kShowTexts) != 0) {
        ApplyUiTexts();  // every label, then every value
    } else if ((parts & kShowValues) != 0) {
        for (GroupView* group :
             std::initializer_list<GroupView*>{language_.get(), link_.get(), clock_.get(),
                                               displayMode_.get(), simulator_.get()}) {
            group->Show();
        }
        for (const auto& picture : pictures_) {
            picture->Show();
        }
    }
    if ((parts & kShowClock) != 0) {
        clock_->Show();
    }
    if ((parts & kShowMessage) != 0) {
        message_->Show();
    }
    if ((parts & kShowTextPreview) != 0) {
        message_->ShowPreview();
    }
    if ((parts & kShowPictures) != 0) {
        for (const auto& picture : pictures_) {
            picture->ShowPreview();
        }
    }
}

}  // namespace screensetup
