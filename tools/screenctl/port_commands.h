// The screenctl commands that use a serial port: send, simulate and ports.
#pragma once

#include <CLI/CLI.hpp>

#include "tools/screenctl/frame_request.h"

namespace screensetup::screenctl {

// `send <kind> --port NAME [--baud I]` with the frame options of `frame <kind>`.
void AddSendCommand(CLI::App& app, FrameRequest& request, int& exitCode);

// `simulate --port NAME --protocol I --reading I [--baud I] [--frames N]`.
void AddSimulateCommand(CLI::App& app, int& exitCode);

// `ports`: the COM names and where they lead, then the ports the system detects.
void AddPortsCommand(CLI::App& app, int& exitCode);

// A PC baud option's value as a BaudRateTable index: 0-7 are indexes, a rate of the
// table is its index; -1 for anything else.
int BaudIndexFromOption(long value);

}  // namespace screensetup::screenctl
