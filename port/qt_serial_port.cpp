#include "port/qt_serial_port.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "link/hex.h"
#include "port/port_trace.h"

#if defined(Q_OS_UNIX)
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

#include "port/port_access.h"

namespace screensetup {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a write may take before it counts as stuck: twice its time on the line and a
// few seconds for the driver.
// How long a write waits for the line at a time before it looks whether it should stop.
constexpr milliseconds kStopSlice{50};

milliseconds WriteBudget(std::size_t bytes, std::uint32_t baudRate) {
    const auto lineTime = LineTime(bytes, LineFormat{baudRate});
    return std::chrono::duration_cast<milliseconds>(2 * lineTime) + milliseconds(3000);
}

// QSerialPort's notifiers need the thread's event dispatcher, which a plain std::thread
// lacks; creating an event loop installs one. Without an application object there is no
// dispatcher to have, and Qt only warns: the port works by waiting, not by events.
void EnsureEventDispatcher() {
    if (QCoreApplication::instance() != nullptr &&
        QAbstractEventDispatcher::instance() == nullptr) {
        QEventLoop installsDispatcher;
    }
}

#if defined(Q_OS_UNIX)
// The other end hung up: a USB adapter pulled out, a pseudo-terminal whose master closed.
bool HungUp(int descriptor) {
    pollfd probe{descriptor, POLLOUT, 0};
    return ::poll(&probe, 1, 0) == 1 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A pseudo-terminal has no DTR or RTS: asking for the modem lines is not supported at
// all there, where a real port answers.
bool LacksModemLines(int descriptor) {
    int lines = 0;
    return ::ioctl(descriptor, TIOCMGET, &lines) == -1 && (errno == ENOTTY || errno == EINVAL);
}
#endif

}  // namespace

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() {
    Close();
}

bool QtSerialPort::IsOpen() const {
    return serial_ != nullptr && serial_->isOpen();
}

PortError QtSerialPort::Open(const std::string& name) {
    if (IsOpen()) {
        return MakePortError(PortErrorKind::Other, name, "already open");
    }
    name_ = name;
    if (name.empty()) {
        return {PortErrorKind::NotFound, "no port chosen"};
    }
    std::string device = MapPortName(name);

#if defined(Q_OS_UNIX)
    // QSerialPort's lock file is named after the path it is given, so a link to a held
    // device would get a lock of its own; the real path shares the holder's lock.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(device, error);
    if (error) {
        return MakePortError(error == std::errc::permission_denied ? PortErrorKind::PermissionDenied
                                                                   : PortErrorKind::NotFound,
                             name);
    }
    if (!std::filesystem::is_character_file(real, error)) {
        return MakePortError(PortErrorKind::Other, name, "not a serial device");
    }
    device = real.string();
    // QSerialPort reports a refused open and a held lock alike; asking first tells them
    // apart.
    if (::access(device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return MakePortError(PortErrorKind::PermissionDenied, name, PermissionAdvice(device));
    }
    // QSerialPort reads the device's lock file before it opens the device, following
    // links and to the end: a named pipe planted in the world-writable lock folder would
    // block it for ever, a link to /dev/zero fill the memory. A lock file that is not a
    // small regular file counts as held here, so QSerialPort never meets one.
    if (const auto lock = FindPortLock(device); lock && !lock->oddity.empty()) {
        return {PortErrorKind::Busy, DescribePortLock(name, *lock)};
    }
#endif

    EnsureEventDispatcher();
    serial_ = std::make_unique<QSerialPort>();
    serial_->setPortName(QFile::decodeName(QByteArray::fromStdString(device)));
    if (serial_->open(QIODevice::ReadWrite)) {
        return {};
    }
    PortError failure;
    switch (serial_->error()) {
        case QSerialPort::DeviceNotFoundError:
            failure = MakePortError(PortErrorKind::NotFound, name);
            break;
        case QSerialPort::PermissionError:
            // Held, or locked by a file that names who holds it (perhaps nobody any more).
            if (const auto lock = FindPortLock(device)) {
                failure = {PortErrorKind::Busy, DescribePortLock(name, *lock)};
            } else {
                failure = MakePortError(PortErrorKind::Busy, name);
            }
            break;
        case QSerialPort::UnsupportedOperationError:  // no terminal settings to apply
            failure = MakePortError(PortErrorKind::Other, name, "not a serial device");
            break;
        default:
            failure =
                MakePortError(PortErrorKind::Other, name, serial_->errorString().toStdString());
            break;
    }
    serial_.reset();
    return failure;
}

PortError QtSerialPort::Configure(const LineSettings& settings) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::Other, name_, "not open");
    }
    const bool applied = serial_->setBaudRate(static_cast<qint32>(settings.baudRate)) &&
                         serial_->setDataBits(QSerialPort::Data8) &&
                         serial_->setParity(QSerialPort::NoParity) &&
                         serial_->setStopBits(QSerialPort::OneStop) &&
                         serial_->setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        PortError error = MakePortError(PortErrorKind::Unsupported, name_,
                                        "cannot set " + std::to_string(settings.baudRate) +
                                            " baud, 8 data bits, no parity, one stop bit");
        serial_->clearError();
        return error;
    }
    baudRate_ = settings.baudRate;
    return settings.modemLinesOff ? SetModemLinesOff() : PortError{};
}

