#pragma once

namespace screensetup::screenctl {

inline constexpr int kExitOk = 0;           // printed or sent
inline constexpr int kExitUnexpected = 1;   // the machine failed us (not the input)
inline constexpr int kExitUsage = 2;        // the command line is wrong
inline constexpr int kExitRefused = 3;      // a value was refused; nothing sent
inline constexpr int kExitPortError = 4;    // the port could not be used
inline constexpr int kExitCancelled = 130;  // a send stopped by a signal (as shells count SIGINT)

}  // namespace screensetup::screenctl
