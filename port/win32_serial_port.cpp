/*
 * Drives one serial port through overlapped Win32 calls and, apart from that, lists the COM ports
 * of the machine. Open gets the handle the other calls share. Configure must follow before Write,
 * because it sets the rate and the time-outs Write works by, and Drain then waits for what Write
 * has handed to the driver. When Failure sees that the device is gone it closes the port, so the
 * next call answers "not open". A token given to CancelOn lets another thread end a stuck Write.
 * ListDetectedPorts shares no state with the port object.
 */
#include "port/win32_serial_port.h"

#include <windows.h>
// After windows.h:
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <stop_token>

#include "files/windows_text.h"
#include "port/detected_ports.h"
#include "port/port_trace.h"

namespace screensetup {
namespace {

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

// Errors by which Windows says the device went away under an open handle.
bool MeansDeviceLost(DWORD error) {
    switch (error) {
        case ERROR_BAD_COMMAND:
        case ERROR_DEVICE_REMOVED:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_GEN_FAILURE:
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
        // A cancelled write ends with this code too, so Write looks for a requested stop before it
        // passes the error to Failure; otherwise a mere cancel would close the port as lost.
        case ERROR_OPERATION_ABORTED:
            return true;
        default:
            return false;
    }
}

using Clock = std::chrono::steady_clock;

// How long past its line time a write may take once a stop is requested.
constexpr std::chrono::milliseconds kCancelGrace{100};

// A manual-reset event, closed on every way out.
class Event {
  public:
    // Manual reset matters: a wait that sees the event leaves it set, so GetOverlappedResult still
    // finds done signalled after WaitOrGiveUp, and a stop stays visible to the later rounds of the
    // same Write.
    Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool valid() const { return handle_ != nullptr; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Waits for the write in io on port to end. Once stop is requested it is given until due
// (when its line time has run out since it began, which a line that takes it keeps) and
// a little more, and is then cancelled.
void WaitOrGiveUp(HANDLE port, OVERLAPPED& io, HANDLE done, HANDLE stopped, Clock::time_point due) {
    // The order counts: with both events set the wait reports the lower index, so a write that has
    // ended is not taken for one to cancel.
    const HANDLE both[] = {done, stopped};
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
        return;
    }
    // With due 1000 ms after the start and a stop at 400 ms, 700 ms are left. Past due and grace
    // the difference is negative and becomes 0 below, a mere poll; cast as it is, it would turn
    // into a wait of weeks.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(due + kCancelGrace - Clock::now());
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    if (WaitForSingleObject(done, wait) != WAIT_OBJECT_0) {
        // This only asks for the cancel and returns. The driver may still use io and the caller's
        // bytes until GetOverlappedResult in Write has seen the end.
        CancelIoEx(port, &io);
    }
}

}  // namespace

Win32SerialPort::~Win32SerialPort() {
    Close();
}

bool Win32SerialPort::IsOpen() const {
    return handle_ != nullptr;
}

PortError Win32SerialPort::Open(const std::string& name) {
    if (IsOpen()) {
        return MakePortError(PortErrorKind::Other, name, "already open");
    }
    // Set after the check above, so that a refused second Open leaves the name of the port that is
    // open, and before the others, so that later messages name the last port tried.
    name_ = name;
    if (name.empty()) {
        return {PortErrorKind::NotFound, "no port chosen"};
    }
    const std::wstring device = WideFromUtf8(MapPortName(name));
    // No sharing: a port another program holds is refused with "access denied".
    // Overlapped, so that a write the line does not take can be given up (see Write).
    const HANDLE handle =
        CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        switch (error) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME:
            case ERROR_BAD_PATHNAME:
                return MakePortError(PortErrorKind::NotFound, name);
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                return MakePortError(PortErrorKind::Busy, name);
            case ERROR_PRIVILEGE_NOT_HELD:
                return MakePortError(PortErrorKind::PermissionDenied, name,
                                     "Windows refuses this user the device");
            default:
                return MakePortError(PortErrorKind::Other, name, SystemErrorText(error));
        }
    }
    DCB state{};
    state.DCBlength = sizeof state;
    // Consoles and NUL are character devices as well, so the second test is what tells a serial
    // port. The handle is not yet in handle_, so Close would not release it and it is closed here.
    if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &state)) {
        CloseHandle(handle);
        return MakePortError(PortErrorKind::Other, name, "not a serial device");
    }
    handle_ = handle;
    return {};
}

