// The send under way, as the panel shows it: the model runs the session on its worker
// and reports its start, progress and end here. From its first moment the status says
// what is being sent and the buttons are drawn disabled; input to the panel is dropped,
// not replayed after the send. A send still on its way after a second shows a progress
// window whose Cancel stops it after the piece on the line; the window stays, saying so,
// until the port is closed.
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"

namespace screensetup {
namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// A progress window that Cancel, Escape and its close button do not hide: each asks for
// the send to stop, and the panel removes the window once the send has ended.
class SendProgress : public QProgressDialog {
  public:
    explicit SendProgress(QWidget* parent) : QProgressDialog(parent) {
        // QProgressDialog hides itself on Cancel, while the piece on the line still goes.
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }
    void reject() override { emit canceled(); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit canceled();
    }
};

}  // namespace

void CScreenSetupDlg::StartSend(PanelCommand command, int languageChoice) {
    if (Sending()) {
        return;
    }
    model_->SetFontFolder(FontFolder());
    // The button pressed keeps the focus, so the next key does not land in an edit.
    sendFocus_ = QApplication::focusWidget();
    // No tick may change the values while a command is on its way.
    clock_->Pause();
    model_->Press(command, languageChoice);
}

bool CScreenSetupDlg::DropsDuringSend(QObject* watched, QEvent* event) const {
    // Clicks and keys meant for the panel during a send are dropped, so none of them runs
    // a command later with values that have gone stale meanwhile.
    if (!IsInput(event->type()) || !watched->isWidgetType()) {
        return false;
    }
    if (static_cast<QWidget*>(watched)->window() != this) {
        return false;
    }
    event->accept();
    return true;
}

void CScreenSetupDlg::HoldButtons(bool hold) {
    if (hold) {
        // The button pressed keeps the focus (sendFocus_) without being disabled under it,
        // which would hand the focus on to the next field.
        const auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focused != nullptr && buttons_.contains(focused)) {
            setFocus(Qt::OtherFocusReason);
        }
        for (QPushButton* button : buttons_) {
            button->setEnabled(false);
        }
        return;
    }
    for (QPushButton* button : buttons_) {
        button->setEnabled(true);
    }
    // Then the buttons that the group's mode or the running simulator keep disabled.
    Button(IDC_IMPORT_LOGO)->setEnabled(model_->ImportAllowed(SlotKind::Logo));
    Button(IDC_IMPORT_NO_SIGNAL)->setEnabled(model_->ImportAllowed(SlotKind::NoSignal));
    ShowSimulatorRunning(model_->SimulatorRunning());
}

void CScreenSetupDlg::ShowSendUnderWay() {
    SetStatus(FromUtf8(model_->Status()));
    if (progress_ == nullptr) {
        return;
    }
    progress_->setLabelText(FromUtf8(model_->ProgressText()));
    if (model_->Cancelling()) {
        if (auto* cancel = progress_->findChild<QPushButton*>()) {
            cancel->setEnabled(false);
        }
    }
}

void CScreenSetupDlg::OnSendStarted() {
    qApp->installEventFilter(this);
    HoldButtons(true);
    progress_ = new SendProgress(this);
    progress_->setObjectName(QStringLiteral("sendProgress"));
    progress_->setWindowTitle(windowTitle());
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setRange(0, 0);  // busy until the frame's length is known
    progress_->setMinimumWidth(320);
    // Shown by the timer below only; the dialog's own guess would come later.
    progress_->setMinimumDuration(24 * 60 * 60 * 1000);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        model_->Cancel();
        ShowSendUnderWay();
    });
    ShowSendUnderWay();
    showProgress_ = new QTimer(this);
    showProgress_->setSingleShot(true);
    connect(showProgress_, &QTimer::timeout, progress_, [this] {
        progress_->show();
        progress_->raise();
    });
    showProgress_->start(kProgressDelayMs);
}

void CScreenSetupDlg::OnSendProgress(std::size_t written, std::size_t total) {
    if (progress_ == nullptr) {
        return;
    }
    // A frame holds at most 65,535 bytes, well inside int.
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(static_cast<int>(written));
    progress_->setLabelText(FromUtf8(model_->ProgressText()));
}

void CScreenSetupDlg::EndSendView() {
    qApp->removeEventFilter(this);
    delete showProgress_;
    showProgress_ = nullptr;
    delete progress_;
    progress_ = nullptr;
    HoldButtons(false);

    QWidget* focus = sendFocus_;
    sendFocus_ = nullptr;
    if (focus != nullptr && focus->isEnabled() && focus->window() == this) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!clock_->Holds(focus)) {
        clock_->Resume();
    }
}

void CScreenSetupDlg::OnSendEnded(PanelCommand command, const SendResult& result) {
    EndSendView();

    switch (command) {
        case PanelCommand::LinkSettings:
            // The next session talks at the rate the screen now listens at; a refused
            // frame changed nothing on the screen.
            // frame changed nothing on the screen (the model has taken care of both).
            link_->Show();
            break;
        case PanelCommand::Language:
            if (result.portSetUp) {
                ApplyUiTexts();
            } else {
                // The screen did not hear it: the panel stays in its language, and so does
                // the selector, which shows the language of the texts around it.
                language_->Show();
            }
            break;
        case PanelCommand::PictureMessage:
        case PanelCommand::Logo:
        case PanelCommand::NoSignal:
            ShowPicturePreviews();
            break;
        default:
            break;
    }
    SetStatus(FromUtf8(model_->Status()));
}

void CScreenSetupDlg::CloseAfterSend() {
    // Asked already: the panel closes without a further question.
    QMetaObject::invokeMethod(
        this,
        [this] {
            model_->ShutdownSimulator();
            clock_->Pause();
            QDialog::done(QDialog::Rejected);
        },
        Qt::QueuedConnection);
}

}  // namespace screensetup
