/*
 * Sends prepared profiles to screens and reports what each one took. ApplyProfiles splits the jobs
 * between an event loop and a pool of threads; a pool thread takes one screen after another, and
 * ServeScreen repeats a screen's run while its failure may pass. A run sends part after part and
 * stops at the first that does not go out, so in a report the sent parts come first and at most
 * the last one is unsent. The texts, the JSON and the retries all rely on that order.
 */
#include "profile/profile_send.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "link/number_text.h"
#include "link/printable_text.h"
#include "port/port_name.h"
#include "profile/profile_send_loop.h"

namespace screensetup {
namespace {

// Taking the first partsSent() entries is right only because an unsent part can stand nowhere but
// last.
std::string SentList(const ScreenReport& report) {
    std::string list;
    for (std::size_t i = 0; i < report.partsSent(); ++i) {
        list += (i == 0 ? "" : ", ") + std::string(ProfilePartName(report.parts[i].part));
    }
    return list;
}

// Walks the send order rather than the bits, so the JSON lists parts as they are sent; no parts
// give "[]".
std::string PartList(const ProfileParts& parts) {
    std::string list;
    for (const ProfilePart part : kProfileSendOrder) {
        if (Has(parts, part)) {
            list += (list.empty() ? "" : ", ") + JsonQuoted(ProfilePartName(part));
        }
    }
    return "[" + list + "]";
}

}  // namespace

// Compares counts, which is enough as each part is tried once in a run and a retry leaves out
// those already sent. A job that asks for no parts is complete at once.
bool ScreenReport::complete() const {
    return partsSent() == asked.count();
}

// A stop that comes too late to hold anything back still leaves the screen complete, not
// cancelled.
bool ScreenReport::cancelled() const {
    return stopped && !complete();
}

std::size_t ScreenReport::partsSent() const {
    return static_cast<std::size_t>(std::count_if(
        parts.begin(), parts.end(), [](const PartOutcome& p) { return p.outcome.sent(); }));
}

// Includes what went out of a part that broke off, so it can exceed the sum of the sent frames.
std::size_t ScreenReport::bytesSent() const {
    std::size_t bytes = 0;
    for (const PartOutcome& part : parts) {
        bytes += part.outcome.bytesWritten;
    }
    return bytes;
}

std::string ScreenReport::Describe() const {
    if (complete()) {
        return name + ": sent (" + std::to_string(parts.size()) + " parts, " +
               FormatCount(bytesSent()) + " bytes)";
    }
    const std::string sent = SentList(*this);
    // A stop noticed between two parts adds no entry, so there is no part to name as the place
    // where it ended.
    if (parts.empty() || parts.back().outcome.sent()) {
        return name + ": cancelled; " + (sent.empty() ? "nothing went out" : "went out: " + sent);
    }
    const PartOutcome& last = parts.back();
    std::string line = name + (cancelled() ? ": cancelled at " : ": failed at ") +
                       std::string(ProfilePartName(last.part)) + ": " + last.outcome.Describe(port);
    return sent.empty() ? line : line + "; went out before it: " + sent;
}

std::string ScreenReport::Json() const {
    const char* result = complete() ? "sent" : cancelled() ? "cancelled" : "failed";
    std::string json = "{\"screen\": " + JsonQuoted(name) + ", \"port\": " + JsonQuoted(port) +
                       ", \"result\": \"" + result + "\", \"sent\": [";
    for (std::size_t i = 0; i < partsSent(); ++i) {
        json += (i == 0 ? "" : ", ") + JsonQuoted(ProfilePartName(parts[i].part));
    }
    json += "], \"bytes\": " + std::to_string(bytesSent());
    // Left out when the stop fell between two parts, since no part then holds a reason.
    if (!complete() && !parts.empty() && !parts.back().outcome.sent()) {
        json += ", \"stopped_at\": " + JsonQuoted(ProfilePartName(parts.back().part)) +
                ", \"reason\": " + JsonQuoted(parts.back().outcome.Describe(port));
    }
    return json + ", \"asked\": " + PartList(asked) + "}";
}

// Needs job.profile to be set, with its frames built. One session on the given port serves all the
// parts, with a separate Run for each.
ScreenReport ApplyProfileToScreen(const ScreenJob& job, SerialPort& port, Pause& pause,
                                  std::stop_token stop, const PartProgress& progress) {
    ScreenReport report{job.name, job.port, {}, false, job.parts};
    SerialSession session(port, pause);
    const SessionRequest base{job.port, job.pcBaudIndex, false};
    const std::vector<ProfileFrame>& frames = job.profile->frames.frames;
    // The index counts skipped frames too, so progress names a part's place in the whole profile
    // even when only some parts are sent.
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const ProfileFrame& frame = frames[index];
        if (!Has(job.parts, frame.part)) {
            continue;
        }
        if (stop.stop_requested()) {
            report.stopped = true;
            break;
        }
        SessionRequest request = base;
        request.modemLinesOff = frame.modemLinesOff;
        const ScreenProfile& profile = job.profile->profile;
        const bool freshClock =
            frame.part == ProfilePart::Clock && profile.clockRule == ClockRule::PcTime;
        SessionOutcome outcome = session.Run(
            request,
            [&] {
                // The PC's time at the moment of sending, not when the profile was read.
                return freshClock ? BuildProfileClockFrame(profile, FormatClockTextsNow())
                                  : FrameOutcome::Built(frame.frame);
            },
            [&](std::size_t written, std::size_t total) {
                if (progress) {
                    progress(index, written, total);
                }
            },
            stop);
        // Read before the outcome is moved into the report, as is cancelled() on the next line.
        const bool sent = outcome.sent();
        report.stopped = outcome.cancelled();
        report.parts.push_back({frame.part, std::move(outcome)});
        if (!sent) {
            break;
        }
    }
    return report;
}