PortError Win32SerialPort::Configure(const LineSettings& settings) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::Other, name_, "not open");
    }
    DCB state{};
    state.DCBlength = sizeof state;
    // The current state is read first so that fields not set below keep the driver's values. If
    // the read fails, applied stays false and SetCommState is not called.
    bool applied = GetCommState(AsHandle(handle_), &state);
    state.BaudRate = settings.baudRate;
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    state.fBinary = TRUE;
    state.fParity = FALSE;
    state.fOutxCtsFlow = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fDsrSensitivity = FALSE;
    state.fTXContinueOnXoff = TRUE;
    state.fOutX = FALSE;
    state.fInX = FALSE;
    state.fErrorChar = FALSE;
    state.fNull = FALSE;
    state.fAbortOnError = FALSE;
    state.fDtrControl = settings.modemLinesOff ? DTR_CONTROL_DISABLE : DTR_CONTROL_ENABLE;
    state.fRtsControl = settings.modemLinesOff ? RTS_CONTROL_DISABLE : RTS_CONTROL_ENABLE;
    applied = applied && SetCommState(AsHandle(handle_), &state);
    if (applied) {
        // Changed only once the driver has taken the rate, since Write reckons its line time from
        // it.
        baudRate_ = settings.baudRate;
    }
    if (!applied) {
        return MakePortError(PortErrorKind::Unsupported, name_,
                             "cannot set " + std::to_string(settings.baudRate) +
                                 " baud, 8 data bits, no parity, one stop bit");
    }
    // A write may take twice its line time (ten bits a byte) and three seconds more;
    // reads return at once (nothing is ever read from the screen).
    COMMTIMEOUTS timeouts{};
    // MAXDWORD here with both read totals left at zero is the Win32 way to say that a read returns
    // at once with whatever has arrived.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    // Milliseconds for each byte, rounded up: at 9600 baud (20000 + 9599) / 9600 gives 3, so 100
    // bytes get 300 ms and the constant 3000. The inner max keeps a rate of 0 from dividing by
    // zero.
    timeouts.WriteTotalTimeoutMultiplier =
        std::max<DWORD>(1, static_cast<DWORD>((2 * 10 * 1000 + settings.baudRate - 1) /
                                              std::max<std::uint32_t>(settings.baudRate, 1)));
    timeouts.WriteTotalTimeoutConstant = 3000;
    if (!SetCommTimeouts(AsHandle(handle_), &timeouts)) {
        return Failure("cannot set the write time-out", GetLastError());
    }
    PurgeComm(AsHandle(handle_), PURGE_RXCLEAR);
    return {};
}

