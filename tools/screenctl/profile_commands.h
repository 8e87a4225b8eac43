// The screenctl commands for screen profiles: `profile new` prints the panel's start-up
// values as a profile; `apply` sends a profile to one screen or many, or the screens of a
// site file, all at once up to a bound.
#pragma once

#include <CLI/CLI.hpp>

namespace screensetup::screenctl {

void AddProfileCommand(CLI::App& app, int& exitCode);
void AddApplyCommand(CLI::App& app, int& exitCode);

}  // namespace screensetup::screenctl