// Sets the same bits that Has tests, so the result can be masked out of a job's parts.
ProfileParts PartsSent(const ScreenReport& report) {
    ProfileParts sent;
    for (const PartOutcome& part : report.parts) {
        if (part.outcome.sent()) {
            sent.set(static_cast<std::size_t>(part.part));
        }
    }
    return sent;
}

// A failure after the port opened does not qualify, nor does a stopped run: trying again would go
// against the request.
bool MayPass(const ScreenReport& report) {
    if (report.parts.empty() || report.stopped) {
        return false;
    }
    const SessionOutcome& last = report.parts.back().outcome;
    return last.stage == SessionOutcome::Stage::NotOpened && last.error.passing;
}

namespace {

// One screen's whole run: its profile, then the parts it has not had as often as it may be
// tried again.
ScreenReport ServeScreen(const ScreenJob& job, const FleetOptions& options, Pause& pause,
                         std::stop_token stop) {
    std::size_t partIndex = 0;
    std::size_t partWritten = 0;
    // Progress gives the running total within a part, while bytesOut wants only what is new:
    // totals of 128 and then 256 add 128 each time. A change of part starts again from zero.
    const PartProgress counted = [&](std::size_t index, std::size_t written, std::size_t) {
        if (index != partIndex) {
            partIndex = index;
            partWritten = 0;
        }
        *options.bytesOut += written - partWritten;
        partWritten = written;
    };
    const PartProgress progress = options.bytesOut ? counted : PartProgress();
    const auto run = [&](const ScreenJob& what) {
        // No frame has this index, so the first piece of every try starts a new count.
        partIndex = kProfilePartCount;
        const std::unique_ptr<SerialPort> port = options.makePort();
        return ApplyProfileToScreen(what, *port, pause, stop, progress);
    };
    ScreenReport report = run(job);
    for (int tried = 0; tried < options.retries && MayPass(report); ++tried) {
        if (!pause.SleepUnlessStopped(options.retryPause, stop)) {
            // Turns the failed port into a cancelled screen in the report, since the remaining
            // tries were given up on request.
            report.stopped = true;
            break;
        }
        ScreenJob rest = job;
        // Asked for clock, display mode and logo, with the clock sent and the display mode's port
        // busy, the next try gets display mode and logo. The first report is the one kept, so its
        // asked still names all three.
        rest.parts = job.parts & ~PartsSent(report);
        ScreenReport again = run(rest);
        // MayPass has made sure there is an entry to remove. Without this the unsent part would
        // stand in the middle, followed by its own second try.
        report.parts.pop_back();  // the try that did not open
        for (PartOutcome& part : again.parts) {
            report.parts.push_back(std::move(part));
        }
        report.stopped = again.stopped;
    }
    return report;
}

}  // namespace

