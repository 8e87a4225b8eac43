/*
 * Runs fleets of screens against in-memory devices, with no serial line and no real waiting, and
 * compares the bytes each device received with the reports. The fixture builds one profile with
 * its frames, and its options give ApplyProfiles a factory for ports and one for pauses. A port
 * finds its device by name in maps the fixture owns, so a test sets up devices and busy counts
 * before the call and reads them after it. The last test works on report text alone and checks
 * which parts each screen is still owed.
 */
#include "profile/profile_send.h"

#include "profile/fleet_report.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/support/memory_serial_port.h"

namespace screensetup {
namespace {

// A port that reaches the memory device of the name it is opened with, as a named port
// reaches a device.
class RoutedPort : public SerialPort {
  public:
    RoutedPort(std::map<std::string, MemoryDevice>& devices, std::map<std::string, int>& busy)
        : devices_(devices), busy_(busy) {}

    PortError Open(const std::string& name) override {
        // The busy count is looked at before the device, and each refused open uses up one: a
        // count of 2 gives Busy, Busy, then a normal open.
        if (busy_[name] > 0) {
            --busy_[name];
            return MakePortError(PortErrorKind::Busy, name);
        }
        const auto found = devices_.find(name);
        if (found == devices_.end()) {
            return MakePortError(PortErrorKind::NotFound, name);
        }
        // Each open makes a new port on the same device, so the bytes and events of earlier
        // sessions are kept.
        port_ = std::make_unique<MemorySerialPort>(found->second);
        return port_->Open(name);
    }
    // Configure and Write use port_ without a check, so they need an Open that got as far as
    // making one; Close and IsOpen also work before that.
    PortError Configure(const LineSettings& settings) override {
        return port_->Configure(settings);
    }
    PortError Write(std::span<const std::uint8_t> bytes) override { return port_->Write(bytes); }
    void Close() override {
        if (port_) {
            port_->Close();
        }
    }
    bool IsOpen() const override { return port_ && port_->IsOpen(); }

  private:
    std::map<std::string, MemoryDevice>& devices_;
    std::map<std::string, int>& busy_;  // opens that find the port busy
    std::unique_ptr<MemorySerialPort> port_;
};

// Pauses that take no time; the first pause asks stop when stopAtFirstPause is set.
class InstantPause : public Pause {
  public:
    explicit InstantPause(std::stop_source* stopAtFirstPause = nullptr)
        : stopAtFirstPause_(stopAtFirstPause) {}
    void Sleep(std::chrono::milliseconds) override {}
    // The stop is asked before the token is read, so the very pause that asks it already returns
    // false when the token comes from the same source. Later pauses ask again, which changes
    // nothing.
    bool SleepUnlessStopped(std::chrono::milliseconds, std::stop_token stop) override {
        if (stopAtFirstPause_ != nullptr) {
            stopAtFirstPause_->request_stop();
        }
        return !stop.stop_requested();
    }
    void SleepUntil(Clock::time_point) override {}

  private:
    std::stop_source* stopAtFirstPause_;
};

class FleetTest : public ::testing::Test {
  protected:
    FleetTest() {
        ScreenProfile profile;
        // A fixed clock rule keeps the date and time in the clock frame the same in each run, so
        // the bytes can be compared exactly.
        profile.clockRule = ClockRule::Fixed;
        profile.date = "26-12-15";
        profile.time = "08:00:00";
        auto prepared = std::make_shared<PreparedProfile>();
        prepared->profile = profile;
        prepared->frames = BuildProfileFrames(profile, {}, std::nullopt);
        profile_ = prepared;
        for (const ProfileFrame& frame : profile_->frames.frames) {
            allFrames_.insert(allFrames_.end(), frame.frame.begin(), frame.frame.end());
        }
    }

    // The port name doubles as the screen's name, so it opens each description. The 2 is an index
    // into the baud rates 600, 1200, 2400 and on, which gives the 2400 checked below.
    ScreenJob Job(const std::string& port) { return {port, port, 2, profile_}; }

    FleetOptions Options(std::size_t parallel, std::stop_source* stopAtFirstPause = nullptr) {
        FleetOptions options;
        options.parallel = parallel;
        // The factories and the callback capture this, and the pause factory a plain pointer, so
        // the fixture and the stop source must outlive the run.
        options.makePort = [this] { return std::make_unique<RoutedPort>(devices_, busy_); };
        options.makePause = [stopAtFirstPause] {
            return std::make_unique<InstantPause>(stopAtFirstPause);
        };
        options.screenDone = [this](const ScreenReport& report) {
            lines_.push_back(report.Describe());
        };
        return options;
    }

