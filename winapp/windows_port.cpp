#include "winapp/windows_port.h"

#include <memory>

#include "port/named_serial_port.h"

namespace screensetup {

PortFactory MakeWindowsPortFactory() {
    // "COMn" through the Win32 port, "tcp://" and "rfc2217://" over the network.
    return [] { return std::make_unique<NamedSerialPort>(); };
}

}  // namespace screensetup
