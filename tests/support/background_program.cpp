/*
 * Starts a program with fork and exec, reads its output through two pipes and ends it with
 * signals. pid_ is above 0 only while a child is still to be waited for; collecting the exit
 * status sets it to -1, so a later call cannot signal another process that has since got the same
 * number. Standard output goes through buffer_, which keeps the bytes past the line just returned
 * for the next call.
 */
#include "tests/support/background_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace screensetup::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A passed deadline gives 0, since poll takes a negative timeout as waiting without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::vector<std::pair<std::string, std::string>>& env) {
    int out[2];
    int err[2];
    // When a pipe cannot be made, pid_, out_ and err_ keep their -1 and the object holds no
    // program.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // dup2 clears close-on-exec on the copies it makes.
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // execvp needs the null at the end. It returns only on failure, and the child then ends
        // with 127, which the waiting calls report.
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now, so reading can reach end of file once the
    // program's side is closed.
    out_ = out[0];
    err_ = err[0];
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
    for (const int fd : {out_, err_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<std::string> BackgroundProgram::ReadLine(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A line already buffered is returned without a poll, even with no time left. A last line
        // without a newline stays in buffer_ and is not returned.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd ready{out_, POLLIN, 0};
        if (::poll(&ready, 1, MillisecondsLeft(deadline)) != 1) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> BackgroundProgram::LineAfter(const std::string& prefix,
                                                        milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // One deadline covers all the lines together, and the lines skipped are gone for later calls.
    while (auto line = ReadLine(milliseconds(MillisecondsLeft(deadline)))) {
        if (line->starts_with(prefix)) {
            return line->substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::string BackgroundProgram::Errors() {
    std::string text;
    pollfd ready{err_, POLLIN, 0};
    char chunk[4096];
    while (::poll(&ready, 1, 0) == 1) {
        const ssize_t got = ::read(err_, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

int BackgroundProgram::Stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> BackgroundProgram::StopWithin(int signal, milliseconds limit) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    ::kill(pid_, signal);
    // When the limit passes, pid_ stays set, so the caller can try again and the destructor still
    // kills the program.
    return WaitExit(limit);
}

std::optional<int> BackgroundProgram::WaitExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The deadline is checked after waitpid, so a timeout of 0 still finds a program that has
        // already ended.
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace screensetup::testing
