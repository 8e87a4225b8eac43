// A program run in the background by a test, its standard output read line by line and
// its standard error kept. Its pipes are closed on exec, so no other child inherits them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace screensetup::testing {

class BackgroundProgram {
  public:
    // program is looked up in PATH unless it holds a slash; env is added to the
    // program's environment.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env = {});
    ~BackgroundProgram();  // kills it if it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    int pid() const { return pid_; }
    // The next line of standard output, or nothing when none comes within timeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // The rest of the line that starts with prefix, skipping other lines.
    std::optional<std::string> LineAfter(const std::string& prefix,
                                         std::chrono::milliseconds timeout);
    std::string Errors();  // what it printed on stderr so far
    // Sends signal and waits for it to end: the exit code, -1 when it did not exit.
    int Stop(int signal);
    // Sends signal and waits at most limit: the exit code (-1 when it did not exit
    // normally), or nothing while it still runs.
    std::optional<int> StopWithin(int signal, std::chrono::milliseconds limit);
    // Waits up to timeout for it to end by itself: the exit code, or nothing.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);

  private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string buffer_;
};

}  // namespace screensetup::testing
