// virtual-screen: a stand-in for the LED screen. It listens on a fresh pseudo-terminal
// (or a real port), decodes every command frame and indicator reading it receives, and
// draws the dot matrix with a log of frames, or with --headless prints one JSON line per
// event. It runs until SIGINT or SIGTERM, or until its window is closed.
//
// With --screenshot FILE it draws its window to a PNG file once the frames have stopped
// coming for --screenshot-after milliseconds, and ends.
//
// Exit codes: 0 ended cleanly, 1 the screenshot could not be written, 2 usage error, 3 the
// link could not be made, 4 the device could not be opened or failed.
#include <QApplication>
#include <QCoreApplication>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "decoder/frame_decoder.h"
#include "port/announce.h"
#include "port/serial_port.h"
#include "tools/virtual-screen/announce.h"
#include "tools/virtual-screen/event_format.h"
#include "tools/virtual-screen/pty_device.h"
#include "tools/virtual-screen/screen_window.h"

namespace screensetup::virtual_screen {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitScreenshot = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;
constexpr int kExitDevice = 4;

// A frame still unfinished after this long without a byte was cut short. On a
// pseudo-terminal a piece arrives at once and the sender then waits its line time and its
// pause: at 600 baud 2.13 s for 128 bytes and 500 ms, so the wait is well beyond that.
constexpr int kQuietMs = 3500;

struct Options {
    std::optional<std::string> port;
    std::uint32_t baud = 600;
    std::optional<std::string> link;
    int columns = 64;
    bool headless = false;
    std::optional<std::string> screenshot;
    int screenshotAfterMs = 1000;
};

// SIGINT and SIGTERM end the event loop through a pipe, the one safe way out of a handler.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
}

bool CatchEndSignals() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    // A reader of our output that goes away must not kill us before the link is removed.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Prints one line and flushes it; false once nobody reads our output any more.
bool PrintLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
           std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

int Run(const Options& options, int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (options.headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    if (!CatchEndSignals()) {
        std::cerr << "virtual-screen: cannot set up signal handling\n";
        return kExitDevice;
    }

    PtyDevice pty;
    QSerialPort port;
    std::string device;
    std::string error;
    if (options.port) {
        device = MapPortName(*options.port);
        port.setPortName(QString::fromStdString(device));
        if (!port.open(QIODevice::ReadOnly) ||
            !port.setBaudRate(static_cast<qint32>(options.baud)) ||
            !port.setDataBits(QSerialPort::Data8) || !port.setParity(QSerialPort::NoParity) ||
            !port.setStopBits(QSerialPort::OneStop)) {
            std::cerr << "virtual-screen: cannot open " << device << ": "
                      << port.errorString().toStdString() << '\n';
            return kExitDevice;
        }
    } else if (!pty.Open(error)) {
        std::cerr << "virtual-screen: " << error << '\n';
        return kExitDevice;
    } else {
        device = pty.slavePath();
    }

    // Only a pseudo-terminal is announced: a real port is wired to its sender already.
    std::filesystem::path link;
    if (!options.port) {
        link = options.link ? std::filesystem::path(*options.link) : VirtualScreenAnnouncePath();
        if (!options.link && PrepareDefaultLinkFolder(link, error).empty()) {
            std::cerr << "virtual-screen: " << error << '\n';
            link.clear();
        } else if (!AnnounceDevice(link, device, error)) {
            std::cerr << "virtual-screen: " << error << '\n';
            if (options.link) {
                return kExitRefused;
            }
            link.clear();
        }
    }

    int exitCode = kExitOk;
    PrintLine("virtual-screen listening on " + device);

    std::unique_ptr<ScreenWindow> window;
    if (!options.headless) {
        window = std::make_unique<ScreenWindow>(options.columns, device);
        window->show();
    }
    // The screenshot waits until the frames have stopped coming for a while, so a script
    // that sends them needs no timing of its own.
    QTimer screenshotDue;
    screenshotDue.setSingleShot(true);
    screenshotDue.setInterval(options.screenshotAfterMs);
    if (options.screenshot) {
        QObject::connect(&screenshotDue, &QTimer::timeout, [&] {
            const QString file = QString::fromStdString(*options.screenshot);
            if (!window->grab().save(file, "PNG")) {
                std::cerr << "virtual-screen: cannot write " << *options.screenshot << '\n';
                exitCode = kExitScreenshot;
            }
            app->quit();
        });
        screenshotDue.start();
    }
    FrameDecoder decoder;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietMs);
    const auto deliver = [&](const std::vector<DecodedEvent>& events) {
        for (const auto& event : events) {
            const std::string time = LocalTimeText();
            if (window) {
                window->Show(event, time);
            } else if (!PrintLine(FormatEventJson(event, time))) {
                app->quit();
                return;
            }
        }
    };
    const auto take = [&](std::span<const std::uint8_t> bytes) {
        if (screenshotDue.isActive()) {
            screenshotDue.start();  // counted from the last byte, also within a frame
        }
        deliver(decoder.Feed(bytes));
        if (decoder.HasPending()) {
            quiet.start();
        } else {
            quiet.stop();
        }
    };
    QObject::connect(&quiet, &QTimer::timeout, [&] { deliver(decoder.Flush()); });

    const auto deviceFailed = [&](const std::string& why) {
        std::cerr << "virtual-screen: " << device << ": " << why << '\n';
        exitCode = kExitDevice;
        app->quit();
    };
    std::unique_ptr<QSocketNotifier> ptyReady;
    if (options.port) {
        QObject::connect(&port, &QSerialPort::readyRead, [&] {
            const QByteArray bytes = port.readAll();
            take(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size())));
        });
        QObject::connect(&port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError) {
                deviceFailed(port.errorString().toStdString());
            }
        });
    } else {
        ptyReady = std::make_unique<QSocketNotifier>(pty.masterFd(), QSocketNotifier::Read);
        QObject::connect(ptyReady.get(), &QSocketNotifier::activated, [&] {
            std::array<std::uint8_t, 4096> buffer;
            for (;;) {
                const long got = pty.Read(buffer.data(), buffer.size());
                if (got < 0) {
                    ptyReady->setEnabled(false);
                    deviceFailed("read failed");
                    return;
                }
                if (got == 0) {
                    return;
                }
                take(std::span(buffer).first(static_cast<std::size_t>(got)));
            }
        });
    }
    QSocketNotifier endSignal(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&endSignal, &QSocketNotifier::activated, [&] { app->quit(); });

    app->exec();

    if (!window) {
        deliver(decoder.Flush());
    }
    window.reset();
    if (!link.empty()) {
        WithdrawDevice(link, device);
    }
    return exitCode;
}

}  // namespace
}  // namespace screensetup::virtual_screen

