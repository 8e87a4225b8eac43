// The serial ports the system reports (a USB adapter, an on-board port): from Qt's
// serial port information on Linux, from the registry and SetupAPI on Windows.
#pragma once

#include <string>
#include <vector>

namespace screensetup {

struct DetectedPort {
    std::string name;         // "ttyUSB0", "COM3"
    std::string devicePath;   // "/dev/ttyUSB0", "COM3"
    std::string description;  // as the system describes it; may be empty
    std::string vidPid;       // "0403:6001" for USB devices, else empty
};

std::vector<DetectedPort> ListDetectedPorts();

}  // namespace screensetup
