/*
 * Raises the soft limit on open files to the hard limit and tells whether standard output is a
 * terminal, through POSIX calls.
 */
#include "tools/screenctl/system_limits.h"

#include <sys/resource.h>
#include <unistd.h>

namespace screensetup::screenctl {

std::optional<std::size_t> RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::nullopt;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        // A refused setrlimit leaves limit unchanged, so the old soft limit is what gets returned.
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

bool OutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace screensetup::screenctl
