// The folder of the running program, where its installed files are looked up from.
#pragma once

#include <filesystem>

namespace screensetup {

// The folder of the program's own file (/proc/self/exe on Linux, GetModuleFileNameW on
// Windows); the working directory when it cannot be told.
std::filesystem::path ProgramFolder();

}  // namespace screensetup
