#include "app/port_choices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "link/qt_serial_port.h"

namespace screensetup {

std::filesystem::path VirtualScreenLinkPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return std::filesystem::path(runtime) / "screensetup" / "virtual-screen";
    }
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        temp = "/tmp";
    }
    return temp / ("screensetup-" + std::to_string(::getuid())) / "virtual-screen";
}

std::vector<std::string> DetectedPortPaths() {
    std::vector<std::string> paths;
    for (const DetectedPort& port : ListDetectedPorts()) {
        if (!port.devicePath.empty() &&
            std::find(paths.begin(), paths.end(), port.devicePath) == paths.end()) {
            paths.push_back(port.devicePath);
        }
    }
    // A link left behind by a virtual-screen that has ended leads nowhere; offer it
    // only while its device exists.
    const std::filesystem::path link = VirtualScreenLinkPath();
    std::error_code error;
    if (std::filesystem::is_character_file(link, error)) {
        paths.push_back(link.string());
    }
    return paths;
}

}  // namespace screensetup
