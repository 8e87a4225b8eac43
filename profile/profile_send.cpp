#include "profile/profile_send.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "link/number_text.h"
#include "link/printable_text.h"

namespace screensetup {
namespace {

std::string SentList(const ScreenReport& report) {
    std::string list;
    for (std::size_t i = 0; i < report.partsSent(); ++i) {
        list += (i == 0 ? "" : ", ") + std::string(ProfilePartName(report.parts[i].part));
    }
    return list;
}

}  // namespace

bool ScreenReport::complete() const {
    return partsSent() == kProfilePartCount;
}

bool ScreenReport::cancelled() const {
    return stopped && !complete();
}

std::size_t ScreenReport::partsSent() const {
    return static_cast<std::size_t>(std::count_if(
        parts.begin(), parts.end(), [](const PartOutcome& p) { return p.outcome.sent(); }));
}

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
    if (!complete() && !parts.empty() && !parts.back().outcome.sent()) {
        json += ", \"stopped_at\": " + JsonQuoted(ProfilePartName(parts.back().part)) +
                ", \"reason\": " + JsonQuoted(parts.back().outcome.Describe(port));
    }
    return json + "}";
}

ScreenReport ApplyProfileToScreen(const ScreenJob& job, SerialPort& port, Pause& pause,
                                  std::stop_token stop, const PartProgress& progress) {
    ScreenReport report{job.name, job.port, {}, false};
    SerialSession session(port, pause);
    const SessionRequest base{job.port, job.pcBaudIndex, false};
    const std::vector<ProfileFrame>& frames = job.profile->frames.frames;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const ProfileFrame& frame = frames[index];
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
        const bool sent = outcome.sent();
        report.stopped = outcome.cancelled();
        report.parts.push_back({frame.part, std::move(outcome)});
        if (!sent) {
            break;
        }
    }
    return report;
}

std::vector<ScreenReport> ApplyProfiles(const std::vector<ScreenJob>& jobs,
                                        const FleetOptions& options, std::stop_token stop) {
    std::vector<ScreenReport> reports(jobs.size());
    if (jobs.empty()) {
        return reports;
    }
    std::atomic<std::size_t> next{0};
    std::mutex doneLock;
    const auto serve = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const ScreenJob& job = jobs[i];
            if (stop.stop_requested()) {
                reports[i] = {job.name, job.port, {}, true};
            } else {
                const std::unique_ptr<SerialPort> port = options.makePort();
                const std::unique_ptr<Pause> pause =
                    options.makePause ? options.makePause() : std::make_unique<SleepPause>();
                reports[i] = ApplyProfileToScreen(job, *port, *pause, stop);
            }
            if (options.screenDone) {
                std::lock_guard lock(doneLock);
                options.screenDone(reports[i]);
            }
        }
    };
    const std::size_t workers = std::clamp<std::size_t>(options.parallel, 1, jobs.size());
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back(serve);
    }
    threads.clear();  // joins them
    return reports;
}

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