std::vector<ScreenReport> ApplyProfiles(const std::vector<ScreenJob>& jobs,
                                        const FleetOptions& options, std::stop_token stop) {
    // Sized before any thread starts and never resized, so each screen's result can be written to
    // its own place without a lock.
    std::vector<ScreenReport> reports(jobs.size());
    if (jobs.empty()) {
        return reports;
    }
    std::vector<std::size_t> onLoop;
    std::vector<std::size_t> onThreads;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const bool network =
            options.networkLoop && ParsePortName(jobs[i].port).kind == PortName::Kind::Network;
        (network ? onLoop : onThreads).push_back(i);
    }
    // The screens served at once, shared between the loop and the threads by their numbers.
    const std::size_t parallel = std::max<std::size_t>(options.parallel, 1);
    // The loop's share follows its part of the jobs: with parallel 64 and 75 of 100 jobs on the
    // loop, 64 * 75 / 100 gives 48 lanes and leaves 16 workers. A kind that has jobs gets at least
    // one.
    const std::size_t lanes =
        onLoop.empty()
            ? 0
            : std::clamp<std::size_t>(parallel * onLoop.size() / jobs.size(), 1, onLoop.size());
    // The comparison comes before the subtraction because these are unsigned and would wrap.
    const std::size_t workers =
        onThreads.empty()
            ? 0
            : std::clamp<std::size_t>(parallel > lanes ? parallel - lanes : 1, 1, onThreads.size());
    std::mutex doneLock;
    // The screen's report must be in place before this is called, since the callback reads it.
    const std::function<void(std::size_t)> done = [&](std::size_t i) {
        if (options.screenDone) {
            std::lock_guard lock(doneLock);
            options.screenDone(reports[i]);
        }
    };
    // Hands out positions in onThreads, each to one thread; a thread ends when it draws one past
    // the end.
    std::atomic<std::size_t> next{0};
    const auto serve = [&] {
        const std::unique_ptr<Pause> pause =
            options.makePause ? options.makePause() : std::make_unique<SleepPause>();
        for (std::size_t n = next++; n < onThreads.size(); n = next++) {
            const std::size_t i = onThreads[n];
            const ScreenJob& job = jobs[i];
            // Only the first round is delayed; later screens start whenever a thread comes free. A
            // stop during the delay is caught by the check that follows.
            if (n < workers && workers > 1 && options.spreadStarts.count() > 0) {
                pause->SleepUnlessStopped(StartDelay(n, workers, options.spreadStarts), stop);
            }
            if (stop.stop_requested()) {
                // A screen not begun still gets a report, empty and stopped, and still counts as
                // done.
                reports[i] = {job.name, job.port, {}, true, job.parts};
            } else {
                reports[i] = ServeScreen(job, options, *pause, stop);
            }
            done(i);
        }
    };
    // Declared after everything the threads refer to, so that if an exception leaves this function
    // they are joined before those objects go.
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(serve);
        } catch (const std::system_error&) {
            // The system allows no more threads: the screens wait for the ones there are.
            if (threads.empty()) {
                // With no thread at all, nothing would take the waiting screens.
                throw;
            }
            break;
        }
    }
    // Runs on the calling thread while the workers are busy with theirs.
    ServeOnLoop(jobs, onLoop, lanes, options, stop, reports, done);
    // The workers write into reports, so they must have ended before it is returned.
    threads.clear();  // joins them
    return reports;
}

// A run without screens counts as complete, since all_of holds for an empty list.
std::string FleetJson(const std::vector<ScreenReport>& reports) {
    const bool complete = std::all_of(reports.begin(), reports.end(),
                                      [](const ScreenReport& r) { return r.complete(); });
    std::string json =
        std::string("{\"complete\": ") + (complete ? "true" : "false") + ", \"screens\": [";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        json += (i == 0 ? "\n  " : ",\n  ") + reports[i].Json();
    }
    return json + "\n]}";
}

}  // namespace screensetup
