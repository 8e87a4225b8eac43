#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "link/command_frame.h"
#include "port/memory_serial_port.h"
#include "port/serial_session.h"

namespace screensetup {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;
using Kind = PortEvent::Kind;

constexpr const char* kPort = "/dev/ttyUSB0";

// A frame of code and total length whose payload counts up, so a piece taken from the
// wrong offset shows.
CommandFrame FrameOf(std::uint8_t code, std::size_t length) {
    Bytes payload(length - kFrameOverhead);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return BuildCommandFrame(code, payload);
}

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

class SerialSessionTest : public ::testing::Test {
  protected:
    SessionOutcome Run(const FrameBuilder& build, int baudIndex = 0, bool modemLinesOff = false,
                       const ProgressCallback& progress = {}) {
        return session.Run({kPort, baudIndex, modemLinesOff}, build, progress);
    }

    MemoryDevice device;
    MemorySerialPort port{device};
    RecordingPause pause{device};
    SerialSession session{port, pause};
};

// What the screen needs of each command: where the frame is cut and how long the sender
// waits after each piece (0 = no pause at all).
struct Piece {
    std::size_t length;
    int pauseMs;
};

struct PacingCase {
    const char* what;
    std::uint8_t code;
    std::size_t frameLength;
    std::vector<Piece> pieces;
};

TEST_F(SerialSessionTest, WritesEveryCommandInItsPiecesWithItsPauses) {
    const PacingCase cases[] = {
        {"display mode", CMD_DISPLAY_MODE, 15, {{15, 0}}},
        {"link settings", CMD_LINK_SETTINGS, 9, {{9, 0}}},
        {"clock", CMD_SET_CLOCK, 13, {{13, 0}}},
        {"language", CMD_LANGUAGE, 8, {{8, 500}}},
        {"empty text message", CMD_TEXT_MESSAGE, 7, {{7, 200}}},
        {"text of 20 unknown characters",
         CMD_TEXT_MESSAGE,
         327,
         {{128, 200}, {128, 200}, {71, 200}}},
        {"text just over one piece", CMD_TEXT_MESSAGE, 129, {{128, 200}, {1, 200}}},
        {"picture message without picture", CMD_PICTURE_MESSAGE, 7, {{7, 500}}},
        {"picture message", CMD_PICTURE_MESSAGE, 136, {{128, 500}, {8, 500}}},
        {"logo", CMD_LOGO, 136, {{128, 500}, {8, 500}}},
        {"no-signal screen", CMD_NO_SIGNAL, 136, {{128, 500}, {8, 500}}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice fresh;
        MemorySerialPort freshPort(fresh);
        RecordingPause freshPause(fresh);
        SerialSession freshSession(freshPort, freshPause);
        const CommandFrame frame = FrameOf(c.code, c.frameLength);

        const SessionOutcome outcome = freshSession.Run({kPort, 0, false}, Sends(frame));

        EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Sent);
        EXPECT_EQ(outcome.bytesWritten, c.frameLength);
        const std::vector<PortEvent> events = fresh.Events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().kind, Kind::Open);
        EXPECT_EQ(events[1].kind, Kind::Configure);
        EXPECT_EQ(events.back().kind, Kind::Close);
        std::size_t at = 2;
        std::size_t offset = 0;
        for (const Piece& piece : c.pieces) {
            ASSERT_LT(at, events.size());
            ASSERT_EQ(events[at].kind, Kind::Write);
            EXPECT_EQ(events[at].bytes,
                      Bytes(frame.begin() + offset, frame.begin() + offset + piece.length));
            offset += piece.length;
            ++at;
            if (piece.pauseMs > 0) {
                ASSERT_LT(at, events.size());
                ASSERT_EQ(events[at].kind, Kind::Pause);
                EXPECT_EQ(events[at].pause, milliseconds(piece.pauseMs));
                ++at;
            }
        }
        EXPECT_EQ(at + 1, events.size()) << "only the close may follow the last piece";
    }
}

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
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0].name, kPort);
        EXPECT_EQ(events[1].settings.baudRate, c.baudRate);
        EXPECT_EQ(events[1].settings.modemLinesOff, c.modemLinesOff);
    }
}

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

TEST_F(SerialSessionTest, ARefusedFrameStillOpensSetsUpAndClosesThePort) {
    const SessionOutcome outcome =
        Run([] { return FrameOutcome::Refused("day 31 is not in month 4"); });

    EXPECT_EQ(outcome.stage, SessionOutcome::Stage::Refused);
    EXPECT_EQ(outcome.Describe(kPort), "not sent: day 31 is not in month 4");
    EXPECT_EQ(KindsOf(device.Events()),
              (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Close}));
}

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
    // The second piece breaks off after 72 bytes; no pause follows it and no third piece.
    EXPECT_EQ(KindsOf(device.Events()), (std::vector<Kind>{Kind::Open, Kind::Configure, Kind::Write,
                                                           Kind::Pause, Kind::Write, Kind::Close}));
    EXPECT_EQ(device.Received(), Bytes(frame.begin(), frame.begin() + 200));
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

TEST_F(SerialSessionTest, ReportsProgressAfterEveryPiece) {
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    Run(Sends(FrameOf(CMD_TEXT_MESSAGE, 327)), 0, true,
        [&](std::size_t written, std::size_t total) { reports.emplace_back(written, total); });

    EXPECT_EQ(reports, (std::vector<std::pair<std::size_t, std::size_t>>{
                           {128, 327}, {256, 327}, {327, 327}}));
}

}  // namespace
}  // namespace screensetup
