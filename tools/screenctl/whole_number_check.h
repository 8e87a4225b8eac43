// The one rule for numbers on screenctl's command line, shared by every command.
#pragma once

#include <CLI/CLI.hpp>

namespace screensetup::screenctl {

// A number on the command line is a whole number ("-3", "100") or a usage error: "100abc",
// "1.5" and "1e1" are not taken by their leading digits, as the panel's fields take them.
CLI::Validator WholeNumberCheck();

}  // namespace screensetup::screenctl
