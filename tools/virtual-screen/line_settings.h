// The line settings in force on a terminal device (a pseudo-terminal or a real port), as
// the last sender left them: what the virtual screen reports beside each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace screensetup::virtual_screen {

struct LineFormat {
    std::uint32_t baudRate = 0;
    int dataBits = 8;
    char parity = 'N';  // 'N' none, 'E' even, 'O' odd
    int stopBits = 1;

    bool operator==(const LineFormat&) const = default;
    // start bit, data bits, parity bit, stop bits
    int BitsPerCharacter() const { return 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits; }
};

// The settings of the terminal behind descriptor, or nothing when it is not a terminal.
// The rate is the device's own, also for rates without a classic constant (14400).
std::optional<LineFormat> ReadLineFormat(int descriptor);

// "600 8N1"
std::string DescribeLineFormat(const LineFormat& format);

}  // namespace screensetup::virtual_screen
