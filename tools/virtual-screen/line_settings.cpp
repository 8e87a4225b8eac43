#include "tools/virtual-screen/line_settings.h"

// termios2 carries the rate as a number; <termios.h> would clash with its definitions.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace screensetup::virtual_screen {

std::optional<LineFormat> ReadLineFormat(int descriptor) {
    termios2 settings{};
    if (descriptor < 0 || ::ioctl(descriptor, TCGETS2, &settings) != 0) {
        return std::nullopt;
    }
    LineFormat format;
    format.baudRate = settings.c_ospeed;
    switch (settings.c_cflag & CSIZE) {
        case CS5:
            format.dataBits = 5;
            break;
        case CS6:
            format.dataBits = 6;
            break;
        case CS7:
            format.dataBits = 7;
            break;
        default:
            format.dataBits = 8;
            break;
    }
    format.parity = (settings.c_cflag & PARENB) == 0   ? 'N'
                    : (settings.c_cflag & PARODD) != 0 ? 'O'
                                                       : 'E';
    format.stopBits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return format;
}

std::string DescribeLineFormat(const LineFormat& format) {
    return std::to_string(format.baudRate) + " " + std::to_string(format.dataBits) + format.parity +
           std::to_string(format.stopBits);
}

}  // namespace screensetup::virtual_screen
