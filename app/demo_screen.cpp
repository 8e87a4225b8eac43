/*
 * Runs a virtual-screen program as a child process, reads the device it listens on from its first
 * output line, and stops it when the object is destroyed. StartDemo chooses the program and
 * whether it gets a window, then hands over to DemoScreen::Start. Start returns an object only
 * once the announcement has been read, so a caller never sees one without its device. Later output
 * arrives through the process's signals, which need a running event loop.
 */
#include "app/demo_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#if defined(__linux__)
#include <signal.h>
#include <sys/prctl.h>
#endif

#include "app/qt_text.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramName = "virtual-screen";
constexpr char kAnnouncement[] = "virtual-screen listening on ";

// The error_code overload turns a missing or unreadable path into false instead of an exception.
// The regular-file test keeps out folders, whose execute bit would satisfy access().
bool IsExecutableFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

QString Trimmed(const QByteArray& text) {
    return QString::fromLocal8Bit(text).trimmed();
}

}  // namespace

std::unique_ptr<DemoScreen> DemoScreen::Start(const QString& program, bool showWindow,
                                              QString& error, std::optional<QPoint> windowAt) {
    std::unique_ptr<DemoScreen> demo(new DemoScreen);
    QProcess& process = demo->process_;
#if defined(__linux__)
    // A panel that is killed, rather than closed, takes its virtual screen with it.
    const pid_t panel = ::getpid();
    // Runs in the child between fork and exec, so it may make only async-signal-safe calls. The
    // panel's process id is taken before the fork, for the child to compare its parent with.
    process.setChildProcessModifier([panel] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != panel) {
            ::_exit(1);  // the panel ended before the request took hold
        }
    });
#endif
    QStringList arguments;
    if (!showWindow) {
        arguments << QStringLiteral("--headless");
    } else if (windowAt) {
        // QPoint(100, 40) becomes the two arguments "--window-at" and "100,40". Without a window
        // the position is ignored.
        arguments << QStringLiteral("--window-at")
                  << QStringLiteral("%1,%2").arg(windowAt->x()).arg(windowAt->y());
    }
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        // One arg() call with both strings fills the places in a single pass, so a "%1" inside the
        // program's path is not replaced in turn.
        error = FromTable(CommandLineText::ProgramNotStarted).arg(program, process.errorString());
        return nullptr;
    }

    // The first line names the device: "virtual-screen listening on /dev/pts/3".
    QElapsedTimer waited;
    waited.start();
    // One deadline covers all the waits: output without a line end after 4000 ms leaves 6000 ms
    // for the rest. A full line is looked for first, so a program that printed its line and then
    // ended still counts as announced.
    while (!process.canReadLine()) {
        const qint64 left = kStartTimeoutMs - waited.elapsed();
        if (process.state() == QProcess::NotRunning || left <= 0) {
            break;
        }
        process.waitForReadyRead(static_cast<int>(left));
    }
    const QByteArray line = process.canReadLine() ? process.readLine() : QByteArray();
    const QString announced = Trimmed(line);
    // The prefix ends in a space, which trimming removes from a line that names no device, so such
    // a line fails here too.
    if (!announced.startsWith(QLatin1String(kAnnouncement))) {
        const QString reason = Trimmed(process.readAllStandardError());
        error = reason.isEmpty()
                    ? FromTable(CommandLineText::NoDeviceAnnounced).arg(program)
                    : FromTable(CommandLineText::NoDeviceAnnouncedBecause).arg(program, reason);
        return nullptr;  // the destructor stops it if it still runs
    }
    // sizeof counts the closing zero byte: 29 - 1 = 28 characters are skipped, which leaves
    // "/dev/pts/3".
    demo->device_ = announced.mid(static_cast<qsizetype>(sizeof kAnnouncement - 1));

    // Whatever it prints later is read as it comes, so its pipes never fill up.
    connect(&process, &QProcess::readyReadStandardOutput, demo.get(), &DemoScreen::TakeOutput);
    connect(&process, &QProcess::readyReadStandardError, demo.get(), [process = &process] {
        const QByteArray text = process->readAllStandardError();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    });
    // Bytes that came along with the announcement are already buffered and may bring no further
    // signal, so they are taken now.
    demo->TakeOutput();
    return demo;
}

// Also cleans up after a failed Start. It blocks the calling thread, for up to kStopTimeoutMs
// before the kill.
DemoScreen::~DemoScreen() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(kStopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished();
    }
}

void DemoScreen::TakeOutput() {
    pending_ += process_.readAllStandardOutput();
    // Only full lines leave the buffer: "ab\ncd" emits "ab" and keeps "cd" for the next read.
    // Decoding whole lines also keeps a UTF-8 character split between two reads intact.
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        emit linePrinted(line);
    }
}

std::unique_ptr<DemoScreen> StartDemo(const QString& program, QString& error,
                                      std::optional<QPoint> windowAt) {
    QString chosen = program;
    if (chosen.isEmpty()) {
        // getenv gives null when PATH is unset, and a string_view must not be built from null,
        // hence the empty view below.
        const char* path = std::getenv("PATH");
        const fs::path found = FindVirtualScreen(
            QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
            path == nullptr ? std::string_view() : std::string_view(path));
        if (found.empty()) {
            error = FromTable(CommandLineText::NoVirtualScreenProgram);
            return nullptr;
        }
        chosen = QFile::decodeName(QByteArray::fromStdString(found.string()));
    }
    const QString platform = QGuiApplication::platformName();
    const bool drawnOffscreen =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    return DemoScreen::Start(chosen, !drawnOffscreen, error, windowAt);
}

std::filesystem::path FindVirtualScreen(const std::filesystem::path& programDir,
                                        std::string_view searchPath) {
    const fs::path candidates[] = {programDir / ".." / "tools" / "virtual-screen" / kProgramName,
                                   programDir / kProgramName};
    for (const fs::path& candidate : candidates) {
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    while (!searchPath.empty()) {
        // For "/a:/b" the first pass takes "/a" and leaves "/b". The second finds no colon, so
        // both limits clip to the size, and the emptied path ends the loop.
        const std::size_t end = std::min(searchPath.find(':'), searchPath.size());
        const std::string_view folder = searchPath.substr(0, end);
        searchPath.remove_prefix(std::min(end + 1, searchPath.size()));
        // An empty entry means the working directory, which is no place to take a
        // program from unasked.
        if (!folder.empty() && IsExecutableFile(fs::path(folder) / kProgramName)) {
            return fs::path(folder) / kProgramName;
        }
    }
    return {};
}

}  // namespace screensetup
