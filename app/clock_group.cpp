// The screen's clock group: the date and time the clock fills in at each tick, as the
// model's rule allows, and its Set button.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"

namespace screensetup {

void CScreenSetupDlg::OnTimer() {
    if (!model_->ClockMayTick()) {
        if (!Sending()) {
            clock_->stop();  // the operator is typing a date or time: leave it be
        }
        return;  // during a send the send owns the panel; the clock starts again after it
    }
    UpdateData(true);
    if (!model_->Tick(FormatClockTextsNow())) {
        return;  // a clock that cannot be read leaves the texts as they are
    }
    // A field the operator edited keeps its text, and its cursor.
    const ClockGroup& clock = model_->Values().clock;
    for (const auto& [edit, text] :
         {std::pair{time_, &clock.time}, std::pair{date_, &clock.date}}) {
        if (edit->text() != FromUtf8(*text)) {
            edit->setText(FromUtf8(*text));
        }
    }
}

bool CScreenSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (Sending() && DropsDuringSend(watched, event)) {
        return true;
    }
    if (watched == time_ || watched == date_) {
        // While the operator edits the date or time, the clock leaves both alone.
        if (event->type() == QEvent::FocusIn) {
            model_->SetClockEditing(true);
            clock_->stop();
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu, another pop-up or another window takes the focus only for a
            // while: the edit keeps it within the panel, and the clock stays paused.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                model_->SetClockEditing(false);
                clock_->start(kClockPeriodMs);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CScreenSetupDlg::OnSetClock() {
    StartSend(PanelCommand::Clock);
}

}  // namespace screensetup
