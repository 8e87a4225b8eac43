// The weight simulator group: the reading and protocol it streams, Start and Stop. The
// presenter runs the simulator and words how each run ended.
#include <QPushButton>

#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/selector.h"

namespace screensetup {

SimulatorView::SimulatorView(PanelModel& model, PanelPresenter& presenter)
    : GroupView(model),
      reading(NamedControl(new Selector, IDC_READING)),
      protocol(NamedControl(new Selector, IDC_PROTOCOL)),
      start(NamedControl(new QPushButton, IDC_START_SIMULATION)),
      stop(NamedControl(new QPushButton, IDC_STOP_SIMULATION)) {
    Bind(reading, SelectorId::Reading);
    Bind(protocol, SelectorId::Protocol);
    connect(start, &QPushButton::clicked, this, [&presenter] { presenter.StartSimulator(); });
    connect(stop, &QPushButton::clicked, this, [&presenter] { presenter.StopSimulator(); });
    Show();
}

}  // namespace screensetup
