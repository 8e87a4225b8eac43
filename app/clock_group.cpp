// The screen's clock group: the date and time the clock fills in at each tick, as the
// presenter's rule allows. The clock waits while the operator edits either field.
#include <QFocusEvent>
#include <QLineEdit>

#include "app/control_ids.h"
#include "app/panel_groups.h"

namespace screensetup {

ClockView::ClockView(PanelModel& model, PanelPresenter& presenter)
    : GroupView(model),
      time(NamedControl(new QLineEdit, IDC_TIME)),
      date(NamedControl(new QLineEdit, IDC_DATE)),
      presenter_(presenter) {
    Bind(time, model_.Values().clock.time);
    Bind(date, model_.Values().clock.date);
    time->installEventFilter(this);
    date->installEventFilter(this);
    Show();
}

bool ClockView::Holds(const QWidget* widget) const {
    return widget != nullptr && (widget == time || widget == date);
}

bool ClockView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == time || watched == date) {
        // While the operator edits the date or time, the clock leaves both alone.
        if (event->type() == QEvent::FocusIn) {
            presenter_.ClockEditing(true);
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu, another pop-up or another window takes the focus only for a
            // while: the edit keeps it within the panel, and the clock stays paused.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                presenter_.ClockEditing(false);
            }
        }
    }
    return GroupView::eventFilter(watched, event);
}

}  // namespace screensetup
