/*
 * Sends profiles to a list of screens through a set of coroutine lanes that take turns on the
 * calling thread. The public entry builds the event loop and a shared LoopFleet, then runs the
 * lanes. A lane claims the next screen, makes a first pass over its parts, retries what is left,
 * stores the report and calls done. A pass ends at the first part that is not sent. Lanes give way
 * to one another only at co_await, so the claim counter needs no lock.
 */
#include "profile/profile_send_loop.h"

#include <utility>

#include "port/event_loop.h"
#include "port/loop_network_port.h"

namespace screensetup {
namespace {

using Clock = EventLoop::Clock;

struct LoopFleet {
    const std::vector<ScreenJob>& jobs;
    const std::vector<std::size_t>& which;
    std::size_t lanes;
    const FleetOptions& options;
    EventLoop& loop;
    std::vector<ScreenReport>& reports;
    const std::function<void(std::size_t)>& done;
    // Counts places in which, not jobs: a lane claims place n and then serves jobs[which[n]].
    std::size_t next = 0;  // the next of which to begin
};

// ApplyProfileToScreen on the loop: one session a part, in order, until one is not sent.
Task<ScreenReport> ApplyOnLoop(LoopFleet& fleet, const ScreenJob& job, PartProgress progress) {
    ScreenReport report{job.name, job.port, {}, false, job.parts};
    LoopNetworkPort port(fleet.loop);
    const SessionRequest base{job.port, job.pcBaudIndex, false};
    const std::vector<ProfileFrame>& frames = job.profile->frames.frames;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const ProfileFrame& frame = frames[index];
        if (!Has(job.parts, frame.part)) {
            continue;
        }
        // A stop is looked at between parts, so a part that is already under way ends through its
        // own session's outcome instead.
        if (fleet.loop.StopRequested()) {
            report.stopped = true;
            break;
        }
        SessionRequest request = base;
        request.modemLinesOff = frame.modemLinesOff;
        const ScreenProfile& profile = job.profile->profile;
        const bool freshClock =
            frame.part == ProfilePart::Clock && profile.clockRule == ClockRule::PcTime;
        // The references point into job.profile, so the job must keep its profile alive until the
        // session has ended.
        FrameBuilder build = [&frame, &profile, freshClock] {
            // The PC's time at the moment of sending, not when the profile was read.
            return freshClock ? BuildProfileClockFrame(profile, FormatClockTextsNow())
                              : FrameOutcome::Built(frame.frame);
        };
        ProgressCallback onProgress;
        if (progress) {
            onProgress = [&progress, index](std::size_t written, std::size_t total) {
                progress(index, written, total);
            };
        }
        SessionOutcome outcome =
            co_await RunLoopSession(fleet.loop, port, std::move(request), std::move(build),
                                    std::move(onProgress), fleet.options.traceNetwork);
        // Read before the next lines, because outcome is moved into the report there.
        const bool sent = outcome.sent();
        report.stopped = outcome.cancelled();
        report.parts.push_back({frame.part, std::move(outcome)});
        if (!sent) {
            break;
        }
    }
    co_return report;
}

// One screen's whole run, as ServeScreen: its profile, then what it has not had as often as
// it may be tried again.
Task<ScreenReport> ServeOnLoop(LoopFleet& fleet, const ScreenJob& job) {
    const FleetOptions& options = fleet.options;
    std::size_t partIndex = kProfilePartCount;
    std::size_t partWritten = 0;
    PartProgress progress;
    if (options.bytesOut != nullptr) {
        // written counts from the start of a part, so only the growth is added: calls with 100 and
        // then 250 add 100 and 150. A new index starts again from 0.
        progress = [&](std::size_t index, std::size_t written, std::size_t) {
            if (index != partIndex) {
                partIndex = index;
                partWritten = 0;
            }
            *options.bytesOut += written - partWritten;
            partWritten = written;
        };
    }
    ScreenReport report = co_await ApplyOnLoop(fleet, job, progress);
    for (int tried = 0; tried < options.retries && MayPass(report); ++tried) {
        const EventLoop::WaitResult paused =
            co_await fleet.loop.Sleep(Clock::now() + options.retryPause, true);
        if (!paused.result.ok() || fleet.loop.StopRequested()) {
            report.stopped = true;
            break;
        }
        ScreenJob rest = job;
        // Only parts not yet sent are tried again. If the first two of four parts went out and the
        // third failed, rest holds the third and fourth.
        rest.parts = job.parts & ~PartsSent(report);
        // The retry begins with the same part index as the failed try, so without this reset its
        // bytes would be measured against the old count.
        partIndex = kProfilePartCount;
        ScreenReport again = co_await ApplyOnLoop(fleet, rest, progress);
        // The failed entry gives way to the new try's outcomes, so a part that is retried appears
        // once in the report.
        report.parts.pop_back();  // the try that did not open
        for (PartOutcome& part : again.parts) {
            report.parts.push_back(std::move(part));
        }
        report.stopped = again.stopped;
    }
    co_return report;
}

// Serves one screen after another, as a worker thread does.
Task<Nothing> Lane(LoopFleet& fleet) {
    // Reading and raising next happen with no co_await between them, so two lanes can't claim the
    // same place.
    for (std::size_t n = fleet.next++; n < fleet.which.size(); n = fleet.next++) {
        const std::size_t i = fleet.which[n];
        const ScreenJob& job = fleet.jobs[i];
        // Only the first screen of a lane is held back; places from lanes onward start as soon as
        // a lane is free.
        if (n < fleet.lanes && fleet.lanes > 1 && fleet.options.spreadStarts.count() > 0) {
            co_await fleet.loop.Sleep(
                Clock::now() + StartDelay(n, fleet.lanes, fleet.options.spreadStarts), true);
        }
        // After a stop the lane still walks the remaining places, so these screens also get a
        // report, marked stopped and without parts, and their done call.
        if (fleet.loop.StopRequested()) {
            fleet.reports[i] = {job.name, job.port, {}, true, job.parts};
        } else {
            fleet.reports[i] = co_await ServeOnLoop(fleet, job);
        }
        fleet.done(i);
    }
    co_return Nothing{};
}

}  // namespace

// The result is cut to whole milliseconds: n = 1 of 3 over 1000 ms gives 333, and n = 0 gives 0.
// count must not be 0, since it is the divisor.
std::chrono::milliseconds StartDelay(std::size_t n, std::size_t count,
                                     std::chrono::milliseconds spread) {
    const double share = static_cast<double>(n) / static_cast<double>(count);
    return std::chrono::milliseconds(
        static_cast<long long>(share * static_cast<double>(spread.count())));
}

void ServeOnLoop(const std::vector<ScreenJob>& jobs, const std::vector<std::size_t>& which,
                 std::size_t lanes, const FleetOptions& options, std::stop_token stop,
                 std::vector<ScreenReport>& reports, const std::function<void(std::size_t)>& done) {
    if (which.empty()) {
        return;
    }
    EventLoop loop(std::move(stop));
    // Holds references to loop and to the arguments, and the lanes refer to it in turn. tasks is
    // declared after both, so it is destroyed before them.
    LoopFleet fleet{jobs, which, lanes, options, loop, reports, done};
    std::vector<Task<Nothing>> tasks;
    tasks.reserve(lanes);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        tasks.push_back(Lane(fleet));
    }
    loop.Run(tasks);
}

}  // namespace screensetup
