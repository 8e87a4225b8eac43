// Runs a program of the build with arguments and captures what it prints (QProcess:
// its pipes are closed on exec, so no child inherits another's descriptors).
#pragma once

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace screensetup::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally, 127 when it could not start
    std::string out;
    std::string err;
};

// Runs program with args (no shell), stdin from /dev/null, in workingDir when given.
// Arguments are UTF-8 text: bytes that are not reach the program as U+FFFD.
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
    std::unique_ptr<QProcess> process_;
};

}  // namespace screensetup::testing
