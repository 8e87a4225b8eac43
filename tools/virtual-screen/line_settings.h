// The line settings in force on a terminal device (a pseudo-terminal or a real port), as
// the last sender left them: what the virtual screen reports beside each frame.
#pragma once

#include <optional>
#include <string>

#include "link/pacing.h"

namespace screensetup::virtual_screen {

using screensetup::LineFormat;

// The settings of the terminal behind descriptor, or nothing when it is not a terminal.
// The rate is the device's own, also for rates without a classic constant (14400).
std::optional<LineFormat> ReadLineFormat(int descriptor);

// "600 8N1"
std::string DescribeLineFormat(const LineFormat& format);

// The parity as the JSON report names it: "none", "even", "odd", "mark" or "space".
std::string ParityName(Parity parity);

}  // namespace screensetup::virtual_screen
