// virtual-screen: a stand-in for the LED screen. It listens on a fresh pseudo-terminal
// (or a real port), decodes every command frame and indicator reading it receives, and
// draws the dot matrix with a log of frames, or with --headless prints one JSON line per
// event. It runs until SIGINT or SIGTERM, or until its window is closed.
//
// With --listen [HOST:]PORT it is a screen on the network instead: it takes raw TCP
// connections, one sender at a time (see listen_server.h); the next waits until the first
// disconnects or has sent nothing for --idle-timeout seconds.
//
// Every event carries when its pieces arrived, the device's line settings at the time
// (for a terminal device) and whether the pieces came far enough apart for the screen.
//
// With --screenshot FILE it draws its window to a PNG file once the frames have stopped
// coming for --screenshot-after milliseconds, and ends.
//
// Exit codes: 0 ended cleanly, 1 the screenshot could not be written, 2 usage error, 3 the
// link could not be made, 4 the device could not be opened or failed.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoder/frame_decoder.h"
#include "files/atomic_file.h"
#include "files/regular_file.h"
#include "port/announce.h"
#include "port/port_access.h"
#include "port/port_name.h"
#include "port/serial_port.h"
#include "profile/profile_text.h"
#include "tools/virtual-screen/announce.h"
#include "tools/virtual-screen/event_format.h"
#include "tools/virtual-screen/json_events.h"
#include "tools/virtual-screen/line_settings.h"
#include "tools/virtual-screen/listen_server.h"
#include "tools/virtual-screen/piece_timing.h"
#include "tools/virtual-screen/pty_device.h"
#include "tools/virtual-screen/screen_window.h"
#include "tools/virtual-screen/state_profile.h"

namespace screensetup::virtual_screen {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitScreenshot = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;
constexpr int kExitDevice = 4;

// The longest the device is read before the event loop runs again, so that a flood of
// bytes never keeps SIGTERM or the window waiting.
constexpr int kReadSliceMs = 5;

struct Options {
    std::optional<std::string> port;
    std::optional<std::string> listen;
    int idleTimeoutS = 10;  // --listen: a sender quiet this long gives up its turn
    std::uint32_t baud = 600;
    std::optional<std::string> link;
    int columns = 64;
    bool headless = false;
    std::optional<std::string> screenshot;
    int screenshotAfterMs = 1000;
    std::vector<int> windowAt;  // x, y of the window's top-left corner; empty: the system's choice
    std::optional<std::string> state;  // the file that holds what was received, as a profile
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

// Writes one line, unflushed; false once nobody reads our output any more.
bool WriteLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
           std::fputc('\n', stdout) != EOF;
}

// Prints one line and flushes it.
bool PrintLine(const std::string& line) {
    return WriteLine(line) && std::fflush(stdout) == 0;
}

struct ListenAddress {
    std::string host;  // empty: every address of this machine
    std::uint16_t port = 0;
};

// [HOST:]PORT for --listen; HOST as in a port name ([::1] for IPv6), PORT 0 lets the
// system choose one. Empty problem when it reads.
ListenAddress ParseListenAddress(const std::string& text, std::string& problem) {
    ListenAddress address;
    const std::size_t colon = text.rfind(':');
    const std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(portText) > 65535) {
        problem = "not a port number: \"" + portText + "\"";
        return address;
    }
    address.port = static_cast<std::uint16_t>(std::stoul(portText));
    if (colon != std::string::npos) {
        // The host is read as a port name's host is.
        const PortName name = ParsePortName("tcp://" + text.substr(0, colon) + ":1");
        if (name.kind != PortName::Kind::Network) {
            problem = name.problem;
            return address;
        }
        address.host = name.address.host;
    }
    return address;
}

