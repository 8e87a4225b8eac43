// The weight simulator group: Start and Stop, the buttons a streaming run holds, and how
// a run ended, worded by the panel model.
#include <QPushButton>

#include <utility>

#include "app/port_choices.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"

namespace screensetup {
namespace {

// The buttons a streaming simulator holds disabled: every Set button and the
// message-picture import.
constexpr int kButtonsIdleWhileStreaming[] = {
    IDC_SET_TEXT_MESSAGE, IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK,           IDC_SET_DISPLAY_MODE,
    IDC_SET_LOGO,         IDC_SET_NO_SIGNAL,     IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE};

}  // namespace

void CScreenSetupDlg::OnStartSimulation() {
    // The port the selector shows now: the stored name may be a tick, or a whole pause of
    // the clock, behind what the operator typed.
    const std::string portName = port_->currentText().toStdString();
    if (simulator_->Start(portName, pcBaud_->SelectionIndex())) {
        simulatorPorts_.push_back(portName);
    }
}

void CScreenSetupDlg::OnStopSimulation() {
    simulator_->Stop();
}

void CScreenSetupDlg::SetRunning(bool running) {
    // Always queued, also from the UI thread, so the changes keep their order.
    QMetaObject::invokeMethod(
        this, [this, running] { ShowRunning(running); }, Qt::QueuedConnection);
}

void CScreenSetupDlg::SimulationEnded(const SimulationOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            std::string portName;
            if (!simulatorPorts_.empty()) {
                portName = std::move(simulatorPorts_.front());
                simulatorPorts_.pop_front();
            }
            SetStatus(FromUtf8(DescribeSimulation(ShownLanguage(), outcome, portName)));
        },
        Qt::QueuedConnection);
}

void CScreenSetupDlg::ShowRunning(bool running) {
    simulatorRunning_ = running;
    model_->SimulatorStreaming(running && !simulatorPorts_.empty() ? simulatorPorts_.back()
                                                                   : std::string());
    if (running) {
        SetStatus(FromUtf8(model_->Status()));
    }
    QPushButton* start = Button(IDC_START_SIMULATION);
    QPushButton* stop = Button(IDC_STOP_SIMULATION);
    // The button about to be disabled hands the focus to its partner rather than to the
    // next edit, where the next keystroke would overwrite a value.
    QPushButton* leaving = running ? start : stop;
    QPushButton* taking = running ? stop : start;
    const bool handOver = leaving->hasFocus();
    if (!Sending()) {
        taking->setEnabled(true);
        if (handOver) {
            taking->setFocus(Qt::OtherFocusReason);
        }
    }
    ShowSimulatorButtons();
}

void CScreenSetupDlg::ShowSimulatorButtons() {
    if (Sending()) {
        return;  // every button waits for the send's end, which sets them by these rules
    }
    Button(IDC_START_SIMULATION)->setEnabled(!simulatorRunning_);
    Button(IDC_STOP_SIMULATION)->setEnabled(simulatorRunning_);
    for (const int id : kButtonsIdleWhileStreaming) {
        Button(id)->setEnabled(!simulatorRunning_);
    }
}

}  // namespace screensetup
