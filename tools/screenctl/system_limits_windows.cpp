#include <io.h>
#include <stdio.h>

#include "tools/screenctl/system_limits.h"

namespace screensetup::screenctl {

// Sockets and port handles are not counted against a limit of open files.
std::optional<std::size_t> RaiseOpenFileLimit() {
    return std::nullopt;
}

bool OutputIsTerminal() {
    return ::_isatty(::_fileno(stdout)) != 0;
}

}  // namespace screensetup::screenctl
