// Runs a program of the build with arguments and captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace screensetup::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs program with args (no shell), stdin from /dev/null, in workingDir when given.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = {});

}  // namespace screensetup::testing
