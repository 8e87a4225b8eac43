// Windows version of port_trace.cpp, without Qt: the same line on stderr, switched on by
// EnablePortTrace (screenctl --trace).
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "link/hex.h"
#include "port/port_trace.h"

namespace screensetup {
namespace {

// Atomic, so one thread may switch tracing on while another is in TracePiece.
std::atomic<bool> enabled{false};

// Dividing as double keeps the microseconds as decimals: 1234 gives "1.234 ms".
std::string Milliseconds(std::chrono::microseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

// Local time as 2026-12-15T10:04:05.123, the moment given by its distance from now.
std::string LocalTimeBefore(std::chrono::milliseconds before) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME holds a 64-bit count in two 32-bit halves; they are joined here so that the
    // subtraction can borrow from the high half.
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // The count is in steps of 100 ns, 10,000 to a millisecond: 250 ms back is 2,500,000 steps.
    ticks.QuadPart -= static_cast<ULONGLONG>(before.count()) * 10'000;
    FILETIME then{};
    then.dwLowDateTime = ticks.LowPart;
    then.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&then, &utc);
    // Converted only after the subtraction, which is done in UTC; the null argument selects the
    // system's current time zone.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", local.wYear,
                  local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                  local.wMilliseconds);
    return text;
}

}  // namespace

void EnablePortTrace() {
    enabled = true;
}

void TracePiece(const std::string& portName, const SerialPort::TransmittedPiece& piece) {
    if (!enabled) {
        return;
    }
    // writeBegan is on the steady clock, which has no calendar date. The distance from now is
    // measured on that clock, then taken off the wall clock for the timestamp; the "out after"
    // figure keeps its microseconds.
    const auto sinceWrite = std::chrono::steady_clock::now() - piece.writeBegan;
    const auto out = std::chrono::duration_cast<std::chrono::microseconds>(sinceWrite);
    std::cerr << "screensetup.port: "
              << LocalTimeBefore(std::chrono::duration_cast<std::chrono::milliseconds>(sinceWrite))
              << ' ' << portName << ' ' << piece.bytes.size() << " bytes ["
              << FormatHex(piece.bytes) << "] line time " << Milliseconds(piece.lineTime)
              << ", out after " << Milliseconds(out) << ", pause "
              << static_cast<long long>(piece.pause.count()) << " ms\n";
}

}  // namespace screensetup
