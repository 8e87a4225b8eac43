/*
 * Prints the start-up values as a profile for `profile new`, and sends profiles to many screens in
 * one run for `apply`. An apply run plans before it sends: PlanJobs turns the profile or site file
 * into a list of jobs with their frames already built, KeepWhatIsOwed cuts that list down for
 * --retry, and ScreensAtOnce bounds how many run together. ApplyProfiles then works through the
 * jobs on a worker thread while the calling thread polls for cancel requests and redraws the
 * progress line. The two threads meet in ApplyProgress, under its mutex, and in an atomic byte
 * count. The reports are read only after the worker has been joined, and they decide the exit
 * code.
 */
#include "tools/screenctl/profile_commands.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "files/path_text.h"
#include "files/program_folder.h"
#include "link/number_text.h"
#include "link/printable_text.h"
#include "panel/panel_profile.h"
#include "port/named_serial_port.h"
#include "port/net_socket.h"
#include "port/port_name.h"
#include "port/port_trace.h"
#include "profile/fleet_report.h"
#include "profile/profile_file.h"
#include "profile/profile_send.h"
#include "profile/profile_text.h"
#include "profile/site_file.h"
#include "text/font_folder.h"
#include "tools/screenctl/cancel_signals.h"
#include "tools/screenctl/exit_codes.h"
#include "tools/screenctl/frame_request.h"
#include "tools/screenctl/port_commands.h"
#include "tools/screenctl/site_profiles.h"
#include "tools/screenctl/system_limits.h"