// The address to listen on, or null when the host cannot be resolved.
std::optional<QHostAddress> ResolveListenHost(const std::string& host) {
    if (host.empty()) {
        return QHostAddress(QHostAddress::Any);
    }
    QHostAddress literal;
    if (literal.setAddress(QString::fromStdString(host))) {
        return literal;
    }
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    if (info.addresses().isEmpty()) {
        return std::nullopt;
    }
    return info.addresses().front();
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
    std::unique_ptr<ListenServer> listener;
    std::string device;
    std::string error;
    if (options.listen) {
        const ListenAddress address = ParseListenAddress(*options.listen, error);
        const std::optional<QHostAddress> host =
            error.empty() ? ResolveListenHost(address.host) : std::nullopt;
        if (!error.empty() || !host) {
            std::cerr << "virtual-screen: cannot listen on " << *options.listen << ": "
                      << (error.empty() ? "host not found" : error) << '\n';
            return kExitUsage;
        }
        listener = std::make_unique<ListenServer>(std::chrono::seconds(options.idleTimeoutS));
        if (!listener->Listen(*host, address.port, error)) {
            std::cerr << "virtual-screen: cannot listen on " << *options.listen << ": " << error
                      << '\n';
            return kExitDevice;
        }
        // The name a sender on this machine reaches it by.
        std::string hostText = address.host.empty() ? "localhost" : address.host;
        if (listener->address().protocol() == QAbstractSocket::IPv6Protocol &&
            !address.host.empty()) {
            hostText = "[" + hostText + "]";
        }
        device = "tcp://" + hostText + ":" + std::to_string(listener->port());
    } else if (options.port) {
        device = MapPortName(*options.port);
        // QSerialPort reads the device's lock file before it opens the device, following
        // links and to the end: one that is not a small regular file (a named pipe
        // another user planted in the lock folder) counts as held and is never read.
        if (const auto lock = FindPortLock(device); lock && !lock->oddity.empty()) {
            std::cerr << "virtual-screen: cannot open " << device << ": "
                      << DescribePortLock(device, *lock) << '\n';
            return kExitDevice;
        }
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

    // Only a pseudo-terminal is announced: a real port is wired to its sender already, and
    // a network screen is reached by its address.
    std::filesystem::path link;
    if (!options.port && !options.listen) {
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
        // A screenshot is drawn whole, whatever room the desktop has.
        if (!options.screenshot) {
            if (options.windowAt.size() == 2) {
                window->PlaceAt(QPoint(options.windowAt[0], options.windowAt[1]));
            } else {
                window->FitToDesktop();
            }
        }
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
    // The device whose line settings are the senders': the pseudo-terminal's slave side,
    // or the real port; a socket has none.
    const int lineDevice = options.listen ? -1
                           : options.port ? static_cast<int>(port.handle())
                                          : pty.slaveFd();
    PieceTimer pieceTimer(options.baud);
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(static_cast<int>(QuietLimit(LineFormat{options.baud}).count()));
    // The lines of one delivery go out with one flush: a flood of events then costs one
    // write, not one per event.
    // Runs of one garbage event make one line; a held line goes out when something else
    // comes, or a moment after the last of the run.
    FoldingJsonWriter json(WriteLine);
    QTimer foldDue;
    foldDue.setSingleShot(true);
    foldDue.setInterval(100);
    ReceivedProfile received;
    const auto saveState = [&] {
        std::string why;
        if (options.state &&
            !WriteFileAtomically(*options.state, WriteProfileText(received.profile()), &why)) {
            std::cerr << "virtual-screen: --state: " << why << '\n';
        }
    };
    saveState();
    const auto deliver = [&](const std::vector<DecodedEvent>& events) {
        bool printed = true;
        bool changed = false;
        const std::string time = LocalTimeText();  // the events of one read came together
        for (const auto& event : events) {
            changed = received.Take(event) || changed;
            const EventTiming timing = pieceTimer.Take(event);
            if (window) {
                window->Show(event, time, DescribeTiming(timing));
            } else if (printed) {
                printed = json.Add(event, time, &timing);
            }
        }
        if (changed) {
            saveState();
        }
        if (!window && (!printed || std::fflush(stdout) != 0)) {
            app->quit();
        }
        if (json.holding() && !foldDue.isActive()) {
            foldDue.start();
        }
    };
    QObject::connect(&foldDue, &QTimer::timeout, [&] {
        if (!json.Flush() || std::fflush(stdout) != 0) {
            app->quit();
        }
    });
    std::optional<std::chrono::nanoseconds> keptAfterRead = TimeKeptWaiting();
    const auto take = [&](std::span<const std::uint8_t> bytes) {
        if (screenshotDue.isActive()) {
            screenshotDue.start();  // counted from the last byte, also within a frame
        }
        const std::optional<LineFormat> line = ReadLineFormat(lineDevice);
        quiet.setInterval(
            static_cast<int>(QuietLimit(line.value_or(LineFormat{options.baud})).count()));
        // What the run queue cost since the previous read was handled bounds how late
        // this read is stamped on a busy machine.
        const std::optional<std::chrono::nanoseconds> kept = TimeKeptWaiting();
        const auto heldBack =
            kept && keptAfterRead
                ? std::chrono::duration_cast<std::chrono::milliseconds>(*kept - *keptAfterRead)
                : std::chrono::milliseconds{0};
        pieceTimer.Record({bytes.size(), ArrivalClock::now(), LocalTimeText(), line, heldBack});
        deliver(decoder.Feed(bytes));
        if (decoder.HasPending()) {
            quiet.start();
        } else {
            quiet.stop();
        }
        keptAfterRead = TimeKeptWaiting();
    };
    QObject::connect(&quiet, &QTimer::timeout, [&] { deliver(decoder.Flush()); });

    const auto deviceFailed = [&](const std::string& why) {
        std::cerr << "virtual-screen: " << device << ": " << why << '\n';
        exitCode = kExitDevice;
        app->quit();
    };
    std::unique_ptr<QSocketNotifier> ptyReady;
    if (listener) {
        ListenServer::Handlers handlers;
        handlers.bytes = take;
        handlers.turnEnded = [&] {
            deliver(decoder.Flush());  // a frame cut short ends with its sender
            quiet.stop();
        };
        handlers.note = [](const std::string& line) {
            std::cerr << "virtual-screen: " << line << '\n';
        };
        handlers.dropped = [&](const std::string& sender, std::size_t bytes,
                               const std::string& why) {
            std::cerr << "virtual-screen: sender " << sender << ": " << bytes
                      << " bytes not decoded: " << why << '\n';
            if (!window && !PrintLine(FormatDroppedJson(LocalTimeText(), sender, bytes, why))) {
                app->quit();
            }
        };
        listener->SetHandlers(std::move(handlers));
    } else if (options.port) {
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
            // Reads for one time slice at most, then lets the event loop run (signals, the
            // window); the notifier comes back at once while bytes are still waiting.
            std::array<std::uint8_t, 4096> buffer;
            QElapsedTimer slice;
            slice.start();
            while (!slice.hasExpired(kReadSliceMs)) {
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

    // The last events: what the sender whose turn it was had sent, and the frame it left
    // half-sent; what waiting senders sent is reported as dropped. The listener then lets
    // go of every connection before what its handlers use is gone.
    if (listener) {
        listener->Finish();
        listener.reset();
    }
    deliver(decoder.Flush());
    json.Flush();
    std::fflush(stdout);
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
        "(or --port, or on TCP with --listen), decodes every frame and indicator reading, and "
        "draws the dot matrix with a log of frames. Each frame is reported with the arrival "
        "time of its pieces, the device's line settings, and a pacing verdict.\n"
        "Exit codes: 0 ended cleanly, 1 the screenshot could not be written, 2 usage error, "
        "3 the announcement could not be made, 4 the device could not be opened or failed."};
    cli.name("virtual-screen");
    cli.add_option("--port", options.port,
                   "read a real serial port instead (\"COM1\" or a device path)");
    cli.add_option("--listen", options.listen,
                   "be a screen on the network: take raw TCP connections on [HOST:]PORT "
                   "(HOST a name, an IPv4 address or [IPv6]; all addresses when left out; "
                   "PORT 0 picks a free one), one sender at a time")
        ->excludes("--port");
    cli.add_option("--idle-timeout", options.idleTimeoutS,
                   "with --listen, the seconds a sender may send nothing before its connection "
                   "is closed so the next sender gets its turn")
        ->capture_default_str()
        ->check(CLI::Range(1, 86400))
        ->needs("--listen");
    cli.add_option("--baud", options.baud,
                   "the port's rate with --port; with --listen the rate the pacing verdict "
                   "times the line by")
        ->capture_default_str()
        ->check(CLI::Range(50u, 4000000u));
    cli.add_option("--announce,--link", options.link,
                   "the symbolic link that announces the pseudo-terminal (default: "
                   "$XDG_RUNTIME_DIR/screensetup/virtual-screen, else a per-user folder under "
                   "the temporary folder)")
        ->excludes("--port")
        ->excludes("--listen");
    cli.add_option("--columns", options.columns, "columns of the dot matrix")
        ->capture_default_str()
        ->check(CLI::Range(8, 1024));
    CLI::Option* headless =
        cli.add_flag("--headless", options.headless,
                     "no window: print one JSON line per frame, reading or error");
    cli.add_option("--state", options.state,
                   "keep in this file what the screen has been sent (link settings, clock, "
                   "display mode, message dots, pictures, language) as a screen profile, "
                   "rewritten whole after every frame that changes it");
    cli.add_option("--window-at", options.windowAt,
                   "place the window's top-left corner at X,Y on the desktop, shrinking the "
                   "window where needed to fit the desktop from there (the panel's --demo "
                   "puts it beside the panel)")
        ->delimiter(',')
        ->expected(2)
        ->excludes(headless);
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
    // Writing a screenshot into a named pipe would wait for a reader for ever.
    if (options.screenshot) {
        if (const auto why = screensetup::NotRegularFileReason(*options.screenshot)) {
            std::cerr << "virtual-screen: --screenshot: " << *why << '\n';
            return kExitUsage;
        }
    }
    // Qt sees only the program name: every option here is ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    return Run(options, qtArgc, qtArgv);
}
