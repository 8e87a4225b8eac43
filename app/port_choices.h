// The serial ports the panel offers after "COM1" ... "COM30": the devices the system
// reports and the pseudo-terminal of a running virtual-screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace screensetup {

// Where a running virtual-screen keeps a link to its pseudo-terminal:
// $XDG_RUNTIME_DIR/screensetup/virtual-screen, else screensetup-<user id>/virtual-screen
// in the temporary folder.
std::filesystem::path VirtualScreenLinkPath();

// Device paths to offer, each once: the system's serial devices, then the virtual-screen
// link while it leads to a device.
std::vector<std::string> DetectedPortPaths();

}  // namespace screensetup