namespace screensetup::screenctl {
namespace {

// The command line of `apply`, bound field by field in AddApplyCommand. Either profile and ports
// are filled or site is; PlanJobs takes an empty site to mean the first form.
struct ApplyOptions {
    std::string profile;
    std::vector<std::string> ports;
    std::string site;
    // Used with --port only, as each screen of a site file brings its own rate. The default 0 is
    // read as an index, not as a rate.
    long baud = 0;
    std::size_t parallel = 0;  // 0: every screen at once
    bool json = false;
    bool jsonLines = false;
    std::optional<std::string> fonts;
    std::vector<std::string> only;  // part names; empty: every part
    std::string retry;              // a report of an earlier run
    int retries = 0;
    double retryPause = 5;  // seconds
};

// The descriptors kept for the program itself: its output, its files, a name look-up.
constexpr std::size_t kOwnDescriptors = 32;
// How long the first screens' starts are spread over: the shortest pause between pieces.
constexpr std::chrono::milliseconds kStartSpread{200};

// A file's name as printed: a site file's text may put any bytes in it.
std::string Shown(const std::filesystem::path& file) {
    return PrintableText(PathToUtf8(file));
}

// Reads and builds the profile in file; nothing, with the reason, when it is refused.
std::shared_ptr<const PreparedProfile> PrepareProfile(const std::filesystem::path& file,
                                                      const std::filesystem::path& fonts,
                                                      std::string& why) {
    const std::optional<std::string> text = ReadProfileFile(file, why);
    if (!text) {
        return nullptr;
    }
    ProfileReadOutcome read = ReadProfileText(*text);
    if (!read.read()) {
        why = Shown(file) + ": " + read.refusal;
        return nullptr;
    }
    // Filled in while still mutable and handed out as pointer to const, so that all the jobs of
    // one profile can share the copy without changing it.
    auto prepared = std::make_shared<PreparedProfile>();
    prepared->profile = std::move(read.profile);
    prepared->frames = BuildProfileFrames(prepared->profile, fonts, FormatClockTextsNow());
    if (!prepared->frames.built()) {
        // The message's frame is refused with the line of the message that does not fit.
        const bool message = prepared->frames.refusal.starts_with(
            std::string(ProfilePartName(ProfilePart::TextMessage)) + ": ");
        why = Shown(file) + ": " +
              (message && read.messageLine > 0 ? "line " + std::to_string(read.messageLine) + ": "
                                               : std::string()) +
              prepared->frames.refusal;
        return nullptr;
    }
    // Characters that cannot be drawn do not refuse the profile: the notes go to the error stream,
    // which keeps a JSON report on the output intact, and the frames are used as built.
    const TextFrameOutcome& glyphs = prepared->frames.text;
    if (glyphs.missingGlyphs > 0) {
        std::cerr << "note: " << Shown(file) << ": " << glyphs.missingGlyphs
                  << " character(s) are in no font file in " << Shown(fonts)
                  << " and are drawn blank\n";
    }
    if (glyphs.unusableGlyphs > 0) {
        std::cerr << "note: " << Shown(file) << ": " << glyphs.unusableGlyphs
                  << " character(s) have a glyph record that cannot be used and are drawn "
                     "blank, first "
                  << PrintableText(glyphs.firstUnusable.Describe()) << '\n';
    }
    return prepared;
}

// Says what is wrong with a port name, or returns an empty string for a usable one. That is the
// form a CLI11 check expects, so --port uses it directly and PlanJobs calls it for the names in a
// site file. An empty name is caught first so that the message can show a pair of quotes.
std::string PortNameProblem(const std::string& port) {
    if (port.empty()) {
        return BadPortNameMessage("\"\"", "no name");
    }
    const PortName parsed = ParsePortName(port);
    return parsed.kind == PortName::Kind::Invalid
               ? PrintableText(BadPortNameMessage(port, parsed.problem))
               : std::string();
}

// The screens to serve, every profile read and built first, so that a refused one sends
// nothing anywhere. Returns the exit code of a refusal, or kExitOk.
int PlanJobs(const ApplyOptions& options, std::vector<ScreenJob>& jobs) {
    ProfileParts parts = AllProfileParts();
    if (!options.only.empty()) {
        parts.reset();
        for (const std::string& name : options.only) {
            // The dereference relies on the check of --only, which has already turned away each
            // name that ProfilePartFromName does not know. A part named twice just sets the same
            // bit again.
            parts.set(static_cast<std::size_t>(*ProfilePartFromName(name)));
        }
    }
    std::optional<std::filesystem::path> given;
    if (options.fonts) {
        given = PathFromUtf8(*options.fonts);
    }
    const std::filesystem::path fonts = ChooseFontFolder(given, std::filesystem::current_path(),
                                                         InstalledFontFolders(ProgramFolder()));
    std::string why;
    if (options.site.empty()) {
        const auto profile = PrepareProfile(PathFromUtf8(options.profile), fonts, why);
        if (!profile) {
            std::cerr << "refused: " << PrintableText(why) << '\n';
            return kExitRefused;
        }
        for (const std::string& port : options.ports) {
            // Without a site file the port doubles as the screen's name, so a later --retry finds
            // the screen in the report by its port.
            jobs.push_back({port, port, BaudIndexFromOption(options.baud), profile, parts});
        }
        return kExitOk;
    }
    const std::optional<std::string> text = ReadProfileFile(PathFromUtf8(options.site), why);
    if (!text) {
        std::cerr << "refused: " << PrintableText(why) << '\n';
        return kExitRefused;
    }
    const SiteReadOutcome site = ReadSiteText(*text);
    if (!site.read()) {
        std::cerr << "refused: " << PrintableText(options.site) << ": " << site.refusal << '\n';
        return kExitRefused;
    }
    // A profile named by several screens is read and built once.
    const std::filesystem::path folder = PathFromUtf8(options.site).parent_path();
    SiteProfiles profiles([&fonts](const std::filesystem::path& file, std::string& reason) {
        return PrepareProfile(file, fonts, reason);
    });
    for (const SiteScreen& screen : site.screens) {
        // The check on --port does not see names that come from a site file, so they are checked
        // here, before the screen's profile is looked at. The text in problem is already
        // printable.
        if (const std::string problem = PortNameProblem(screen.port); !problem.empty()) {
            std::cerr << "refused: " << PrintableText(options.site) << ": screen "
                      << PrintableText(screen.name) << ": " << problem << '\n';
            return kExitUsage;
        }
        const auto profile = profiles.Get(folder / PathFromUtf8(screen.profile), why);
        if (!profile) {
            std::cerr << "refused: screen " << PrintableText(screen.name) << ": "
                      << PrintableText(why) << '\n';
            return kExitRefused;
        }
        jobs.push_back({screen.name, screen.port, screen.pcBaudIndex, profile, parts});
    }
    return kExitOk;
}

// Sums up the run in one exit code. A cancelled screen decides it at once, even when other screens
// failed before it in the list. A report that is neither complete nor cancelled must hold at least
// one part, because its last part is read for the stage where the screen stopped.
int ExitCodeFor(const std::vector<ScreenReport>& reports) {
    int code = kExitOk;
    for (const ScreenReport& report : reports) {
        if (report.cancelled()) {
            return kExitCancelled;
        }
        if (!report.complete()) {
            const SessionOutcome& last = report.parts.back().outcome;
            code = last.stage == SessionOutcome::Stage::Refused && code == kExitOk ? kExitRefused
                                                                                   : kExitPortError;
        }
    }
    return code;
}

// Keeps of jobs only what the report of an earlier run says each screen still needs (see
// ReportedScreen::Owed), within the parts asked now. Returns the exit code of a refusal, or
// kExitOk.
int KeepWhatIsOwed(const std::string& reportFile, std::vector<ScreenJob>& jobs) {
    std::string why;
    const std::optional<std::string> text = ReadProfileFile(PathFromUtf8(reportFile), why);
    if (!text) {
        std::cerr << "refused: " << PrintableText(why) << '\n';
        return kExitRefused;
    }
    const FleetReportReadOutcome report = ReadFleetReport(*text);
    const std::string shown = PrintableText(reportFile);
    if (!report.read()) {
        std::cerr << "refused: " << shown << ": " << PrintableText(report.refusal) << '\n';
        return kExitRefused;
    }
    // Points into report.screens, so report has to stay alive and unchanged while the map is used.
    // If the report names a screen twice, the later entry counts.
    std::map<std::string, const ReportedScreen*> byName;
    for (const ReportedScreen& screen : report.screens) {
        byName[screen.name] = &screen;
    }
    std::vector<ScreenJob> owed;
    std::size_t unknown = 0;
    for (ScreenJob& job : jobs) {
        const auto found = byName.find(job.name);
        if (found == byName.end()) {
            ++unknown;
            continue;
        }
        // Only parts that are both asked now and still owed remain: with --only clock,text and a
        // screen that is owed text and picture, text alone is sent.
        job.parts &= found->second->Owed();
        // Taking out each match leaves in the map just the screens of the report that were not
        // given this time, which the second note counts. The erase also means that a second job of
        // the same name finds nothing and is counted as unknown.
        byName.erase(found);
        // A screen that owes none of the parts asked is dropped without a note.
        if (job.parts.any()) {
            owed.push_back(std::move(job));
        }
    }
    if (unknown > 0) {
        std::cerr << "note: " << unknown << " screen(s) are not in " << shown
                  << " and are left alone\n";
    }
    if (!byName.empty()) {
        std::cerr << "note: " << byName.size() << " screen(s) of " << shown
                  << " are no longer given, first " << PrintableText(byName.begin()->first) << '\n';
    }
    jobs = std::move(owed);
    return kExitOk;
}

// Descriptors one screen holds at most: a socket, or a device and its lock file.
std::size_t DescriptorsFor(const ScreenJob& job) {
    return ParsePortName(job.port).kind == PortName::Kind::Network ? 1 : 2;
}

// How many screens are served at once: as asked (every one by default), no more than the
// open-file limit allows; the rest wait their turn.
std::size_t ScreensAtOnce(const ApplyOptions& options, const std::vector<ScreenJob>& jobs) {
    const std::size_t asked = options.parallel == 0 ? jobs.size() : options.parallel;
    // Every screen is budgeted like the most demanding one: a single serial port among network
    // screens raises the figure from 1 to 2 for all of them.
    std::size_t most = 1;
    for (const ScreenJob& job : jobs) {
        most = std::max(most, DescriptorsFor(job));
    }
    const std::optional<std::size_t> files = RaiseOpenFileLimit();
    // Without a known limit, or with at most one screen asked for, there is nothing to cut down.
    if (!files || asked <= 1) {
        return asked;
    }
    // With a limit of 256 files and serial ports, (256 - 32) / 2 allows 112 screens. A limit of 32
    // or less would give 0, or wrap below zero without the test, so the result is held at 1 or
    // more and the run can still go forward.
    const std::size_t allowed =
        std::max<std::size_t>(1, (*files > kOwnDescriptors ? *files - kOwnDescriptors : 0) / most);
    // Compared with the screens that really exist: --parallel 500 with 10 screens and 112 allowed
    // needs no cut and prints no note.
    if (allowed < std::min(asked, jobs.size())) {
        std::cerr << "note: the system allows " << *files << " open files: " << allowed
                  << " screens are served at a time and the others wait their turn (raise "
                     "the limit with ulimit -n or LimitNOFILE=)\n";
        return allowed;
    }
    return asked;
}

// "12.4 kB": bytes in decimal units, as the lines' rates count them.
std::string FormatBytes(std::size_t bytes) {
    if (bytes < 1000) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    // Roomy enough for any 64-bit count: the largest prints as 14 digits, a decimal and the unit,
    // 19 characters in all.
    char text[32];
    const double value = static_cast<double>(bytes);
    if (bytes < 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.1f kB", value / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
    }
    return text;
}

// What a run shows as its screens end: one line each (or one JSON object each with
// --json-lines), or on a terminal one line redrawn in place with the screens that did
// not take their parts printed above it.
class ApplyProgress {
  public:
    // Picks one way of showing progress for the whole run. The live line needs a terminal and
    // neither JSON form; --json keeps quiet until Apply prints the whole document at the end.
    ApplyProgress(const ApplyOptions& options, std::size_t screens)
        : screens_(screens),
          live_(!options.json && !options.jsonLines && OutputIsTerminal()),
          jsonLines_(options.jsonLines),
          silent_(options.json) {}

