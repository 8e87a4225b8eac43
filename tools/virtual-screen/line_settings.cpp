/*
 * Asks the kernel for a terminal's rate, data bits, parity and stop bits in one call, and turns
 * such settings into text. A failed read gives an empty result, so callers need a fallback.
 */
#include "tools/virtual-screen/line_settings.h"

// termios2 carries the rate as a number; <termios.h> would clash with its definitions.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace screensetup::virtual_screen {

std::optional<LineFormat> ReadLineFormat(int descriptor) {
    termios2 settings{};
    // A negative descriptor, which main passes when listening on the network, ends here without a
    // system call.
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
    // PARODD has meaning only while PARENB is set, so PARENB is tested first.
    format.parity = (settings.c_cflag & PARENB) == 0   ? Parity::None
                    : (settings.c_cflag & PARODD) != 0 ? Parity::Odd
                                                       : Parity::Even;
    format.stopBits = (settings.c_cflag & CSTOPB) != 0 ? StopBits::Two : StopBits::One;
    return format;
}

std::string DescribeLineFormat(const LineFormat& format) {
    // Indexed by the enum's value, so the order must match Parity: 9600, 7 bits, even, two stop
    // bits gives "9600 7E2".
    static constexpr char kParityLetter[] = {'N', 'E', 'O', 'M', 'S'};
    const char* stopBits = format.stopBits == StopBits::One          ? "1"
                           : format.stopBits == StopBits::OneAndHalf ? "1.5"
                                                                     : "2";
    return std::to_string(format.baudRate) + " " + std::to_string(format.dataBits) +
           kParityLetter[static_cast<int>(format.parity)] + stopBits;
}

std::string ParityName(Parity parity) {
    // A new Parity value needs an entry here and in kParityLetter, at the same index.
    static constexpr const char* kNames[] = {"none", "even", "odd", "mark", "space"};
    return kNames[static_cast<int>(parity)];
}

}  // namespace screensetup::virtual_screen
