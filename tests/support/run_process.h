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

// A program started in the background; Finish() collects what it printed and its exit
// code. A child still running at destruction is killed.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Signal(int signal) const;
    ProcessResult Finish();

  private:
    int pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};

}  // namespace screensetup::testing
