#include "tools/screenctl/port_commands.h"

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "link/command_frame.h"
#include "link/printable_text.h"
#include "port/detected_ports.h"
#include "port/named_serial_port.h"
#include "port/port_name.h"
#include "port/serial_session.h"
#include "simulator/indicator_frames.h"
#include "simulator/reading_limits.h"
#include "simulator/weight_simulator.h"
#include "tools/screenctl/cancel_signals.h"
#include "tools/screenctl/exit_codes.h"

#if !defined(_WIN32)
#include "port/announce.h"
#endif

namespace screensetup::screenctl {
namespace {

constexpr FrameKind kSendKinds[] = {FrameKind::Link,     FrameKind::Clock,   FrameKind::Mode,
                                    FrameKind::Language, FrameKind::Text,    FrameKind::Picture,
                                    FrameKind::Logo,     FrameKind::NoSignal};

constexpr const char* kBaudHelp =
    "PC baud rate: an index 0-7 or a rate 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400";

struct PortOptions {
    std::string port;
    long baud = 0;  // the panel starts at 600 baud
};

void AddPortOptions(CLI::App& command, PortOptions& options) {
    command
        .add_option("--port", options.port,
#if defined(_WIN32)
                    "port: COMn (any n), a device path such as \\\\.\\COM3, or a screen on "
                    "the network: "
#else
                    "port: COMn (COM1 = /dev/ttyS0), a device path, or a screen on the network: "
#endif
                    "tcp://HOST:PORT (raw bytes) or rfc2217://HOST:PORT (Telnet, sets the remote "
                    "line to --baud 8N1); HOST is a name, an IPv4 address or [IPv6]")
        ->required()
        ->check([](const std::string& text) -> std::string {
            if (text.empty()) {
                return BadPortNameMessage("\"\"", "no name");
            }
            const PortName parsed = ParsePortName(text);
            return parsed.kind == PortName::Kind::Invalid
                       ? PrintableText(BadPortNameMessage(text, parsed.problem))
                       : std::string();
        });
    command.add_option("--baud", options.baud, kBaudHelp)
        ->capture_default_str()
        ->check(WholeNumberCheck())
        ->check([](const std::string& text) -> std::string {
            try {
                return BaudIndexFromOption(std::stol(text)) < 0 ? "not a PC baud rate" : "";
            } catch (const std::exception&) {
                return "not a number";
            }
        });
}

int ExitCodeFor(const SessionOutcome& outcome) {
    if (outcome.error.kind == PortErrorKind::BadName) {
        return kExitUsage;
    }
    switch (outcome.stage) {
        case SessionOutcome::Stage::Sent:
            return kExitOk;
        case SessionOutcome::Stage::Refused:
            return kExitRefused;
        case SessionOutcome::Stage::Cancelled:
            return kExitCancelled;
        default:
            return kExitPortError;
    }
}

// A port that tells whether a local device is being opened. That has no piece on the
// line to finish and holds no lock of ours yet, so a cancel signal that comes meanwhile
// ends the program at once: the serial port library reads the device's lock file, which
// another user may swap for a named pipe between our check of it and that read. (A
// screen on the network answers a cancel itself.)
class WatchedPort : public NamedSerialPort {
  public:
    explicit WatchedPort(std::shared_ptr<std::atomic<bool>> opening)
        : opening_(std::move(opening)) {}

    PortError Open(const std::string& name) override {
        *opening_ = ParsePortName(name).kind == PortName::Kind::Device;
        PortError error = NamedSerialPort::Open(name);
        *opening_ = false;
        return error;
    }

