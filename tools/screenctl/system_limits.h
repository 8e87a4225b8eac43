// What the system allows a run over many screens, and where its output goes.
#pragma once

#include <cstddef>
#include <optional>

namespace screensetup::screenctl {

// Raises this process's limit of open files to the most it may have; the limit after,
// or nothing when the system sets none that matters (Windows).
std::optional<std::size_t> RaiseOpenFileLimit();

// Whether standard output is a terminal that a line can be redrawn on.
bool OutputIsTerminal();

}  // namespace screensetup::screenctl
