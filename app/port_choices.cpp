/*
 * Gathers the detected serial ports and then a running virtual screen into one list without
 * repeated device paths, building a tooltip for each.
 */
#include "app/port_choices.h"

#include <algorithm>
#include <string>

#include "port/announce.h"
#include "port/qt_serial_port.h"

namespace screensetup {
namespace {

// The comma is added only between two parts: without a description the tooltip starts at
// "VID:PID", and with neither part it is empty.
QString Tooltip(const DetectedPort& port) {
    QString tooltip = QString::fromStdString(port.description);
    if (!port.vidPid.empty()) {
        if (!tooltip.isEmpty()) {
            tooltip += QStringLiteral(", ");
        }
        tooltip += QStringLiteral("VID:PID ") + QString::fromStdString(port.vidPid);
    }
    return tooltip;
}

}  // namespace

std::vector<PortChoice> DetectedPortChoices(int language) {
    std::vector<PortChoice> choices;
    // Compares paths as exact text and sees entries added since it was made, so the first entry
    // for a device wins.
    const auto offered = [&choices](const QString& device) {
        return std::any_of(choices.begin(), choices.end(),
                           [&device](const PortChoice& choice) { return choice.device == device; });
    };
    for (const DetectedPort& port : ListDetectedPorts()) {
        const QString device = QString::fromStdString(port.devicePath);
        if (!device.isEmpty() && !offered(device)) {
            choices.push_back({device, Tooltip(port)});
        }
    }
    const QString virtualScreen = QString::fromStdString(RunningVirtualScreenDevice());
    // A virtual screen already listed as a detected port keeps that entry and its tooltip.
    if (!virtualScreen.isEmpty() && !offered(virtualScreen)) {
        const std::string_view tip = PanelTextOf(language, PanelText::RunningVirtualScreenTip);
        choices.push_back({virtualScreen, QString::fromUtf8(tip.data(), std::ssize(tip))});
    }
    return choices;
}

}  // namespace screensetup