    // Handed out for the sending side to count into without taking the mutex, hence the atomic.
    // The reference is good only as long as this object lives, so the run has to end first.
    std::atomic<std::size_t>& bytes() { return bytes_; }

    // Called through the fleet's screenDone hook while the main thread may be in Tick. The lock
    // covers both the counts and the printing, so that a screen's line and the live line cannot
    // mix.
    void ScreenDone(const ScreenReport& report) {
        const std::lock_guard lock(mutex_);
        ++done_;
        failed_ += report.complete() ? 0 : 1;
        if (jsonLines_) {
            // The flush in std::endl lets a program reading from a pipe see each object as soon as
            // its screen ends, not when a buffer fills.
            std::cout << report.Json() << std::endl;
        } else if (live_) {
            if (!report.complete()) {
                // The carriage return and the escape sequence go back to the first column and
                // clear the live line, so that the failed screen's text takes its place and no
                // tail of the longer line is left behind.
                std::cout << "\r\x1b[K" << PrintableText(report.Describe()) << '\n';
            }
            // After a failed screen's line the cursor stands on an empty row, so the count must be
            // drawn there whatever was drawn before.
            DrawLocked(!report.complete());
        } else if (!silent_) {
            std::cout << PrintableText(report.Describe()) << std::endl;
        }
    }