    std::shared_ptr<const PreparedProfile> profile_;
    std::vector<std::uint8_t> allFrames_;
    std::map<std::string, MemoryDevice> devices_;
    std::map<std::string, int> busy_;
    std::vector<std::string> lines_;
};

TEST_F(FleetTest, EachScreenGetsTheWholeProfileOrSaysWhereItStopped) {
    // Naming a device in the map is enough to create it. "gone" is never named there, so its open
    // finds no device.
    devices_["s1"];
    devices_["s2"].FailWritesAfter(100);  // fails in the logo frame, after 42 + 58 bytes
    devices_["s3"];
    devices_["busy"].FailOpen(PortErrorKind::Busy);
    const std::vector<ScreenJob> jobs = {Job("s1"), Job("s2"), Job("gone"), Job("busy"), Job("s3")};

    const std::vector<ScreenReport> reports = ApplyProfiles(jobs, Options(2));

    // The reports are indexed by job below: they come in the order of the jobs, though two screens
    // run at a time.
    ASSERT_EQ(reports.size(), jobs.size());
    for (const char* name : {"s1", "s3"}) {
        EXPECT_EQ(devices_[name].Received(), allFrames_);
    }
    // Every frame at the PC's rate of the job, each in a session of its own.
    for (const PortEvent& event : devices_["s1"].Events()) {
        if (event.kind == PortEvent::Kind::Configure) {
            EXPECT_EQ(event.settings.baudRate, 2400u);
        }
    }
    EXPECT_TRUE(reports[0].complete());
    EXPECT_EQ(reports[0].Describe(),
              "s1: sent (8 parts, " + std::to_string(allFrames_.size()) + " bytes)");
    EXPECT_FALSE(reports[1].complete());
    // The part that failed is the last one recorded but is not counted as sent: the four before it
    // make 42 bytes, and the logo is the fifth of eight.
    EXPECT_EQ(reports[1].parts.back().part, ProfilePart::Logo);
    EXPECT_EQ(reports[1].partsSent(), 4u);
    EXPECT_TRUE(reports[1].Describe().starts_with("s2: failed at logo: failed after "))
        << reports[1].Describe();
    EXPECT_TRUE(reports[1].Describe().ends_with(
        "; went out before it: clock, display mode, text message, picture message"));
    EXPECT_EQ(reports[2].Describe(), "gone: failed at clock: not sent: gone: no such device");
    EXPECT_EQ(reports[3].Describe(), "busy: failed at clock: not sent: busy is busy");
    EXPECT_TRUE(reports[4].complete());
    EXPECT_EQ(lines_.size(), jobs.size());

    const std::string json = FleetJson(reports);
    EXPECT_TRUE(
        json.starts_with("{\"complete\": false, \"screens\": [\n  {\"screen\": \"s1\", "
                         "\"port\": \"s1\", \"result\": \"sent\", \"sent\": [\"clock\", "))
        << json;
    EXPECT_NE(json.find("{\"screen\": \"busy\", \"port\": \"busy\", \"result\": \"failed\", "
                        "\"sent\": [], \"bytes\": 0, \"stopped_at\": \"clock\", \"reason\": "
                        "\"not sent: busy is busy\", \"asked\": [\"clock\", \"display mode\", "
                        "\"text message\", \"picture message\", \"logo\", \"no-signal screen\", "
                        "\"language\", \"link settings\"]}"),
              std::string::npos)
        << json;
}

TEST_F(FleetTest, AStopEndsEveryScreenAfterThePieceOnItsLine) {
    devices_["s1"];
    devices_["s2"];
    std::stop_source stop;
    // One screen at a time: the first pause (after the logo's first piece of 128 bytes)
    // asks the stop, so s1 ends there and s2 is never begun.
    const std::vector<ScreenReport> reports =
        ApplyProfiles({Job("s1"), Job("s2")}, Options(1, &stop), stop.get_token());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].cancelled());
    // The logo frame has 136 bytes, so 8 of them stay unsent, and a part sent in pieces counts
    // only when it is complete. The four shorter frames before it met no such pause, or the stop
    // would have come earlier.
    EXPECT_EQ(reports[0].partsSent(), 4u);
    EXPECT_EQ(reports[0].Describe(),
              "s1: cancelled at logo: cancelled after 128 of 136 bytes; went out before it: "
              "clock, display mode, text message, picture message");
    // s2 was never begun yet has a report, so a caller finds one for each job even after a stop.
    EXPECT_TRUE(reports[1].cancelled());
    EXPECT_EQ(reports[1].Describe(), "s2: cancelled; nothing went out");
    EXPECT_TRUE(devices_["s2"].Received().empty());
    EXPECT_NE(FleetJson(reports).find("\"result\": \"cancelled\""), std::string::npos);
}

TEST_F(FleetTest, OnlyThePartsAskedGoOutInTheUsualOrder) {
    devices_["s1"];
    ScreenJob job = Job("s1");
    // A job starts with all parts set, so the set is cleared first. LinkSettings is set before
    // Clock, yet the clock goes out first: a bit set keeps no order of asking.
    job.parts.reset();
    job.parts.set(static_cast<std::size_t>(ProfilePart::LinkSettings));
    job.parts.set(static_cast<std::size_t>(ProfilePart::Clock));
    const std::vector<ScreenReport> reports = ApplyProfiles({job}, Options(1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].complete());
    EXPECT_EQ(reports[0].Describe(), "s1: sent (2 parts, 22 bytes)");
    // The clock is the first frame of the profile and the link settings are the last; together
    // they are the 22 bytes reported above.
    std::vector<std::uint8_t> expected = profile_->frames.frames.front().frame;
    const CommandFrame& link = profile_->frames.frames.back().frame;
    expected.insert(expected.end(), link.begin(), link.end());
    EXPECT_EQ(devices_["s1"].Received(), expected);
    EXPECT_NE(reports[0].Json().find("\"asked\": [\"clock\", \"link settings\"]"),
              std::string::npos)
        << reports[0].Json();
}