PortError Win32SerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    Event done;
    Event stopped;
    if (!done.valid() || !stopped.valid()) {
        return Failure("write failed", GetLastError());
    }
    // If stop was requested earlier, the callback runs right here and the write still gets its
    // line time. Declared after the events, it is destroyed before them, and its destructor waits
    // for a callback running in another thread, so SetEvent does not meet a closed handle.
    const std::stop_callback onStop(stop_, [&] { SetEvent(stopped.get()); });
    while (!bytes.empty()) {
        // Taken anew each round, because the deadline covers only the bytes still left.
        const Clock::time_point began = Clock::now();
        OVERLAPPED io{};
        io.hEvent = done.get();
        ResetEvent(done.get());
        DWORD written = 0;
        // The count pointer is null because an overlapped write gives its count through
        // GetOverlappedResult.
        if (!WriteFile(AsHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                       &io)) {
            // ERROR_IO_PENDING is the normal answer of a write under way. One that completes at
            // once skips the wait.
            if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING) {
                return Failure("write failed", error);
            }
            WaitOrGiveUp(AsHandle(handle_), io, done.get(), stopped.get(),
                         began + LineTime(bytes.size(), LineFormat{baudRate_}));
        }
        // TRUE waits until the write has truly ended, even after a cancel, so io and the caller's
        // buffer are out of use before this function returns.
        if (!GetOverlappedResult(AsHandle(handle_), &io, &written, TRUE)) {
            const DWORD error = GetLastError();
            // Both conditions are needed: an abort without a requested stop goes on to Failure and
            // counts as a lost device. After a cancel the port stays open.
            if (error == ERROR_OPERATION_ABORTED && stop_.stop_requested()) {
                PurgeComm(AsHandle(handle_), PURGE_TXABORT | PURGE_TXCLEAR);
                return MakePortError(PortErrorKind::WriteFailed, name_, "write cancelled");
            }
            // A write time-out can come as one of these errors or, further down, as success with a
            // count of zero; both get the same answer.
            if (error == ERROR_SEM_TIMEOUT || error == ERROR_TIMEOUT) {
                PurgeComm(AsHandle(handle_), PURGE_TXABORT | PURGE_TXCLEAR);
                return MakePortError(PortErrorKind::WriteFailed, name_, "write timed out");
            }
            return Failure("write failed", error);
        }
        // Without this check an unchanged span would keep the loop going for ever.
        if (written == 0) {
            PurgeComm(AsHandle(handle_), PURGE_TXABORT | PURGE_TXCLEAR);
            return MakePortError(PortErrorKind::WriteFailed, name_, "write timed out");
        }
        // A short count is no error: if 60 of 100 bytes went out, the next round offers the other
        // 40.
        bytes = bytes.subspan(written);
    }
    return {};
}

void Win32SerialPort::CancelOn(std::stop_token stop) {
    // Write registers on the token when it starts and reads stop_ again later without a lock, so
    // set it before a Write, not during one.
    stop_ = std::move(stop);
}

PortError Win32SerialPort::Drain() {
    if (!IsOpen()) {
        return MakePortError(PortErrorKind::WriteFailed, name_, "not open");
    }
    // The stop token plays no part here, so a requested stop does not shorten this wait.
    if (!FlushFileBuffers(AsHandle(handle_))) {
        return Failure("drain failed", GetLastError());
    }
    return {};
}

// A vanished device keeps failing for as long as the port stays open, so the port is
// closed at the first sign of it.
PortError Win32SerialPort::Failure(const char* what, unsigned long error) {
    if (MeansDeviceLost(error)) {
        Close();
        return MakePortError(PortErrorKind::DeviceLost, name_);
    }
    DWORD lineErrors = 0;
    // Clears a pending line error on the port, which stays open; the flags are not used. The error
    // to report came in as an argument, so this call cannot overwrite it.
    ClearCommError(AsHandle(handle_), &lineErrors, nullptr);
    return MakePortError(PortErrorKind::WriteFailed, name_,
                         std::string(what) + ": " + SystemErrorText(error));
}

void Win32SerialPort::PieceTransmitted(const TransmittedPiece& piece) {
    TracePiece(name_, piece);
}

void Win32SerialPort::Close() {
    if (handle_ != nullptr) {
        CloseHandle(AsHandle(handle_));
        // Null marks the port closed, which makes a second Close, such as the destructor's after a
        // lost device, do nothing.
        handle_ = nullptr;
    }
}

