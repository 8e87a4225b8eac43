// The screen's clock group: the date and time the clock fills in at each tick, as the
// model's rule allows. The clock pauses while the operator edits either field.
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "link/clock_format.h"

namespace screensetup {

ClockView::ClockView(PanelModel& model)
    : GroupView(model),
      time(NamedControl(new QLineEdit, IDC_TIME)),
      date(NamedControl(new QLineEdit, IDC_DATE)),
      timer_(new QTimer(this)) {
    Bind(time, model_.Values().clock.time);
    Bind(date, model_.Values().clock.date);
    time->installEventFilter(this);
    date->installEventFilter(this);
    timer_->setInterval(kClockPeriodMs);
    connect(timer_, &QTimer::timeout, this, &ClockView::Tick);
    Show();
}

void ClockView::Tick() {
    if (!model_.ClockMayTick()) {
        if (!model_.Sending()) {
            timer_->stop();  // the operator is typing a date or time: leave it be
        }
        return;  // during a send the send owns the panel; the clock starts again after it
    }
    // A clock that cannot be read leaves the texts as they are; a field the operator
    // edited keeps its text, and its cursor.
    if (model_.Tick(FormatClockTextsNow())) {
        Show();
    }
}

bool ClockView::Running() const {
    return timer_->isActive();
}

void ClockView::Resume() {
    timer_->start(kClockPeriodMs);
}

void ClockView::Pause() {
    timer_->stop();
}

bool ClockView::Holds(const QWidget* widget) const {
    return widget != nullptr && (widget == time || widget == date);
}

bool ClockView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == time || watched == date) {
        // While the operator edits the date or time, the clock leaves both alone.
        if (event->type() == QEvent::FocusIn) {
            model_.SetClockEditing(true);
            Pause();
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu, another pop-up or another window takes the focus only for a
            // while: the edit keeps it within the panel, and the clock stays paused.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                model_.SetClockEditing(false);
                Resume();
            }
        }
    }
    return GroupView::eventFilter(watched, event);
}

}  // namespace screensetup
