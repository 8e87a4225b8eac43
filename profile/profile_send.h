// Sending a profile to one screen or to many at once. Each screen gets the profile's
// frames in order, one session each as the panel's Set buttons send them, and stops at
// the first frame that does not go out whole; a bounded number of screens are served at
// the same time, each on its own thread with its own port, or (networkLoop) the screens on
// the network all on one event loop thread, each a coroutine with its own pieces and pauses.
#pragma once

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "port/loop_network_port.h"
#include "port/serial_port.h"
#include "port/serial_session.h"
#include "profile/profile_frames.h"

namespace screensetup {

// A profile read and built once, shared by every screen it goes to.
struct PreparedProfile {
    ScreenProfile profile;
    ProfileFrames frames;  // built; the clock frame of a PC-time profile is rebuilt when sent
};

// Which parts of a profile, by ProfilePart.
using ProfileParts = std::bitset<kProfilePartCount>;

inline bool Has(const ProfileParts& parts, ProfilePart part) {
    return parts.test(static_cast<std::size_t>(part));
}

// Every part of a profile.
inline ProfileParts AllProfileParts() {
    return ProfileParts().set();
}

struct ScreenJob {
    std::string name;  // how the report names the screen (the port when none is given)
    std::string port;
    int pcBaudIndex = 0;  // the rate the screen listens at now (BaudRateTable order)
    std::shared_ptr<const PreparedProfile> profile;
    ProfileParts parts = AllProfileParts();  // the parts it is sent, in the usual order
};

struct PartOutcome {
    ProfilePart part = ProfilePart::Clock;
    SessionOutcome outcome;
};

struct ScreenReport {
    std::string name;
    std::string port;
    // The parts tried, in order: all sent, or ending with the one that was not.
    std::vector<PartOutcome> parts;
    bool stopped = false;                    // a stop was requested before the profile was through
    ProfileParts asked = AllProfileParts();  // the parts it was to be sent

    bool complete() const;   // every part asked for went out
    bool cancelled() const;  // stopped on request
    std::size_t partsSent() const;
    std::size_t bytesSent() const;
    // One line: "scale-1: sent (8 parts, 3,419 bytes)", "scale-2: failed at clock: not
    // sent: cannot connect to ...", "scale-3: cancelled at text message: cancelled after
    // 128 of 1,337 bytes; went out before it: clock, display mode".
    std::string Describe() const;
    // The same as one JSON object, with "asked": the parts it was to be sent.
    std::string Json() const;
};

using PauseFactory = std::function<std::unique_ptr<Pause>()>;

struct FleetOptions {
    std::size_t parallel = 64;  // screens served at the same time, at least 1
    PortFactory makePort;       // one port per screen, made on the screen's thread
    PauseFactory makePause;     // empty: SleepPause
    // Called on the screen's thread as each screen ends (under a lock: one at a time).
    std::function<void(const ScreenReport&)> screenDone;
    // Counts the bytes of every piece as it goes out, when given.
    std::atomic<std::size_t>* bytesOut = nullptr;
    // A screen whose port was busy or whose connection was refused is tried again this many
    // times, after retryPause each, with the parts it has not had.
    int retries = 0;
    std::chrono::milliseconds retryPause{0};
    // The first screens start spread evenly over this time, so that their pieces do not all
    // go out at the same instants.
    std::chrono::milliseconds spreadStarts{0};
    // The screens with a network port name are served on one event loop on the calling
    // thread, with their own sockets, instead of on threads with makePort's ports; parallel
    // is shared between the two kinds by their numbers.
    bool networkLoop = false;
    // Told of each piece sent to a screen on the loop (a trace), when given.
    PieceTracer traceNetwork;
};

// How far a screen's run is, after each piece: the part's index in the profile's frames
// and the bytes of that part's frame written so far of its whole.
using PartProgress =
    std::function<void(std::size_t partIndex, std::size_t written, std::size_t total)>;

// Sends job.profile to one screen on the calling thread.
ScreenReport ApplyProfileToScreen(const ScreenJob& job, SerialPort& port, Pause& pause,
                                  std::stop_token stop = {}, const PartProgress& progress = {});

// The parts report says went out.
ProfileParts PartsSent(const ScreenReport& report);

// Whether report ends at a port that was busy or a connection that was refused.
bool MayPass(const ScreenReport& report);

// Sends every job, at most options.parallel at once; returns the reports in job order.
// Once stop is requested each screen ends after the piece on its line, and screens not
// yet begun send nothing.
std::vector<ScreenReport> ApplyProfiles(const std::vector<ScreenJob>& jobs,
                                        const FleetOptions& options, std::stop_token stop = {});

// The JSON report of a whole run: {"complete": bool, "screens": [...]}.
std::string FleetJson(const std::vector<ScreenReport>& reports);

}  // namespace screensetup
