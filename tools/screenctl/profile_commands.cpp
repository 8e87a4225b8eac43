#include "tools/screenctl/profile_commands.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "files/path_text.h"
#include "files/program_folder.h"
#include "link/printable_text.h"
#include "panel/panel_profile.h"
#include "port/named_serial_port.h"
#include "port/port_name.h"
#include "profile/profile_file.h"
#include "profile/profile_send.h"
#include "profile/profile_text.h"
#include "profile/site_file.h"
#include "text/font_folder.h"
#include "tools/screenctl/cancel_signals.h"
#include "tools/screenctl/exit_codes.h"
#include "tools/screenctl/port_commands.h"
#include "tools/screenctl/site_profiles.h"

namespace screensetup::screenctl {
namespace {

struct ApplyOptions {
    std::string profile;
    std::vector<std::string> ports;
    std::string site;
    long baud = 0;
    std::size_t parallel = 64;
    bool json = false;
    std::optional<std::string> fonts;
};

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
    std::optional<std::filesystem::path> given;
    if (options.fonts) {
        given = *options.fonts;
    }
    const std::filesystem::path fonts = ChooseFontFolder(given, std::filesystem::current_path(),
                                                         InstalledFontFolders(ProgramFolder()));
    std::string why;
    if (options.site.empty()) {
        const auto profile = PrepareProfile(options.profile, fonts, why);
        if (!profile) {
            std::cerr << "refused: " << PrintableText(why) << '\n';
            return kExitRefused;
        }
        for (const std::string& port : options.ports) {
            jobs.push_back({port, port, BaudIndexFromOption(options.baud), profile});
        }
        return kExitOk;
    }
    const std::optional<std::string> text = ReadProfileFile(options.site, why);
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
    const std::filesystem::path folder = std::filesystem::path(options.site).parent_path();
    SiteProfiles profiles([&fonts](const std::filesystem::path& file, std::string& reason) {
        return PrepareProfile(file, fonts, reason);
    });
    for (const SiteScreen& screen : site.screens) {
        if (const std::string problem = PortNameProblem(screen.port); !problem.empty()) {
            std::cerr << "refused: " << PrintableText(options.site) << ": screen "
                      << PrintableText(screen.name) << ": " << problem << '\n';
            return kExitUsage;
        }
        const auto profile = profiles.Get(folder / screen.profile, why);
        if (!profile) {
            std::cerr << "refused: screen " << PrintableText(screen.name) << ": "
                      << PrintableText(why) << '\n';
            return kExitRefused;
        }
        jobs.push_back({screen.name, screen.port, screen.pcBaudIndex, profile});
    }
    return kExitOk;
}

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

// Serves every screen on worker threads while this one takes the cancel requests (see
// CancelRequests), as `send` does: a request asks every screen to stop after the piece on
// its line, and each closes its port on its way out.
int Apply(const ApplyOptions& options) {
    std::vector<ScreenJob> jobs;
    if (const int refused = PlanJobs(options, jobs); refused != kExitOk) {
        return refused;
    }
    CancelRequests cancelRequests;

    FleetOptions fleet;
    fleet.parallel = options.parallel;
    fleet.makePort = [] { return std::make_unique<NamedSerialPort>(); };
    if (!options.json) {
        fleet.screenDone = [](const ScreenReport& report) {
            std::cout << PrintableText(report.Describe()) << std::endl;
        };
    }
    std::stop_source cancel;
    std::atomic<bool> finished{false};
    std::vector<ScreenReport> reports;
    std::thread worker([&] {
        reports = ApplyProfiles(jobs, fleet, cancel.get_token());
        finished = true;
    });
    while (!finished) {
        if (cancelRequests.Wait(std::chrono::milliseconds(20))) {
            cancel.request_stop();
        }
    }
    worker.join();
    if (options.json) {
        std::cout << FleetJson(reports) << '\n';
    }
    return ExitCodeFor(reports);
}

}  // namespace

void AddProfileCommand(CLI::App& app, int& exitCode) {
    CLI::App* profile = app.add_subcommand("profile", "screen profiles");
    profile->require_subcommand(1);
    CLI::App* create = profile->add_subcommand(
        "new", "print the panel's start-up values as a screen profile (TOML)");
    create->callback([&exitCode] {
        std::cout << WriteProfileText(StartupProfile());
        exitCode = kExitOk;
    });
}

void AddApplyCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<ApplyOptions>();
    CLI::App* apply = app.add_subcommand(
        "apply",
        "send a screen profile to one or more screens, or the screens of a site file: every "
        "part the panel sends, the link settings last, the screens all at once up to "
        "--parallel; one line per screen (sent, or where it stopped and why); exit 0 only when "
        "every screen took the whole profile, 3 when a profile is refused (nothing is sent), 4 "
        "when a screen failed, 130 when "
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
    site->excludes(profileOption)->excludes(ports);
    apply
        ->add_option("--baud", options->baud,
                     "with --port: the PC baud rate the screens listen at now: an index 0-7 or "
                     "a rate 600 ... 38400")
        ->capture_default_str()
        ->excludes(site)
        ->check(WholeNumberCheck())
        ->check([](const std::string& text) -> std::string {
            try {
                return BaudIndexFromOption(std::stol(text)) < 0 ? "not a PC baud rate" : "";
            } catch (const std::exception&) {
                return "not a number";
            }
        });
    apply->add_option("--parallel", options->parallel, "screens served at the same time")
        ->capture_default_str()
        ->check(WholeNumberCheck())
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
    apply->add_flag("--json", options->json,
                    "print one JSON document instead of the lines: {\"complete\": bool, "
                    "\"screens\": [{\"screen\", \"port\", \"result\": sent|failed|cancelled, "
                    "\"sent\": [parts], \"bytes\", \"stopped_at\", \"reason\"}]}");
    apply
        ->add_option("--fonts", options->fonts,
                     "folder of TrueType01.txt ... TrueType10.txt for the message (default: the "
                     "working directory when it holds any, else the installed set)")
        ->check(CLI::ExistingDirectory);
    apply->callback([&exitCode, options, profileOption, ports, site] {
        if (site->count() == 0 && (profileOption->count() == 0 || ports->count() == 0)) {
            throw CLI::ValidationError("apply", "give PROFILE with --port NAME, or --site FILE");
        }
        exitCode = Apply(*options);
    });
}

}  // namespace screensetup::screenctl
