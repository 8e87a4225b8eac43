#include <windows.h>

#include "tools/screenctl/cancel_signals.h"

namespace screensetup::screenctl {
namespace {

// Manual-reset events: set by the console's control handler, and once the run has ended.
HANDLE requested = nullptr;
HANDLE ended = nullptr;

// Runs on a thread of its own that the console starts.
BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            SetEvent(requested);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process once this returns (or after about 5 s): wait for the
            // piece on the line to go out and the port to be closed first.
            SetEvent(requested);
            WaitForSingleObject(ended, 4500);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

CancelRequests::CancelRequests() {
    if (requested == nullptr) {
        requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ResetEvent(requested);
    ResetEvent(ended);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

CancelRequests::~CancelRequests() {
    SetEvent(ended);
}

bool CancelRequests::Wait(std::chrono::milliseconds timeout) {
    return WaitForSingleObject(requested, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0 &&
           ResetEvent(requested);
}

}  // namespace screensetup::screenctl
