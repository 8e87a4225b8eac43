// What asks a send or a simulator run to stop from outside the program: on Linux Ctrl-C,
// a polite kill and a closed terminal (SIGINT, SIGTERM, SIGHUP); on Windows Ctrl-C,
// Ctrl-Break and closing the console window.
#pragma once

#include <chrono>

namespace screensetup::screenctl {

class CancelRequests {
  public:
    // Starts catching the requests for this process. Made on the main thread before any
    // worker starts: on Linux the signals are blocked there and inherited by the workers,
    // so no handler ever runs in the middle of a session's locks.
    CancelRequests();
    // Tells a console that is closing that the run has ended (Windows).
    ~CancelRequests();

    CancelRequests(const CancelRequests&) = delete;
    CancelRequests& operator=(const CancelRequests&) = delete;

    // Waits up to timeout for a request; true when one came.
    bool Wait(std::chrono::milliseconds timeout);
};

}  // namespace screensetup::screenctl
