// When a frame's pieces arrived and whether the screen got its pauses, from recorded
// reads with made-up times: no clock is read, nothing sleeps.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/frame_decoder.h"
#include "link/command_frame.h"
#include "simulator/indicator_frames.h"
#include "tools/virtual-screen/event_format.h"
#include "tools/virtual-screen/piece_timing.h"

namespace screensetup::virtual_screen {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const ArrivalClock::time_point kStart{};

Bytes LogoFrame() {
    const Bytes payload(129, 0x00);  // mode, then the 128-byte picture
    return BuildCommandFrame(CMD_LOGO, payload);
}

// Feeds the reads to a decoder and a timer, as the virtual screen does, and returns the
// timing of every event.
std::vector<EventTiming> Arrive(
    PieceTimer& timer, const std::vector<std::pair<Bytes, std::chrono::milliseconds>>& reads,
    std::optional<LineFormat> line = std::nullopt) {
    FrameDecoder decoder;
    std::vector<EventTiming> timings;
    for (const auto& [bytes, at] : reads) {
        timer.Record({bytes.size(), kStart + at, "t+" + std::to_string(at.count()), line});
        for (const DecodedEvent& event : decoder.Feed(bytes)) {
            timings.push_back(timer.Take(event));
        }
    }
    for (const DecodedEvent& event : decoder.Flush()) {
        timings.push_back(timer.Take(event));
    }
    return timings;
}

TEST(PieceTimer, FlagsALogoWhoseSecondPieceCameBeforeTheFirstHadTimeOnTheLine) {
    const Bytes logo = LogoFrame();
    const Bytes first(logo.begin(), logo.begin() + 128);
    const Bytes rest(logo.begin() + 128, logo.end());
    // At 600 baud, 8N1: 128 bytes take 2,133 ms, then the 500 ms pause.
    const struct {
        std::chrono::milliseconds gap;
        const char* pacing;
    } cases[] = {
        {3ms, "too fast: 3 ms after 128 bytes, needs 2,633 ms"},
        {600ms, "too fast: 600 ms after 128 bytes, needs 2,633 ms"},
        {2'620ms, "ok"},  // within the slack for a late-stamped first read
        {2'700ms, "ok"},
    };
    for (const auto& c : cases) {
        PieceTimer timer(600);
        const auto timings = Arrive(timer, {{first, 0ms}, {rest, c.gap}});
        ASSERT_EQ(timings.size(), 1u);
        EXPECT_EQ(timings[0].pacing, c.pacing) << c.gap.count();
        ASSERT_EQ(timings[0].pieces.size(), 2u);
        EXPECT_EQ(timings[0].pieces[1].offset, 128u);
        EXPECT_EQ(timings[0].pieces[1].length, 8u);
        EXPECT_EQ(timings[0].pieces[1].afterPrevious, c.gap);
        EXPECT_EQ(timings[0].pieces[1].localTime, "t+" + std::to_string(c.gap.count()));
    }
}

// A read stamped late because the reader was kept off the processor may hold bytes that
// came earlier: the gap counts from their earliest moment. Time held back before the later
// piece excuses nothing, and a gap too short even so stays too fast.
TEST(PieceTimer, GivesAPieceReadLateOnABusyMachineTheTimeItWasHeldBack) {
    const Bytes logo = LogoFrame();
    const Bytes first(logo.begin(), logo.begin() + 128);
    const Bytes rest(logo.begin() + 128, logo.end());
    // At 38400 baud: 128 bytes take 33 ms, then the 500 ms pause.
    const struct {
        std::chrono::milliseconds gap;
        std::chrono::milliseconds firstHeldBack;
        std::chrono::milliseconds restHeldBack;
        const char* pacing;
    } cases[] = {
        {483ms, 50ms, 0ms, "ok"},
        {483ms, 0ms, 0ms, "too fast: 483 ms after 128 bytes, needs 533 ms"},
        {483ms, 0ms, 50ms, "too fast: 483 ms after 128 bytes, needs 533 ms"},
        {33ms, 400ms, 0ms, "too fast: 33 ms after 128 bytes, needs 533 ms"},
    };
    for (const auto& c : cases) {
        PieceTimer timer(38400);
        FrameDecoder decoder;
        timer.Record({first.size(), kStart, "", std::nullopt, c.firstHeldBack});
        EXPECT_TRUE(decoder.Feed(first).empty());
        timer.Record({rest.size(), kStart + c.gap, "", std::nullopt, c.restHeldBack});
        const auto events = decoder.Feed(rest);
        ASSERT_EQ(events.size(), 1u);
        const EventTiming timing = timer.Take(events[0]);
        EXPECT_EQ(timing.pacing, c.pacing) << c.gap.count() << " " << c.firstHeldBack.count();
        // What is reported stays what was measured.
        EXPECT_EQ(timing.pieces.at(1).afterPrevious, c.gap);
    }
}

TEST(PieceTimer, TimesTheLineByTheDevicesSettingsWhenItHasThem) {
    const Bytes logo = LogoFrame();
    PieceTimer timer(600);  // the device's 9600 8E1 takes precedence
    const LineFormat line{9600, 8, Parity::Even, StopBits::One};
    // 128 bytes of 11 bits at 9600 baud: 146 ms, then 500 ms.
    const auto timings = Arrive(timer,
                                {{Bytes(logo.begin(), logo.begin() + 128), 0ms},
                                 {Bytes(logo.begin() + 128, logo.end()), 300ms}},
                                line);
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].line, line);
    EXPECT_EQ(timings[0].pacing, "too fast: 300 ms after 128 bytes, needs 646 ms");
}

TEST(PieceTimer, GivesEachEventTheArrivalsOfItsOwnBytes) {
    const Bytes logo = LogoFrame();
    const Bytes reading = BuildIndicatorFrame(0, 3).value();
    Bytes together = reading;  // a reading and the whole logo in one read
    together.insert(together.end(), logo.begin(), logo.end());
    PieceTimer timer(38400);
    const auto timings = Arrive(timer, {{together, 0ms}, {reading, 250ms}});
    ASSERT_EQ(timings.size(), 3u);
    EXPECT_EQ(timings[0].pieces.size(), 1u);
    EXPECT_EQ(timings[0].pacing, "ok");
    EXPECT_EQ(timings[1].pieces[1].afterPrevious, 0ms);
    EXPECT_EQ(timings[1].pacing, "too fast: 0 ms after 128 bytes, needs 533 ms");
    EXPECT_EQ(timings[2].pieces[0].localTime, "t+250");
    EXPECT_FALSE(timings[2].line.has_value());
}

TEST(FormatEventJson, CarriesPiecesLineAndPacing) {
    FrameDecoder decoder;
    const auto events = decoder.Feed(LogoFrame());
    ASSERT_EQ(events.size(), 1u);
    EventTiming timing;
    timing.pieces = {{0, 128, "10:00:00.000", 0ms}, {128, 8, "10:00:02.640", 2'640ms}};
    timing.line = LineFormat{600, 8, Parity::None, StopBits::One};
    timing.pacing = "ok";
    const std::string json = FormatEventJson(events[0], "10:00:02.641", &timing);
    EXPECT_NE(json.find(R"("pieces":[{"offset":0,"length":128,"time":"10:00:00.000","after_ms":0},)"
                        R"({"offset":128,"length":8,"time":"10:00:02.640","after_ms":2640}])"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("line":{"baud":600,"data_bits":8,"parity":"none","stop_bits":1})"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("pacing":"ok")"), std::string::npos) << json;
    EXPECT_EQ(DescribeTiming(timing), "600 8N1; +0, +2,640 ms; pacing ok");
}

}  // namespace
}  // namespace screensetup::virtual_screen
