// The send under way, as the panel shows it: the model runs the session on its worker
// and reports its start, progress and end here. Meanwhile input to the panel is dropped,
// not replayed after the send, and a send still on its way after a second shows a
// progress window whose Cancel stops it after the piece on the line.
#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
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

void CScreenSetupDlg::OnSendStarted() {
    qApp->installEventFilter(this);
    progress_ = new QProgressDialog(this);
    progress_->setObjectName(QStringLiteral("sendProgress"));
    progress_->setWindowTitle(windowTitle());
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setRange(0, 0);  // busy until the first piece has gone
    progress_->setMinimumWidth(320);
    // Shown by the timer below only; the dialog's own guess would come later.
    progress_->setMinimumDuration(24 * 60 * 60 * 1000);
    connect(progress_, &QProgressDialog::canceled, this, [this] { model_->Cancel(); });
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
    progress_->setLabelText(FromUtf8(model_->ProgressText(written, total)));
}

void CScreenSetupDlg::OnSendEnded(PanelCommand command, const SendResult& result) {
    qApp->removeEventFilter(this);
    delete showProgress_;
    showProgress_ = nullptr;
    delete progress_;
    progress_ = nullptr;

    QWidget* focus = sendFocus_;
    sendFocus_ = nullptr;
    if (focus != nullptr && focus->isEnabled() && focus->window() == this) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!clock_->Holds(focus)) {
        clock_->Resume();
    }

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
