// The weight simulator group: the reading and protocol it streams, Start and Stop. The
// panel model runs the simulator and words how each run ended.
#include <QPushButton>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/selector.h"

namespace screensetup {

SimulatorView::SimulatorView(PanelModel& model)
    : GroupView(model),
      reading(NamedControl(new Selector, IDC_READING)),
      protocol(NamedControl(new Selector, IDC_PROTOCOL)),
      start(NamedControl(new QPushButton, IDC_START_SIMULATION)),
      stop(NamedControl(new QPushButton, IDC_STOP_SIMULATION)) {
    Bind(reading, SelectorId::Reading);
    Bind(protocol, SelectorId::Protocol);
    // The simulator streams on the port and PC baud rate the link group shows now.
    connect(start, &QPushButton::clicked, this, [this] { model_.StartSimulator(); });
    connect(stop, &QPushButton::clicked, this, [this] { model_.StopSimulator(); });
    AddShow([this] { ShowRunning(model_.SimulatorRunning()); });
    Show();
}

void SimulatorView::ShowRunning(bool running) {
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
}

}  // namespace screensetup
