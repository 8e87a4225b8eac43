// The serial ports the panel offers after "COM1" ... "COM30": the devices the system
// reports and the pseudo-terminal of a running virtual screen.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "panel/ui_texts.h"

namespace screensetup {

struct PortChoice {
    QString device;   // "/dev/ttyUSB0"
    QString tooltip;  // "FT232R USB UART, VID:PID 0403:6001"; "virtual screen"
};

// Lists the ports to offer as they are now; the port selector calls it each time it opens.
using PortLister = std::function<std::vector<PortChoice>()>;

// The system's serial devices, each once, then the device of a running virtual screen,
// whose tooltip is in the panel's language (0 Chinese, 1 English).
std::vector<PortChoice> DetectedPortChoices(int language = kLanguageEnglish);

}  // namespace screensetup