int main(int argc, char** argv) {
    using namespace screensetup::virtual_screen;
    Options options;
    CLI::App cli{
        "virtual-screen: a stand-in for the LED screen. Listens on a fresh pseudo-terminal "
        "(or --port), decodes every frame and indicator reading, and draws the dot matrix "
        "with a log of frames.\n"
        "Exit codes: 0 ended cleanly, 1 the screenshot could not be written, 2 usage error, "
        "3 the announcement could not be made, 4 the device could not be opened or failed."};
    cli.name("virtual-screen");
    cli.add_option("--port", options.port,
                   "read a real serial port instead (\"COM1\" or a device path)");
    cli.add_option("--baud", options.baud, "the port's rate, with --port")
        ->capture_default_str()
        ->check(CLI::Range(50u, 4000000u));
    cli.add_option("--announce,--link", options.link,
                   "the symbolic link that announces the pseudo-terminal (default: "
                   "$XDG_RUNTIME_DIR/screensetup/virtual-screen, else a per-user folder under "
                   "the temporary folder)")
        ->excludes("--port");
    cli.add_option("--columns", options.columns, "columns of the dot matrix")
        ->capture_default_str()
        ->check(CLI::Range(8, 1024));
    CLI::Option* headless =
        cli.add_flag("--headless", options.headless,
                     "no window: print one JSON line per frame, reading or error");
    cli.add_option("--screenshot", options.screenshot,
                   "draw the window to this PNG file once frames have stopped coming for "
                   "--screenshot-after milliseconds, then end")
        ->excludes(headless);
    cli.add_option("--screenshot-after", options.screenshotAfterMs,
                   "milliseconds without a frame before the screenshot (counted from the start "
                   "while none has come)")
        ->capture_default_str()
        ->check(CLI::Range(0, 600000))
        ->needs("--screenshot");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int shown = cli.exit(e);
        return shown == 0 ? kExitOk : kExitUsage;
    }
    // Qt sees only the program name: every option here is ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    return Run(options, qtArgc, qtArgv);
}