    // Redraws the live line with the bytes so far.
    void Tick() {
        const std::lock_guard lock(mutex_);
        if (live_) {
            DrawLocked();
        }
    }

    // Draws the final figures and ends the live line, so that later output starts on a row of its
    // own. It belongs after the last ScreenDone, which Apply ensures by joining the worker first.
    void Finish() {
        const std::lock_guard lock(mutex_);
        if (live_) {
            DrawLocked();
            std::cout << std::endl;
        }
    }

  private:
    // Redraws the line when it says something new, or always after a screen's line.
    void DrawLocked(bool always = false) {
        const std::string line = FormatCount(done_) + " of " + FormatCount(screens_) +
                                 " screens done, " + FormatCount(failed_) + " failed, " +
                                 FormatBytes(bytes_) + " on the lines";
        // Tick comes round several times a second; comparing with the last text avoids needless
        // terminal output while nothing moves.
        if (always || line != drawn_) {
            std::cout << "\r\x1b[K" << line << std::flush;
            drawn_ = line;
        }
    }

    // Guards done_, failed_, drawn_ and the writing of the progress output.
    std::mutex mutex_;
    std::size_t screens_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::atomic<std::size_t> bytes_{0};
    std::string drawn_;
    bool live_;
    bool jsonLines_;
    bool silent_;
};

// Serves every screen on worker threads while this one takes the cancel requests (see
// CancelRequests), as `send` does: a request asks every screen to stop after the piece on
// its line, and each closes its port on its way out.
int Apply(const ApplyOptions& options) {
    std::vector<ScreenJob> jobs;
    // Planning covers every screen given, before --retry narrows the list, so a bad profile
    // refuses the run even if its screen owes nothing.
    if (const int refused = PlanJobs(options, jobs); refused != kExitOk) {
        return refused;
    }
    if (!options.retry.empty()) {
        if (const int refused = KeepWhatIsOwed(options.retry, jobs); refused != kExitOk) {
            return refused;
        }
        if (jobs.empty()) {
            // A caller that asked for --json still gets a document to parse, with no screens in
            // it; the explanation goes to the error stream.
            if (options.json) {
                std::cout << FleetJson({}) << '\n';
            }
            std::cerr << "nothing to retry: every screen of " << PrintableText(options.retry)
                      << " took what it was asked\n";
            return kExitOk;
        }
    }
    CancelRequests cancelRequests;
    // Every screen on the same host waits for one look-up of its name.
    const net::LookUpMemory lookUps;
    ApplyProgress progress(options, jobs.size());

    FleetOptions fleet;
    // Worked out after --retry has shortened the list, so the limit is weighed against the screens
    // that are really to be served.
    fleet.parallel = ScreensAtOnce(options, jobs);
    fleet.makePort = [] { return std::make_unique<NamedSerialPort>(); };
    // The screens on the network all on one thread; serial ports keep one thread each.
    fleet.networkLoop = true;
    fleet.traceNetwork = [](const std::string& port, const SerialPort::TransmittedPiece& piece) {
        TracePiece(port, piece);
    };
    // The hook and the byte counter refer to progress on this stack frame. That holds because the
    // worker is joined before the function returns.
    fleet.screenDone = [&progress](const ScreenReport& report) { progress.ScreenDone(report); };
    fleet.bytesOut = &progress.bytes();
    fleet.retries = options.retries;
    // Fractions of a second survive down to the millisecond: 2.5 becomes 2500, and 0.0004 becomes
    // 0. The option's upper bound of 3600 keeps the product small.
    fleet.retryPause = std::chrono::milliseconds(static_cast<long long>(options.retryPause * 1000));
    fleet.spreadStarts = kStartSpread;
    std::stop_source cancel;
    std::atomic<bool> finished{false};
    std::vector<ScreenReport> reports;
    // reports is a plain vector: the worker fills it before it sets finished, and this thread
    // reads it only after the join, so it needs no lock.
    std::thread worker([&] {
        reports = ApplyProfiles(jobs, fleet, cancel.get_token());
        finished = true;
    });
    // Each turn waits up to 20 ms for a cancel request, and every fifth turn redraws, so the line
    // moves about ten times a second. A request does not end the loop: the screens still have to
    // finish their pieces and close their ports, and the loop runs until the worker reports that
    // it is done. Asking for a stop more than once has no further effect.
    for (int turn = 0; !finished; ++turn) {
        if (cancelRequests.Wait(std::chrono::milliseconds(20))) {
            cancel.request_stop();
        }
        if (turn % 5 == 0) {
            progress.Tick();
        }
    }
    // Joining before Finish means that no screen can report after the last drawing of the live
    // line.
    worker.join();
    progress.Finish();
    if (options.json) {
        std::cout << FleetJson(reports) << '\n';
    }
    return ExitCodeFor(reports);
}

}  // namespace

void AddProfileCommand(CLI::App& app, int& exitCode) {
    CLI::App* profile = app.add_subcommand("profile", "screen profiles");
    // `profile` does nothing by itself, so leaving out the subcommand is an error of usage.
    profile->require_subcommand(1);
    CLI::App* create = profile->add_subcommand(
        "new", "print the panel's start-up values as a screen profile (TOML)");
    // The callback runs during parsing, after this function has returned, so the caller's exitCode
    // must outlive the parse.
    create->callback([&exitCode] {
        std::cout << WriteProfileText(StartupProfile());
        exitCode = kExitOk;
    });
}

void AddApplyCommand(CLI::App& app, int& exitCode) {
    // The options below are bound by reference to the fields of this object and are written during
    // parsing, long after this function has returned. The copy of the pointer held by the callback
    // keeps the object alive until then.
    auto options = std::make_shared<ApplyOptions>();
    CLI::App* apply = app.add_subcommand(
        "apply",
        "send a screen profile to one or more screens, or the screens of a site file: every "
        "part the panel sends (or those of --only), the link settings last, every screen at "
        "once; one line per screen (sent, or where it stopped and why), on a terminal one line "
        "that counts the screens done instead, with those that failed above it; exit 0 only "
        "when every screen took what it was asked, 3 when a profile is refused (nothing is "
        "sent), 4 when a screen failed, 130 when "
#if defined(_WIN32)
        "Ctrl-C, Ctrl-Break or closing the console"
#else
        "Ctrl-C, SIGTERM or SIGHUP"
#endif
        " stopped every screen after the piece on its line");
    auto* profileOption =
        apply->add_option("profile", options->profile, "the profile file (see `profile new`)");
    auto* ports =
        apply
            ->add_option("--port", options->ports,
                         "a screen's port, as for `send`; give --port once for each screen")
            ->check([](const std::string& text) { return PortNameProblem(text); });
    auto* site = apply->add_option(
        "--site", options->site,
        std::string("a site file: [[screen]] tables of name, port, profile (relative to the site "
                    "file) and baud (the rate the screen listens at now, 600 when left out); at "
                    "most ") +
            std::to_string(kMostSiteProfiles) +
            " different profile files, each read once however its path is spelt");
    // The two forms cannot be mixed. That one of them is given in full is checked in the callback,
    // since excludes can only forbid combinations.
    site->excludes(profileOption)->excludes(ports);
    apply
        ->add_option("--baud", options->baud,
                     "with --port: the PC baud rate the screens listen at now: an index 0-7 or "
                     "a rate 600 ... 38400")
        ->capture_default_str()
        ->excludes(site)
        ->check(WholeNumberCheck())
        ->check([](const std::string& text) -> std::string {
            // std::stol throws on text that is no number and on one too large for a long; both
            // become an ordinary message for the option.
            try {
                return BaudIndexFromOption(std::stol(text)) < 0 ? "not a PC baud rate" : "";
            } catch (const std::exception&) {
                return "not a number";
            }
        });
    // The range starts at 1, so the 0 that ScreensAtOnce reads as "every screen" can only mean
    // that the option was left out.
    apply
        ->add_option("--parallel", options->parallel,
                     "screens served at the same time (default: every screen, as many as the "
                     "system's limit of open files allows; the others wait their turn)")
        ->check(WholeNumberCheck())
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    apply
        ->add_option("--only", options->only,
                     "send only these parts, in the usual order: clock, display, text, picture, "
                     "logo, no-signal, language, link (comma-separated; the names of the "
                     "reports are taken too)")
        ->delimiter(',')
        ->check([](const std::string& name) -> std::string {
            return ProfilePartFromName(name) ? "" : "not a part of a profile";
        });
    apply
        ->add_option("--retry", options->retry,
                     "a --json or --json-lines report of an earlier run: send only to the "
                     "screens that did not take what they were asked, all of it to a screen "
                     "that failed, only the parts it did not get to one that was cancelled")
        ->check(ExistingFileCheck());
    apply
        ->add_option("--retries", options->retries,
                     "try a screen whose port was busy or whose connection was refused again, "
                     "this many times, with the parts it has not had")
        ->capture_default_str()
        ->check(WholeNumberCheck())
        ->check(CLI::Range(0, 100));
    apply->add_option("--retry-pause", options->retryPause, "seconds before each of those tries")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    auto* json = apply->add_flag(
        "--json", options->json,
        "print one JSON document instead of the lines: {\"complete\": bool, "
        "\"screens\": [{\"screen\", \"port\", \"result\": sent|failed|cancelled, "
        "\"sent\": [parts], \"bytes\", \"stopped_at\", \"reason\", \"asked\": [parts]}]}");
    // Excluding --json means that ApplyProgress never has to choose between the two forms, and
    // that the output holds either one document or one object per line.
    apply
        ->add_flag("--json-lines", options->jsonLines,
                   "print each screen's JSON object (as in --json) on a line of its own as the "
                   "screen ends")
        ->excludes(json);
    apply
        ->add_option("--fonts", options->fonts,
                     "folder of TrueType01.txt ... TrueType10.txt for the message (default: the "
                     "working directory when it holds any, else the installed set)")
        ->check(ExistingFolderCheck());
    apply->callback([&exitCode, options, profileOption, ports, site] {
        // The profile and at least one --port are needed together when there is no site file.
        // Throwing a CLI11 error from the callback makes this come out of the parse like any other
        // mistake on the command line, before a file is read.
        if (site->count() == 0 && (profileOption->count() == 0 || ports->count() == 0)) {
            throw CLI::ValidationError("apply", "give PROFILE with --port NAME, or --site FILE");
        }
        exitCode = Apply(*options);
    });
}

}  // namespace screensetup::screenctl
