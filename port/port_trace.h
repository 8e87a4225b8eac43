// Field tracing: what went out on a port and when. Each piece a session or the weight
// simulator transmits is logged under the Qt logging category "screensetup.port" at
// debug level, which is off unless switched on:
//   QT_LOGGING_RULES="screensetup.port.debug=true"   (any program)
//   screenctl --trace ...
// On Windows, where there is no Qt, only screenctl --trace switches it on.
// One line a piece: wall-clock time its write began, the port, the byte count, the bytes
// in hex, the line time, the time it took to go out and the pause that follows.
#pragma once

#include <string>

#include "port/serial_port.h"

#if !defined(_WIN32)
#include <QLoggingCategory>
#endif

namespace screensetup {

#if !defined(_WIN32)
Q_DECLARE_LOGGING_CATEGORY(PortTraceCategory)
#endif

// Switches the category on for this process, whatever the logging rules say.
void EnablePortTrace();

// Logs piece as sent on the port named portName (when the category is on).
void TracePiece(const std::string& portName, const SerialPort::TransmittedPiece& piece);

}  // namespace screensetup
