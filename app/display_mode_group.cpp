// The display mode group: scroll speed, stable delay, unit, spacing, what the screen
// shows beside the weight, and the direction.
#include <QCheckBox>
#include <QLineEdit>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/selector.h"

namespace screensetup {
// Creates the group's controls and binds each to the panel model, selectors by their id, the edit
// and the check boxes by reference to the model's own fields. From then on the operator's changes
// go into the model, and Show() brings its values back.
DisplayModeView::DisplayModeView(PanelModel& model)
    : GroupView(model),
      scrollSpeed(NamedControl(new Selector, IDC_SCROLL_SPEED)),
      stableDelay(NamedControl(new Selector, IDC_STABLE_DELAY)),
      unit(NamedControl(new Selector, IDC_UNIT)),
      spacing(NumberEdit(IDC_SPACING)),
      direction(NamedControl(new Selector, IDC_DIRECTION)),
      showDate(NamedControl(new QCheckBox, IDC_SHOW_DATE)),
      showTime(NamedControl(new QCheckBox, IDC_SHOW_TIME)),
      showCalendar(NamedControl(new QCheckBox, IDC_SHOW_CALENDAR)) {
    // The bindings keep references into this struct, so it must outlive the view.
    DisplayModeGroup& values = model_.Values().displayMode;
    Bind(scrollSpeed, SelectorId::ScrollSpeed);
    Bind(stableDelay, SelectorId::StableDelay);
    Bind(unit, SelectorId::Unit);
    Bind(spacing, values.spacing);
    Bind(direction, SelectorId::Direction);
    Bind(showDate, values.showDate);
    Bind(showTime, values.showTime);
    Bind(showCalendar, values.showCalendar);
    // Comes last, as it shows only what is already bound.
    Show();
}

}  // namespace screensetup