  private:
    std::shared_ptr<std::atomic<bool>> opening_;
};

[[noreturn]] void EndWhileOpening(const std::string& port) {
    std::cerr << "cancelled while opening " << PrintableText(port) << '\n';
    std::cerr.flush();
    std::_Exit(kExitCancelled);
}

// Runs the session on a worker thread while this one takes the cancel requests (see
// CancelRequests). A request only asks the session to stop after the piece on the line,
// and the session closes the port (and its lock) on its way out.
int Send(FrameKind kind, const FrameRequest& request, const PortOptions& options) {
    CancelRequests cancelRequests;

    std::string notes;
    SessionOutcome outcome;
    std::stop_source cancel;
    std::atomic<bool> finished{false};
    const auto opening = std::make_shared<std::atomic<bool>>(false);
    const SessionRequest sessionRequest{options.port, BaudIndexFromOption(options.baud),
                                        kind == FrameKind::Text};
    std::thread worker([&] {
        WatchedPort port(opening);
        SleepPause pause;
        SerialSession session(port, pause);
        outcome = session.Run(
            sessionRequest, [&] { return BuildRequestedFrame(kind, request, notes); }, {},
            cancel.get_token());
        finished = true;
    });
    while (!finished) {
        if (cancelRequests.Wait(std::chrono::milliseconds(20))) {
            if (*opening) {
                EndWhileOpening(options.port);
            }
            cancel.request_stop();
        }
    }
    worker.join();

    std::cerr << notes;
    const std::string line = outcome.Describe(options.port);
    (outcome.sent() ? std::cout : std::cerr) << PrintableText(line) << '\n';
    return ExitCodeFor(outcome);
}

// The simulator's view of a command line: fixed protocol and reading, no buttons.
class FixedReadingObserver : public SimulatorObserver {
  public:
    FixedReadingObserver(int protocol, int reading, std::string weight)
        : protocol_(protocol), reading_(reading), weight_(std::move(weight)) {}

    int ProtocolIndex() override { return protocol_; }
    int ReadingIndex() override { return reading_; }
    std::string TypedReading() override { return weight_; }
    void SetRunning(bool) override {}
    void SimulationEnded(const SimulationOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
        ended_ = true;
        endedSignal_.notify_all();
    }

    // Waits up to timeout for the run to end; true once it has.
    bool WaitEnded(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return endedSignal_.wait_for(lock, timeout, [this] { return ended_; });
    }
    SimulationOutcome Outcome() {
        std::lock_guard lock(mutex_);
        return outcome_;
    }

  private:
    const int protocol_;
    const int reading_;
    const std::string weight_;
    std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = false;
    SimulationOutcome outcome_;
};

int ExitCodeFor(const SimulationOutcome& outcome) {
    if (outcome.error.kind == PortErrorKind::BadName) {
        return kExitUsage;
    }
    switch (outcome.end) {
        case SimulationOutcome::End::Stopped:
            return kExitOk;
        case SimulationOutcome::End::Refused:
            return kExitRefused;
        default:
            return kExitPortError;
    }
}

struct SimulateOptions {
    PortOptions port;
    int protocol = 0;
    int reading = 0;
    std::string weight;  // a reading of any value, in place of --reading
    std::size_t frames = 0;
};

// Streams until the frame limit, an error, or a cancel request (see CancelRequests),
// taken on this thread, so nothing runs in the middle of the simulator's locks. A closed
// terminal ends the stream the same way, so the port's lock goes with it.
int Simulate(const SimulateOptions& options) {
    if (!options.weight.empty()) {
        if (const std::string why = IndicatorReadingRefusal(options.protocol, options.weight);
            !why.empty()) {
            std::cerr << "not started: " << PrintableText(why) << '\n';
            return kExitRefused;
        }
    } else if (!BuildIndicatorFrame(options.protocol, options.reading)) {
        std::cerr << "not started: no indicator frame for protocol " << options.protocol
                  << ", reading " << options.reading << '\n';
        return kExitRefused;
    }
    CancelRequests stopRequests;

    FixedReadingObserver panel(options.protocol, options.reading, options.weight);
    const auto opening = std::make_shared<std::atomic<bool>>(false);
    WeightSimulator simulator(panel, [opening] { return std::make_unique<WatchedPort>(opening); });
    simulator.Start(options.port.port, BaudIndexFromOption(options.port.baud), options.frames);
    while (!panel.WaitEnded(std::chrono::milliseconds(0))) {
        if (stopRequests.Wait(std::chrono::milliseconds(50))) {
            if (*opening) {
                EndWhileOpening(options.port.port);
            }
            simulator.Stop();
            simulator.Wait();
            panel.WaitEnded(std::chrono::seconds(5));
            break;
        }
    }
    simulator.Shutdown();
    const SimulationOutcome outcome = panel.Outcome();
    const std::string line = outcome.Describe(options.port.port);
    (outcome.end == SimulationOutcome::End::Stopped ? std::cout : std::cerr)
        << PrintableText(line) << '\n';
    return ExitCodeFor(outcome);
}

// Checked on the text itself: a converted value would let "-1" wrap round, and a count
// too large for the type would come back as "until Ctrl-C".
CLI::Validator FrameCountCheck() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::size_t count = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), count);
            if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
                count < 1) {
                return "must be a whole number of at least 1, not " + text;
            }
            return {};
        },
        "N >= 1");
}

