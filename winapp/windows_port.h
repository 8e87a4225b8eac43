// The port the Windows panel's sessions and simulator runs open by the name the operator
// chose ("COM1", "tcp://host:port", ...).
#pragma once

#include "port/serial_port.h"

namespace screensetup {

PortFactory MakeWindowsPortFactory();

}  // namespace screensetup