PortError QtSerialPort::SetModemLinesOff() {
    const bool dtrOff = serial_->setDataTerminalReady(false);
    const bool rtsOff = serial_->setRequestToSend(false);
    serial_->clearError();
    if (dtrOff && rtsOff) {
        return {};
    }
#if defined(Q_OS_UNIX)
    // Without the lines there is nothing to hold off.
    if (LacksModemLines(static_cast<int>(serial_->handle()))) {
        return {};
    }
#endif
    return MakePortError(PortErrorKind::Unsupported, name_, "cannot turn DTR and RTS off");
}

PortError QtSerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    if (bytes.empty()) {
        return {};
    }
    serial_->clearError();
    const auto size = static_cast<qint64>(bytes.size());
    if (serial_->write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        return WriteError("write failed");
    }

    // write() only queues in QSerialPort; the driver holds the bytes once
    // waitForBytesWritten has emptied that queue (flush() would not wait for that). They
    // are on the line only after Drain().
    // The wait is cut into slices so that a requested stop ends a write the line does not
    // take (a far side that stopped reading, a port held back) within one slice; a write
    // the line takes goes on to its end.
    const Clock::time_point deadline = Clock::now() + WriteBudget(bytes.size(), baudRate_);
    while (serial_->bytesToWrite() > 0) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            DropUnsent();
            return MakePortError(PortErrorKind::WriteFailed, name_, "write timed out");
        }
        const bool progressed =
            serial_->waitForBytesWritten(static_cast<int>(std::min(left, kStopSlice).count()));
        // Nothing is ever read from the screen; drop what arrives so it cannot pile up.
        serial_->readAll();
        if (progressed) {
            continue;
        }
        if (stop_.stop_requested()) {
            DropUnsent();
            return MakePortError(PortErrorKind::WriteFailed, name_, "write cancelled");
        }
        const QSerialPort::SerialPortError error = serial_->error();
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
            return WriteError("write failed");
        }
        serial_->clearError();
        if (error == QSerialPort::NoError) {
            std::this_thread::sleep_for(milliseconds(5));  // never spin on a silent refusal
        }
    }
    return {};
}

// Forgets what was not yet taken by the line, both QSerialPort's queue and the driver's,
// so neither goes out later nor holds up closing the port.
void QtSerialPort::DropUnsent() {
    serial_->clear(QSerialPort::Output);
#if defined(Q_OS_UNIX)
    ::tcflush(static_cast<int>(serial_->handle()), TCOFLUSH);
#endif
    serial_->clearError();
}

void QtSerialPort::CancelOn(std::stop_token stop) {
    stop_ = std::move(stop);
}

PortError QtSerialPort::Drain() {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
#if defined(Q_OS_UNIX)
    const int descriptor = static_cast<int>(serial_->handle());
    int result = 0;
    do {
        result = ::tcdrain(descriptor);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EIO || HungUp(descriptor)) {
            Close();
            return MakePortError(PortErrorKind::DeviceLost, name_);
        }
        return MakePortError(PortErrorKind::WriteFailed, name_,
                             std::string("drain failed: ") + std::strerror(error));
    }
#elif defined(Q_OS_WIN)
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(serial_->handle()))) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "drain failed");
    }
#endif
    return {};
}

void QtSerialPort::PieceTransmitted(const TransmittedPiece& piece) {
    TracePiece(name_, piece);
}

// A vanished device keeps failing for as long as the port stays open, so the port is
// closed at the first sign of it.
PortError QtSerialPort::WriteError(const char* fallback) {
    bool lost = serial_->error() == QSerialPort::ResourceError;
#if defined(Q_OS_UNIX)
    lost = lost || HungUp(static_cast<int>(serial_->handle()));
#endif
    if (lost) {
        Close();
        return MakePortError(PortErrorKind::DeviceLost, name_);
    }
    const std::string detail = serial_->errorString().toStdString();
    serial_->clearError();
    return MakePortError(PortErrorKind::WriteFailed, name_,
                         std::string(fallback) + (detail.empty() ? "" : ": " + detail));
}

void QtSerialPort::Close() {
    if (serial_ != nullptr) {
        serial_->close();
        serial_.reset();
    }
}

std::vector<DetectedPort> ListDetectedPorts() {
    std::vector<DetectedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        DetectedPort port;
        port.name = info.portName().toStdString();
        port.devicePath = info.systemLocation().toStdString();
        port.description = info.description().toStdString();
        if (port.description.empty()) {
            port.description = info.manufacturer().toStdString();
        }
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vidPid = FormatHexNumber(info.vendorIdentifier(), 4, HexLetters::Lower) + ":" +
                          FormatHexNumber(info.productIdentifier(), 4, HexLetters::Lower);
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace screensetup