int ListPorts() {
    constexpr int kComNames = 30;  // what the panel's port selector offers
    for (int n = 1; n <= kComNames; ++n) {
        const std::string name = "COM" + std::to_string(n);
        std::cout << name << '\t' << MapPortName(name) << '\n';
    }
    for (const DetectedPort& port : ListDetectedPorts()) {
        // The system's names and descriptions, printed so they cannot break the columns.
        std::cout << PrintableText(port.devicePath) << '\t' << PrintableText(port.description)
                  << '\t' << PrintableText(port.vidPid) << '\n';
    }
#if !defined(_WIN32)
    // A pseudo-terminal, which the system's list of serial ports never holds.
    if (const std::string virtualScreen = RunningVirtualScreenDevice(); !virtualScreen.empty()) {
        std::cout << PrintableText(virtualScreen) << "\tvirtual screen\t\n";
    }
#endif
    return kExitOk;
}

}  // namespace

int BaudIndexFromOption(long value) {
    if (value >= 0 && static_cast<std::size_t>(value) < BaudRateTable.size()) {
        return static_cast<int>(value);
    }
    for (std::size_t i = 0; i < BaudRateTable.size(); ++i) {
        if (static_cast<long>(BaudRateTable[i]) == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AddSendCommand(CLI::App& app, FrameRequest& request, int& exitCode) {
    CLI::App* send = app.add_subcommand(
        "send",
#if defined(_WIN32)
        "build a frame and send it to the screen, paced as the panel sends it; Ctrl-C, "
        "Ctrl-Break or closing the console stop it after the piece on the line (exit 130)");
#else
        "build a frame and send it to the screen, paced as the panel sends it; Ctrl-C, SIGTERM "
        "or SIGHUP stop it after the piece on the line (exit 130)");
#endif
    send->require_subcommand(1);
    auto options = std::make_shared<PortOptions>();
    for (const FrameKind kind : kSendKinds) {
        CLI::App* sub = send->add_subcommand(FrameKindName(kind), FrameDescription(kind));
        AddPortOptions(*sub, *options);
        AddFrameOptions(*sub, kind, request);
        sub->callback(
            [&exitCode, &request, options, kind] { exitCode = Send(kind, request, *options); });
    }
}

void AddSimulateCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<SimulateOptions>();
    CLI::App* simulate = app.add_subcommand(
        "simulate",
        "stream a weighing indicator's frames: one frame, then 100 ms, until --frames or Ctrl-C");
    AddPortOptions(*simulate, options->port);
    simulate->add_option("--protocol", options->protocol, "indicator protocol index 0-2")
        ->required()
        ->check(WholeNumberCheck());
    auto* reading = simulate
                        ->add_option("--reading", options->reading,
                                     "reading index: 0=0.000 1=123 2=+1.23 3=-123 4=100000")
                        ->check(WholeNumberCheck());
    auto* weight = simulate->add_option(
        "--weight", options->weight,
        "any reading instead: a sign, digits and at most one decimal point (\"-12.5\"); "
        "protocol 1 shows 7 characters with sign and point, protocols 2 and 3 six digits with "
        "at most 5 decimals");
    weight->excludes(reading);

    simulate
        ->add_option("--frames", options->frames,
                     "stop after N frames, N >= 1 (default: until Ctrl-C)")
        ->check(FrameCountCheck());
    simulate->callback([&exitCode, options, reading, weight] {
        if (reading->count() + weight->count() == 0) {
            throw CLI::RequiredError("--reading or --weight");
        }
        exitCode = Simulate(*options);
    });
}

void AddPortsCommand(CLI::App& app, int& exitCode) {
    CLI::App* ports = app.add_subcommand(
        "ports",
        "list the port names COM1-COM30 with their devices, then the ports the system detects "
        "(device, description, VID:PID) and a running virtual screen's device, one per line, "
        "tab-separated");
    ports->callback([&exitCode] { exitCode = ListPorts(); });
}

}  // namespace screensetup::screenctl
