#include "app/port_choices.h"

#include <algorithm>
#include <string>

#include "port/announce.h"
#include "port/qt_serial_port.h"

namespace screensetup {
namespace {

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

std::vector<PortChoice> DetectedPortChoices() {
    std::vector<PortChoice> choices;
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
    if (!virtualScreen.isEmpty() && !offered(virtualScreen)) {
        choices.push_back({virtualScreen, QStringLiteral("virtual screen")});
    }
    return choices;
}

}  // namespace screensetup