TEST_F(FleetTest, ABusyPortIsTriedAgainWithThePartsItHasNotHad) {
    devices_["s1"];
    devices_["s2"];
    busy_["s1"] = 2;  // busy twice, then free
    busy_["s2"] = 5;  // busy longer than it is tried
    FleetOptions options = Options(2);
    options.retries = 2;
    std::atomic<std::size_t> bytes{0};
    options.bytesOut = &bytes;
    const std::vector<ScreenReport> reports = ApplyProfiles({Job("s1"), Job("s2")}, options);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].complete()) << reports[0].Describe();
    EXPECT_EQ(reports[0].parts.size(), kProfilePartCount);  // the tries that did not open are gone
    EXPECT_EQ(devices_["s1"].Received(), allFrames_);
    EXPECT_EQ(reports[1].Describe(), "s2: failed at clock: not sent: s2 is busy");
    EXPECT_EQ(busy_["s2"], 2);  // opened three times: once and twice again
    // s2 never opened, so the total is that of s1 alone, and the refused tries added nothing.
    EXPECT_EQ(bytes.load(), allFrames_.size());
}

// A cancelled screen owes the asked parts less the sent ones, so b owes only its text message.
// Screen c shows two rules: a failed screen owes everything it was asked, its sent clock included,
// and a screen without "asked" counts as asked for all parts.
TEST(FleetReport, ARetryOwesEachScreenWhatItMissed) {
    const std::string document =
        "{\"complete\": false, \"screens\": [\n"
        "  {\"screen\": \"a\", \"port\": \"p\", \"result\": \"sent\", \"sent\": [\"clock\"], "
        "\"bytes\": 13, \"asked\": [\"clock\"]},\n"
        "  {\"screen\": \"b \\u00e9\\\"\", \"result\": \"cancelled\", \"sent\": [\"clock\", "
        "\"display mode\"], \"asked\": [\"clock\", \"display mode\", \"text message\"]},\n"
        "  {\"screen\": \"c\", \"result\": \"failed\", \"sent\": [\"clock\"], \"stopped_at\": "
        "\"logo\", \"reason\": \"x\"}\n]}";
    const FleetReportReadOutcome read = ReadFleetReport(document);
    ASSERT_TRUE(read.read()) << read.refusal;
    ASSERT_EQ(read.screens.size(), 3u);
    EXPECT_TRUE(read.screens[0].Owed().none());
    EXPECT_EQ(read.screens[1].name, "b \u00e9\"");
    EXPECT_EQ(read.screens[1].Owed(),
              ProfileParts().set(static_cast<std::size_t>(ProfilePart::TextMessage)));
    EXPECT_EQ(read.screens[2].Owed(), AllProfileParts());  // failed: all it was asked

    // The same screens as --json-lines writes them.
    const FleetReportReadOutcome lines = ReadFleetReport(
        "{\"screen\": \"a\", \"result\": \"failed\", \"asked\": [\"clock\"]}\n\n"
        "{\"screen\": \"b\", \"result\": \"sent\"}\n");
    ASSERT_TRUE(lines.read()) << lines.refusal;
    ASSERT_EQ(lines.screens.size(), 2u);
    EXPECT_EQ(lines.screens[0].Owed(),
              ProfileParts().set(static_cast<std::size_t>(ProfilePart::Clock)));

    // Character positions count from 1 and point just past what was read: the unclosed object has
    // 32 characters and is refused at 33, and the bad escape ends with the x at 15 and is refused
    // at 16.
    const struct {
        const char* text;
        const char* refusal;
    } refused[] = {
        {"", "no screen in the report"},
        {"{\"screens\": 3}", "\"screens\" is not a list"},
        {"{\"screen\": \"a\"}", "line 1: a screen without \"screen\" or \"result\""},
        {"{\"screen\": \"a\", \"result\": \"lost\"}",
         "line 1: screen a: result \"lost\" is none of sent, failed, cancelled"},
        {"{\"screen\": \"a\", \"result\": \"sent\", \"sent\": [\"toast\"]}",
         "line 1: screen a: not a part: toast"},
        {"{\"screen\": \"a\", \"result\": \"sent\"", "line 1: character 33: ',' or '}' expected"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         "line 1: character 34: nested too deep"},
        {"{\"screen\": \"a\\x\", \"result\": \"sent\"}",
         "line 1: character 16: an unknown escape in a string"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(ReadFleetReport(c.text).refusal, c.refusal) << c.text;
    }
}

}  // namespace
}  // namespace screensetup
