/*
 * Runs a serial session against an in-memory device: open and configure the port, ask a builder
 * for the frame, write it in pieces with waits between them, close. The session returns an outcome
 * holding the stage it reached and the bytes known to have gone out. Port and pause record into
 * one device with a simulated clock, so order and timing are compared exactly without waiting in
 * real time. The timing tests flatten those events into a short string, and a stop token or an
 * injected failure ends the other runs early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "link/command_frame.h"
#include "port/serial_session.h"
#include "tests/support/memory_serial_port.h"

namespace screensetup {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;
using Kind = PortEvent::Kind;

constexpr const char* kPort = "/dev/ttyUSB0";

// A frame of code and total length whose payload counts up, so a piece taken from the
// wrong offset shows.
CommandFrame FrameOf(std::uint8_t code, std::size_t length) {
    // The length covers the whole frame and must be at least kFrameOverhead: the subtraction is
    // unsigned, so a shorter length would wrap to a huge payload.
    Bytes payload(length - kFrameOverhead);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The cast keeps the value modulo 256. Byte 0 is 1 and byte 128 is 128 x 7 + 1 = 897, kept
        // as 129, so bytes one piece apart differ; the pattern repeats after 256.
        payload[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return BuildCommandFrame(code, payload);
}

// Wraps a ready frame as a builder. The lambda owns the frame and passes it on without moving it
// out, so it can be called again with the same result.
FrameBuilder Sends(CommandFrame frame) {
    return [frame = std::move(frame)] { return FrameOutcome::Built(frame); };
}

std::vector<Kind> KindsOf(const std::vector<PortEvent>& events) {
    std::vector<Kind> kinds;
    for (const PortEvent& event : events) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

// Port and pause share one device, so writes and waits land in a single ordered list. The member
// order matters: each is constructed from those above it, and destruction runs in reverse, so the
// device outlives the port, the pause and the session.
class SerialSessionTest : public ::testing::Test {
  protected:
    // Runs the fixture's session, by default at baud index 0, which is 600 baud. It passes no stop
    // token, so tests of cancelling call Run themselves.
    SessionOutcome Run(const FrameBuilder& build, int baudIndex = 0, bool modemLinesOff = false,
                       const ProgressCallback& progress = {}) {
        return session.Run({kPort, baudIndex, modemLinesOff}, build, progress);
    }

    MemoryDevice device;
    MemorySerialPort port{device};
    RecordingPause pause{device};
    SerialSession session{port, pause};
};

// The exchange as one line: W<bytes written>, D a drain, L<µs waited for the line time
// after the drain>, P<ms of pause>.
std::string Timeline(const std::vector<PortEvent>& events) {
    std::string line;
    for (const PortEvent& event : events) {
        switch (event.kind) {
            case Kind::Write:
                line += " W" + std::to_string(event.bytes.size());
                break;
            case Kind::Drain:
                line += " D";
                break;
            case Kind::LineWait:
                line += " L" + std::to_string(event.wait.count());
                break;
            case Kind::Pause:
                line += " P" + std::to_string(event.pause.count());
                break;
            // Left out, so a timeline begins with the first write; a run that opened the port and
            // wrote nothing gives just "close".
            case Kind::Open:
            case Kind::Configure:
                break;
            case Kind::Close:
                line += " close";
                break;
        }
    }
    // Each entry starts with a space, so the first character is dropped. On an empty string
    // substr(1) would throw.
    return line.empty() ? line : line.substr(1);
}

// What the screen needs of each command at 600 baud: where the frame is cut, each piece
// drained and held for its line time (128 bytes: 2.133334 s), then its pause.
TEST_F(SerialSessionTest, WritesEveryCommandInItsPiecesTimedToTheWireWithItsPauses) {
    // Line times count ten bits per byte and round up to a whole microsecond: 71 bytes are 710
    // bits, 1,183,333.3 µs at 600 baud, expected as 1,183,334. The pause depends on the command
    // and follows the last piece too; display mode, link settings and clock have none. A frame of
    // 129 bytes is cut into 128 and 1.
    const struct {
        const char* what;
        std::uint8_t code;
        std::size_t frameLength;
        const char* timeline;
    } cases[] = {
        {"display mode", CMD_DISPLAY_MODE, 15, "W15 D L250000 close"},
        {"link settings", CMD_LINK_SETTINGS, 9, "W9 D L150000 close"},
        {"clock", CMD_SET_CLOCK, 13, "W13 D L216667 close"},
        {"language", CMD_LANGUAGE, 8, "W8 D L133334 P500 close"},
        {"empty text message", CMD_TEXT_MESSAGE, 7, "W7 D L116667 P200 close"},
        {"text of 20 unknown characters", CMD_TEXT_MESSAGE, 327,
         "W128 D L2133334 P200 W128 D L2133334 P200 W71 D L1183334 P200 close"},
        {"text just over one piece", CMD_TEXT_MESSAGE, 129,
         "W128 D L2133334 P200 W1 D L16667 P200 close"},
        {"picture message without picture", CMD_PICTURE_MESSAGE, 7, "W7 D L116667 P500 close"},
        {"picture message", CMD_PICTURE_MESSAGE, 136,
         "W128 D L2133334 P500 W8 D L133334 P500 close"},
        {"logo", CMD_LOGO, 136, "W128 D L2133334 P500 W8 D L133334 P500 close"},
        {"no-signal screen", CMD_NO_SIGNAL, 136, "W128 D L2133334 P500 W8 D L133334 P500 close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice fresh;
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        SerialSession freshSession(freshPort, freshPause);
        const CommandFrame frame = FrameOf(c.code, c.frameLength);

        const SessionOutcome outcome = freshSession.Run({kPort, 0, false}, Sends(frame));

        EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Sent);
        EXPECT_EQ(outcome.bytesWritten, c.frameLength);
        EXPECT_EQ(Timeline(fresh.Events()), c.timeline);
        // The pieces are consecutive slices of the frame.
        EXPECT_EQ(fresh.Received(), frame);
    }
}

// The line wait is what remains of the line time when the drain returns: 2,133,334 - 100,000 =
// 2,033,334 µs for the long piece. A drain of 3 s exceeds both line times, so no wait is recorded.
TEST_F(SerialSessionTest, APauseNeverStartsBeforeThePieceIsDrainedNorBeforeItsLineTime) {
    // The logo at 600 baud: 128 bytes take 2,133,334 µs on the line, 8 bytes 133,334 µs.
    const struct {
        std::chrono::microseconds drain;
        const char* timeline;
    } cases[] = {
        // a drain that returns at once (pseudo-terminals, USB adapters): the line time
        {std::chrono::microseconds{0}, "W128 D L2133334 P500 W8 D L133334 P500 close"},
        // a drain that returns early: the rest of the line time
        {std::chrono::microseconds{100'000}, "W128 D L2033334 P500 W8 D L33334 P500 close"},
        // a drain slower than the line: the pause follows the drain at once
        {std::chrono::microseconds{3'000'000}, "W128 D P500 W8 D P500 close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drain.count());
        MemoryDevice fresh;
        fresh.SetDrainTime(c.drain);
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        const auto start = fresh.Now();

        SerialSession(freshPort, freshPause).Run({kPort, 0, false}, Sends(FrameOf(CMD_LOGO, 136)));

        EXPECT_EQ(Timeline(fresh.Events()), c.timeline);
        // A piece takes the longer of the two times, not their sum. With no drain time the run
        // lasts 2,133,334 + 133,334 + 1,000,000 = 3,266,668 µs; with the 3 s drain it lasts 7 s.
        const auto perPiece = [&](std::chrono::microseconds lineTime) {
            return std::max(c.drain, lineTime);
        };
        EXPECT_EQ(fresh.Now() - start, perPiece(std::chrono::microseconds{2'133'334}) +
                                           perPiece(std::chrono::microseconds{133'334}) +
                                           milliseconds{1000});
    }
}

// The rate changes the line times and leaves the pauses alone: 1,280 bits at 38,400 baud take
// 33,333.3 µs, rounded up.
TEST_F(SerialSessionTest, LineTimesFollowTheChosenRate) {
    Run(Sends(FrameOf(CMD_LOGO, 136)), 7);  // 38,400 baud
    EXPECT_EQ(Timeline(device.Events()), "W128 D L33334 P500 W8 D L2084 P500 close");
}

// Pins the rate behind each of the eight indexes. The modem line flag differs between rows, so a
// session that ignored it would fail some of them.
TEST_F(SerialSessionTest, OpensTheNamedPortAtTheChosenRateWithModemLinesOffOnlyWhenAsked) {
    const struct {
        int baudIndex;
        bool modemLinesOff;
        std::uint32_t baudRate;
    } cases[] = {{0, false, 600}, {1, true, 1200},   {2, false, 2400},  {3, false, 4800},
                 {4, true, 9600}, {5, false, 14400}, {6, false, 19200}, {7, true, 38400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baudIndex);
        MemoryDevice fresh;
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        SerialSession freshSession(freshPort, freshPause);

        freshSession.Run({kPort, c.baudIndex, c.modemLinesOff}, Sends(FrameOf(CMD_SET_CLOCK, 13)));

        const std::vector<PortEvent> events = fresh.Events();
        // The lines below index the first two events: the open, which carries the name, and the
        // configure, which carries the settings.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0].name, kPort);
        EXPECT_EQ(events[1].settings.baudRate, c.baudRate);
        EXPECT_EQ(events[1].settings.modemLinesOff, c.modemLinesOff);
    }
}

// Valid indexes run from 0 to 7, so -1 and 8 are the nearest ones outside. The index is checked
// before the port is touched or the builder called, which is why the three runs can share one
// device whose event list stays empty.
TEST_F(SerialSessionTest, WithoutAChosenBaudRateNothingIsOpened) {
    for (const int baudIndex : {-1, 8, 1000}) {
        bool built = false;
        const SessionOutcome outcome = Run(
            [&] {
                built = true;
                return FrameOutcome::Built(FrameOf(CMD_SET_CLOCK, 13));
            },
            baudIndex);
        EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Refused) << baudIndex;
        EXPECT_EQ(outcome.Describe(kPort), "not sent: no PC baud rate chosen");
        EXPECT_FALSE(built);
    }
    EXPECT_TRUE(device.Events().empty());
}

// The failed open is itself recorded, as the single event. No close follows, because nothing was
// opened, and the error kind passes unchanged into the outcome, where it selects the wording.
TEST_F(SerialSessionTest, APortThatCannotBeOpenedGetsNothingMore) {
    const struct {
        PortErrorKind kind;
        const char* described;
    } cases[] = {
        {PortErrorKind::NotFound, "not sent: /dev/ttyUSB0: no such device"},
        {PortErrorKind::Busy, "not sent: /dev/ttyUSB0 is busy"},
        {PortErrorKind::PermissionDenied,
         "not sent: /dev/ttyUSB0: permission denied: add your user to the group that owns the "
         "device"},
    };
    for (const auto& c : cases) {
        MemoryDevice fresh;
        fresh.FailOpen(c.kind);
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        bool built = false;

        const SessionOutcome outcome =
            SerialSession(freshPort, freshPause).Run({kPort, 0, false}, [&] {
                built = true;
                return FrameOutcome::Built(FrameOf(CMD_SET_CLOCK, 13));
            });

        EXPECT_EQ(outcome.stage, SessionOutcome::Stage::NotOpened);
        EXPECT_EQ(outcome.error.kind, c.kind);
        EXPECT_EQ(outcome.Describe(kPort), c.described);
        EXPECT_FALSE(built);
        const std::vector<PortEvent> events = fresh.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Kind::Open);
        EXPECT_TRUE(events[0].failed);
    }
}

// The open succeeded here, so a close is due even though the session reached neither the builder
// nor a write.
TEST_F(SerialSessionTest, APortThatRefusesItsSettingsIsClosedWithNothingWritten) {
    device.FailConfigure();
    bool built = false;
    const SessionOutcome outcome = Run([&] {
        built = true;
        return FrameOutcome::Built(FrameOf(CMD_SET_CLOCK, 13));
    });

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::NotConfigured);
    EXPECT_FALSE(built);
    EXPECT_EQ(KindsOf(device.Events()),
              (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Close}));
    EXPECT_FALSE(device.Held());
}

// The builder runs after open and configure, so its refusal finds the port open. The stage is the
// same Refused as for a missing baud rate, where nothing is opened: the stage alone does not tell
// whether the port was touched.
TEST_F(SerialSessionTest, ARefusedFrameStillOpensSetsUpAndClosesThePort) {
    const SessionOutcome outcome =
        Run([] { return FrameOutcome::Refused("day 31 is not in month 4"); });

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Refused);
    EXPECT_EQ(outcome.Describe(kPort), "not sent: day 31 is not in month 4");
    EXPECT_EQ(KindsOf(device.Events()),
              (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Close}));
}

// The device takes 200 bytes: the first piece of 128 and 72 of the second. The outcome counts
// whole pieces and reports 128, so after this failure more bytes have reached the device than
// bytesWritten says.
TEST_F(SerialSessionTest, AWriteErrorStopsTheFrameAtOnceAndClosesThePort) {
    device.FailWritesAfter(200, PortErrorKind::DeviceLost);
    const CommandFrame frame = FrameOf(CMD_TEXT_MESSAGE, 327);

    const SessionOutcome outcome = Run(Sends(frame));

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::WriteFailed);
    EXPECT_EQ(outcome.error.kind, PortErrorKind::DeviceLost);
    EXPECT_EQ(outcome.bytesWritten, 128u);  // the pieces known to have gone out whole
    EXPECT_EQ(outcome.frameLength, 327u);
    EXPECT_EQ(outcome.Describe(kPort),
              "failed after 128 of 327 bytes: /dev/ttyUSB0: the device was disconnected");
    // The second piece breaks off after 72 bytes; no drain or pause follows it and no
    // third piece.
    EXPECT_EQ(Timeline(device.Events()), "W128 D L2133334 P200 W72 close");
    EXPECT_EQ(device.Received(), Bytes(frame.begin(), frame.begin() + 200));
    EXPECT_FALSE(device.Held());
}

// A piece is added to bytesWritten once its drain has succeeded, not when its write returns. The
// port accepted 128 bytes here, yet the outcome says 0, and neither line wait nor pause follows.
TEST_F(SerialSessionTest, AFailedDrainCountsThePieceAsNotGoneOut) {
    device.FailDrain(PortErrorKind::DeviceLost);

    const SessionOutcome outcome = Run(Sends(FrameOf(CMD_TEXT_MESSAGE, 327)));

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::WriteFailed);
    EXPECT_EQ(outcome.bytesWritten, 0u);
    EXPECT_EQ(outcome.Describe(kPort),
              "failed after 0 of 327 bytes: /dev/ttyUSB0: the device was disconnected");
    EXPECT_EQ(Timeline(device.Events()), "W128 D close");
    EXPECT_FALSE(device.Held());
}

TEST_F(SerialSessionTest, ASentFrameIsDescribedWithItsLengthAndPort) {
    // The clock frame for 14-05-06 12:30:45.
    const CommandFrame clock = {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x0E,
                                0x05, 0x06, 0x0C, 0x1E, 0x2D, 0x02};
    const SessionOutcome outcome = Run(Sends(clock));

    EXPECT_TRUE(outcome.sent());
    EXPECT_EQ(outcome.Describe(kPort), "sent 13 bytes to /dev/ttyUSB0");
    EXPECT_EQ(device.Received(), clock);
    EXPECT_FALSE(device.Held());
}

// The first number is a running total, not the size of the piece: the last report is 327, although
// that piece has 71 bytes.
TEST_F(SerialSessionTest, ReportsProgressAfterEveryPiece) {
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    Run(Sends(FrameOf(CMD_TEXT_MESSAGE, 327)), 0, true,
        [&](std::size_t written, std::size_t total) { reports.emplace_back(written, total); });

    EXPECT_EQ(reports, (std::vector<std::pair<std::size_t, std::size_t>>{
                           {128, 327}, {256, 327}, {327, 327}}));
}

// A text message of 8,037 bytes: 62 pieces of 128 bytes and one of 101.
TEST_F(SerialSessionTest, ACancelledSendStopsAfterThePieceOnTheLineAndClosesThePort) {
    // The progress callback requests the stop, and it runs after a piece's line time but before
    // its pause. A cancelled run therefore ends without P200, while a stop after the last piece
    // changes nothing. The expected texts group thousands for a cancelled frame and not for a sent
    // one.
    const struct {
        const char* what;
        std::size_t stopAfter;  // bytes transmitted when stop is requested; 0: before the run
        SessionOutcome::Stage stage;
        std::size_t written;
        const char* described;
        const char* tail;  // the end of the timeline
    } cases[] = {
        {"before the run", 0, SessionOutcome::Stage::Cancelled, 0,
         "cancelled after 0 of 8,037 bytes", ""},
        {"after the first piece", 128, SessionOutcome::Stage::Cancelled, 128,
         "cancelled after 128 of 8,037 bytes", "W128 D L2133334 close"},
        {"after the eighth piece", 1024, SessionOutcome::Stage::Cancelled, 1024,
         "cancelled after 1,024 of 8,037 bytes", "P200 W128 D L2133334 close"},
        // too late: the frame is whole and keeps the pause the screen needs after it
        {"after the last piece", 8037, SessionOutcome::Stage::Sent, 8037,
         "sent 8037 bytes to /dev/ttyUSB0", "W101 D L1683334 P200 close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice fresh;
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        std::stop_source cancel;
        if (c.stopAfter == 0) {
            cancel.request_stop();
        }
        std::size_t reports = 0;

        const SessionOutcome outcome =
            SerialSession(freshPort, freshPause)
                .Run(
                    {kPort, 0, true}, Sends(FrameOf(CMD_TEXT_MESSAGE, 8037)),
                    [&](std::size_t written, std::size_t total) {
                        ++reports;
                        EXPECT_EQ(total, 8037u);
                        if (written == c.stopAfter) {
                            cancel.request_stop();
                        }
                    },
                    cancel.get_token());

        EXPECT_EQ(outcome.stage, c.stage);
        EXPECT_EQ(outcome.bytesWritten, c.written);
        EXPECT_EQ(outcome.frameLength, 8037u);
        EXPECT_EQ(outcome.cancelled(), c.stage == SessionOutcome::Stage::Cancelled);
        EXPECT_EQ(outcome.Describe(kPort), c.described);
        // One report per piece, with the bytes rounded up to whole pieces: 0 gives 0, 1,024 gives
        // 8, 8,037 gives 8,164 / 128 = 63.
        EXPECT_EQ(reports, (c.written + 127) / 128);
        EXPECT_EQ(fresh.Received().size(), c.written);
        const std::string timeline = Timeline(fresh.Events());
        // A stop before the run still opens and closes the port, so "close" is expected there.
        // That nothing was written is shown by the byte count, not by this ending.
        EXPECT_TRUE(timeline.ends_with(std::string(c.tail) + (c.stopAfter == 0 ? "close" : "")))
            << timeline;
        EXPECT_FALSE(fresh.Held());
    }
}

// A pause that another thread cuts short: the stop comes while the session pauses.
class StoppedDuringPause : public Pause {
  public:
    explicit StoppedDuringPause(std::stop_source& cancel) : cancel_(cancel) {}
    void Sleep(std::chrono::milliseconds) override {}
    // Requests the stop, then reads it back through the token, which has to come from the same
    // source. The result false says that the pause was cut short.
    bool SleepUnlessStopped(std::chrono::milliseconds, std::stop_token stop) override {
        ++pauses;
        cancel_.request_stop();
        return !stop.stop_requested();
    }
    void SleepUntil(Clock::time_point) override {}

    int pauses = 0;

  private:
    std::stop_source& cancel_;
};

// A port whose line stops taking bytes at its second write: it waits there until a stop
// is requested, then ends the write, as the real ports do.
class StallingPort : public MemorySerialPort {
  public:
    StallingPort(MemoryDevice& device, std::stop_source& stop)
        : MemorySerialPort(device), stop_(stop) {}
    PortError Write(std::span<const std::uint8_t> bytes) override {
        // The first piece goes to the memory device; the second does not, so it leaves no write
        // event.
        if (++writes_ < 2) {
            return MemorySerialPort::Write(bytes);
        }
        stop_.request_stop();  // the operator gives up waiting
        // By the time the session sees this error the stop is already requested, which lets it
        // tell a cancelled write from a broken line.
        return MakePortError(PortErrorKind::WriteFailed, kPort, "write cancelled");
    }

  private:
    std::stop_source& stop_;
    int writes_ = 0;
};

// The port reports WriteFailed, but with a stop requested the outcome has to be Cancelled. The
// stop comes in the second write, after the first piece's pause, hence the P200 before the close.
TEST_F(SerialSessionTest, AWriteEndedByAStopCancelsWithThePiecesThatWentOut) {
    std::stop_source stop;
    StallingPort stalling(device, stop);
    SerialSession stalled(stalling, pause);

    const SessionOutcome outcome =
        stalled.Run({kPort, 0, false}, Sends(FrameOf(CMD_TEXT_MESSAGE, 327)), {}, stop.get_token());

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Cancelled);
    EXPECT_EQ(outcome.bytesWritten, 128u);
    EXPECT_EQ(outcome.Describe(kPort), "cancelled after 128 of 327 bytes");
    EXPECT_EQ(Timeline(device.Events()), "W128 D L2133334 P200 close");
    EXPECT_FALSE(device.Held());
}

TEST_F(SerialSessionTest, AStopDuringAPauseEndsItAndSendsNothingMore) {
    std::stop_source cancel;
    StoppedDuringPause pause(cancel);

    const SessionOutcome outcome =
        SerialSession(port, pause)
            .Run({kPort, 0, false}, Sends(FrameOf(CMD_LOGO, 136)), {}, cancel.get_token());

    // A second pause would mean that the remaining 8 bytes were sent as well. The timeline shows
    // neither L nor P because this pause class records nothing on the device.
    EXPECT_EQ(pause.pauses, 1);
    EXPECT_EQ(outcome.Describe(kPort), "cancelled after 128 of 136 bytes");
    EXPECT_EQ(Timeline(device.Events()), "W128 D close");
}

}  // namespace
}  // namespace screensetup
