// The send under way, as the panel draws it for the presenter: input to the panel is
// dropped, not replayed after the send; the buttons are enabled as the presenter says;
// the progress window's Cancel stops the send after the piece on the line, and the window
// stays, saying so, until the port is closed.
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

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
    presenter_->Press(command, languageChoice);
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

void CScreenSetupDlg::HoldInput(bool hold) {
    if (hold == holding_) {
        return;
    }
    holding_ = hold;
    if (hold) {
        // The button pressed keeps the focus, so the next key does not land in an edit.
        sendFocus_ = QApplication::focusWidget();
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    QWidget* focus = sendFocus_;
    sendFocus_ = nullptr;
    if (focus != nullptr && focus->isEnabled() && focus->window() == this) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void CScreenSetupDlg::EnableButtons(const ButtonStates& states) {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused != nullptr && !buttons_.contains(focused)) {
        focused = nullptr;
    }
    for (QPushButton* button : buttons_) {
        const int id = button->objectName().toInt();
        if (id != 0 && states.Enabled(id)) {
            button->setEnabled(true);
        }
    }
    if (focused != nullptr && !states.Enabled(focused->objectName().toInt())) {
        // A button about to be disabled hands the focus on: Start and Stop to each other,
        // any other to the panel while a send holds it (the button gets it back after),
        // rather than to the next edit, where the next keystroke would overwrite a value.
        QPushButton* partner = focused == simulator_->start  ? simulator_->stop
                               : focused == simulator_->stop ? simulator_->start
                                                             : nullptr;
        if (!holding_ && partner != nullptr && partner->isEnabled()) {
            partner->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
    for (QPushButton* button : buttons_) {
        const int id = button->objectName().toInt();
        if (id != 0 && !states.Enabled(id)) {
            button->setEnabled(false);
        }
    }
}

void CScreenSetupDlg::ShowProgress(const ProgressShown& shown) {
    if (progress_ == nullptr) {
        progress_ = new SendProgress(this);
        progress_->setObjectName(QStringLiteral("sendProgress"));
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumWidth(320);
        // Shown by the presenter's timer only; the dialog's own guess would come later.
        progress_->setMinimumDuration(24 * 60 * 60 * 1000);
        // The line says how far the send is; the bar shows it without a figure of its own.
        auto* bar = new QProgressBar(progress_);
        bar->setTextVisible(false);
        progress_->setBar(bar);
        connect(progress_, &QProgressDialog::canceled, this, [this] { presenter_->Cancel(); });
    }
    progress_->setWindowTitle(FromUtf8(shown.title));
    progress_->setCancelButtonText(FromUtf8(shown.cancel));
    // A frame holds at most 65,535 bytes, well inside int; busy until its length is known.
    progress_->setRange(0, static_cast<int>(shown.total));
    progress_->setValue(static_cast<int>(shown.written));
    progress_->setLabelText(FromUtf8(shown.line));
    if (auto* cancel = progress_->findChild<QPushButton*>()) {
        cancel->setEnabled(!shown.cancelling);
    }
    if (shown.visible && !progress_->isVisible()) {
        progress_->show();
        progress_->raise();
    }
}

void CScreenSetupDlg::HideProgress() {
    delete progress_;
    progress_ = nullptr;
}

}  // namespace screensetup