namespace {

// The n of "COMn", or 0.
unsigned long ComNumber(const std::string& name) {
    // At most six digits, so stoul cannot overflow. "com3" gives 3, while "COM0", "COM07" and
    // "LPT1" give 0.
    static const std::regex com("COM([1-9][0-9]{0,5})", std::regex::icase);
    std::smatch match;
    return std::regex_match(name, match, com) ? std::stoul(match[1].str()) : 0;
}

std::wstring RegistryText(HKEY key, const wchar_t* value) {
    wchar_t text[256] = {};
    // One character less than the zeroed buffer holds, so the text ends in a null even if the
    // stored value has none. A value that does not fit gives an empty string.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return text;
}

std::wstring DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                           reinterpret_cast<BYTE*>(text),
                                           sizeof text - sizeof(wchar_t), nullptr)) {
        return {};
    }
    return text;  // of a REG_MULTI_SZ, the first string
}

// "0403:6001" from a hardware id such as "USB\VID_0403&PID_6001&REV_0600".
std::string VidPid(const std::string& hardwareId) {
    static const std::regex ids("VID_([0-9A-Fa-f]{4})&PID_([0-9A-Fa-f]{4})");
    std::smatch match;
    if (!std::regex_search(hardwareId, match, ids)) {
        return {};
    }
    std::string text = match[1].str() + ":" + match[2].str();
    // Lower case gives ids one spelling: "VID_0ABC&PID_00DE" becomes "0abc:00de". The unsigned
    // char parameter keeps tolower away from negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<DetectedPort> ListDetectedPorts() {
    // The number as key joins what both sources say of one port and sorts COM2 before COM10, which
    // sorting by name would not.
    std::map<unsigned long, DetectedPort> byNumber;
    const auto add = [&](const std::string& com) -> DetectedPort* {
        const unsigned long number = ComNumber(com);
        if (number == 0) {
            return nullptr;
        }
        // Finds the entry or makes it, keeping a description set earlier. Map entries do not move,
        // so the returned pointer outlives later additions.
        DetectedPort& port = byNumber[number];
        port.name = "COM" + std::to_string(number);
        port.devicePath = port.name;
        return &port;
    };

    // Every port a driver has made: "\Device\Serial0" = "COM1".
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &map) ==
        ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            wchar_t value[256] = {};
            // Both sizes are set again each round, because the call replaces them with the lengths
            // it found. This one counts characters, dataSize counts bytes.
            DWORD valueSize = 255;
            wchar_t data[256] = {};
            DWORD dataSize = sizeof data - sizeof(wchar_t);
            DWORD type = 0;
            if (RegEnumValueW(map, index, value, &valueSize, nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
                break;
            }
            if (type != REG_SZ) {
                continue;
            }
            // If two values name the same port, the first one's device path stays as the
            // description.
            if (DetectedPort* port = add(Utf8FromWide(data)); port && port->description.empty()) {
                port->description = Utf8FromWide(value);
            }
        }
        RegCloseKey(map);
    }

    // Plugged-in ports with the names Device Manager shows, and USB ids.
    const HDEVINFO devices =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
            const HKEY key =
                SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            // This call signals failure with INVALID_HANDLE_VALUE, not null. The device is passed
            // over, but its port may already be listed from the registry map.
            if (key == INVALID_HANDLE_VALUE) {
                continue;
            }
            const std::wstring com = RegistryText(key, L"PortName");
            RegCloseKey(key);
            DetectedPort* port = add(Utf8FromWide(com));
            // Printer ports belong to the same device class; their "LPT" names, like an unreadable
            // name, have no COM number and are left out here.
            if (port == nullptr) {
                continue;
            }
            // The friendly name replaces the device path from the first pass, which stays when
            // there is none.
            if (const std::wstring friendly = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
                !friendly.empty()) {
                port->description = Utf8FromWide(friendly);
            }
            port->vidPid = VidPid(Utf8FromWide(DeviceProperty(devices, device, SPDRP_HARDWAREID)));
        }
        SetupDiDestroyDeviceInfoList(devices);
    }

    std::vector<DetectedPort> ports;
    for (auto& [number, port] : byNumber) {
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace screensetup
