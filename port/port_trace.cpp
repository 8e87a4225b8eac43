#include "port/port_trace.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>

#include "link/hex.h"

namespace screensetup {

// Debug messages only when asked for: field tracing costs nothing otherwise.
Q_LOGGING_CATEGORY(PortTraceCategory, "screensetup.port", QtInfoMsg)

namespace {

std::string Milliseconds(std::chrono::microseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

}  // namespace

void EnablePortTrace() {
    const_cast<QLoggingCategory&>(PortTraceCategory()).setEnabled(QtDebugMsg, true);
}

void TracePiece(const std::string& portName, const SerialPort::TransmittedPiece& piece) {
    if (!PortTraceCategory().isDebugEnabled()) {
        return;
    }
    // The write began on the steady clock; the log shows the wall clock of that moment.
    const auto sinceWrite = std::chrono::steady_clock::now() - piece.writeBegan;
    const auto out = std::chrono::duration_cast<std::chrono::microseconds>(sinceWrite);
    const QDateTime began = QDateTime::currentDateTime().addMSecs(
        -std::chrono::duration_cast<std::chrono::milliseconds>(sinceWrite).count());
    qCDebug(PortTraceCategory).noquote().nospace()
        << began.toString(Qt::ISODateWithMs) << ' ' << QString::fromStdString(portName) << ' '
        << piece.bytes.size() << " bytes [" << QString::fromStdString(FormatHex(piece.bytes))
        << "] line time " << QString::fromStdString(Milliseconds(piece.lineTime)) << ", out after "
        << QString::fromStdString(Milliseconds(out)) << ", pause "
        << static_cast<long long>(piece.pause.count()) << " ms";
}

}  // namespace screensetup
