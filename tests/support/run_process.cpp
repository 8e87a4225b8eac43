/*
 * Starts a child through QProcess and gathers its two output streams and its exit code. RunProcess
 * does this in one blocking call, while ChildProcess starts the child in its constructor and
 * collects in Finish(). Both go through Start and then Collect, whose waits have no time limit, so
 * a child that never ends holds up the whole test program.
 */
#include "tests/support/run_process.h"

#include <QProcess>
#include <QStringList>

#include <signal.h>

namespace screensetup::testing {
namespace {

std::unique_ptr<QProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                const std::string& workingDir) {
    auto process = std::make_unique<QProcess>();
    QStringList arguments;
    for (const auto& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    if (!workingDir.empty()) {
        process->setWorkingDirectory(QString::fromStdString(workingDir));
    }
    process->start(QString::fromStdString(program), arguments);
    process->waitForStarted(-1);
    return process;
}

// Waits for the end, reading both pipes meanwhile so a chatty child never blocks.
ProcessResult Collect(QProcess& process) {
    ProcessResult result;
    if (process.state() != QProcess::NotRunning) {
        process.waitForFinished(-1);
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    // Checked before exitStatus(), which still reads NormalExit with code 0 for a program that
    // never ran.
    if (process.error() == QProcess::FailedToStart) {
        result.exitCode = 127;
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    return result;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir) {
    return Collect(*Start(program, args, workingDir));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : process_(Start(program, args, {})) {}

ChildProcess::~ChildProcess() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        // kill() only sends the request; the wait after it makes sure the child has gone before
        // the destructor returns.
        process_->kill();
        process_->waitForFinished(-1);
    }
}

void ChildProcess::Signal(int signal) const {
    // Without a running child processId() is 0, and kill(0, ...) would signal the test program's
    // own process group.
    if (process_ && process_->state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(process_->processId()), signal);
    }
}

ProcessResult ChildProcess::Finish() {
    if (!process_) {
        return {};
    }
    const ProcessResult result = Collect(*process_);
    // A second Finish() then returns the default result: exit code -1 and no output.
    process_.reset();
    return result;
}

}  // namespace screensetup::testing
