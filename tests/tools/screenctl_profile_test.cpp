// screenctl profile new and screenctl apply against virtual screens listening on TCP,
// which keep what they were sent as a profile (--state).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "panel/panel_profile.h"
#include "profile/profile_frames.h"
#include "profile/profile_text.h"
#include "tests/support/background_program.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/text/font_fixtures.h"
#include "text/glyph_font.h"

namespace screensetup {
namespace {

using namespace std::chrono_literals;
using testing::BackgroundProgram;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A headless virtual screen on a free local port that keeps its state in a file.
class ListeningScreen {
  public:
    explicit ListeningScreen(const std::filesystem::path& state)
        : program_(VIRTUAL_SCREEN_PATH,
                   {"--headless", "--listen", "127.0.0.1:0", "--state", state.string()}),
          state_(state) {
        name_ = program_.LineAfter("virtual-screen listening on ", 10s).value_or("");
        if (name_.empty()) {
            ADD_FAILURE() << "no address; stderr: " << program_.Errors();
        }
    }
    const std::string& name() const { return name_; }  // tcp://127.0.0.1:PORT
    std::string Errors() { return program_.Errors(); }

    // The state once it equals expected (frames may still be on their way), or the last
    // one read after the time is up.
    ScreenProfile StateWhen(const ScreenProfile& expected) {
        ProfileReadOutcome read;
        for (int i = 0; i < 100; ++i) {
            read = ReadProfileText(ReadText(state_));
            if (read.read() && read.profile == expected) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(read.read()) << read.refusal;
        return read.profile;
    }

  private:
    BackgroundProgram program_;
    std::filesystem::path state_;
    std::string name_;
};

class ScreenctlProfileTest : public ::testing::Test {
  protected:
    ScreenctlProfileTest() {
        const auto font = testing::UniformFont(u'a', 26, 5, 34);
        dir_.Write(FontFileNameTable[0], std::string(font.begin(), font.end()));
    }

    std::filesystem::path WriteProfile(const std::string& name, const ScreenProfile& profile) {
        return dir_.Write(name, WriteProfileText(profile));
    }

    TempDir dir_;
};

MonoPicture Stripes() {
    MonoPicture picture;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = i % 4 == 0 ? 0x0F : 0xFF;
    }
    return picture;
}

TEST_F(ScreenctlProfileTest, ProfileNewPrintsThePanelsStartupValues) {
    const ProcessResult result = RunProcess(SCREENCTL_PATH, {"profile", "new"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ProfileReadOutcome read = ReadProfileText(result.out);
    ASSERT_TRUE(read.read()) << read.refusal;
    EXPECT_EQ(read.profile, StartupProfile());
}

TEST_F(ScreenctlProfileTest, TheScreenHoldsWhatTheProfileSays) {
    ScreenProfile profile;
    profile.screenBaudIndex = 4;
    profile.screenParityIndex = 2;
    profile.clockRule = ClockRule::Fixed;
    profile.date = "27-01-31";
    profile.time = "12:34:56";
    profile.scrollSeconds = 5;
    profile.stableDelayIndex = 0;
    profile.unitIndex = 0;
    profile.spacing = 9;
    profile.showCalendar = true;
    profile.directionIndex = 1;
    profile.messageText = u"fish";
    profile.pictureMessage.picture = Stripes();
    profile.logo = {LOGO_PICTURE, 100, 3, Stripes()};
    profile.noSignal = {NO_SIGNAL_DASHES, 100, 3, std::nullopt};
    profile.languageIndex = 0;
    const auto file = WriteProfile("shop.toml", profile);
    ListeningScreen screen(dir_ / "state.toml");

    const ProcessResult result =
        RunProcess(SCREENCTL_PATH, {"apply", file.string(), "--port", screen.name(), "--baud",
                                    "38400", "--fonts", dir_.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(screen.name() + ": sent (8 parts, ")) << result.out;

    // A screen keeps the message as the dots it was sent.
    const ProfileFrames frames = BuildProfileFrames(profile, dir_.path(), std::nullopt);
    const CommandFrame& text = frames.frames[2].frame;
    ScreenProfile expected = profile;
    expected.messageText.clear();
    expected.messageColumns =
        std::vector<std::uint8_t>(text.begin() + kFrameHeaderSize, text.end() - 1);
    const ScreenProfile state = screen.StateWhen(expected);
    EXPECT_EQ(state, expected) << WriteProfileText(state);

    // And the state, sent again, is the same frames.
    const ProfileFrames again = BuildProfileFrames(state, dir_.path(), std::nullopt);
    ASSERT_EQ(again.frames.size(), frames.frames.size());
    for (std::size_t i = 0; i < frames.frames.size(); ++i) {
        EXPECT_EQ(again.frames[i].frame, frames.frames[i].frame);
    }
}

TEST_F(ScreenctlProfileTest, ARefusedProfileSendsNothing) {
    ListeningScreen screen(dir_ / "state.toml");
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"format = 2\n",
         "line 1: written in profile format 2 by a newer version; this one reads format 1"},
        {"format = 1\n[display]\nspeed = 3\n", "line 3: unknown key display.speed"},
        {"format = 1\n[logo]\ncontrast = 300\n", "line 3: logo.contrast 300 is outside 1-250"},
    };
    for (const auto& c : cases) {
        const auto file = dir_.Write("refused.toml", c.text);
        const ProcessResult result =
            RunProcess(SCREENCTL_PATH, {"apply", file.string(), "--port", screen.name(), "--json"});
        EXPECT_EQ(result.exitCode, 3) << c.text;
        EXPECT_EQ(result.err, "refused: " + file.string() + ": " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(screen.Errors().find("connected"), std::string::npos) << screen.Errors();
}

TEST_F(ScreenctlProfileTest, ASiteWithAnUnreachableAndASlowScreen) {
    ScreenProfile profile;
    profile.clockRule = ClockRule::Fixed;
    profile.date = "27-01-31";
    profile.time = "12:34:56";
    profile.spacing = 33;
    WriteProfile("deli.toml", profile);
    ListeningScreen fast(dir_ / "fast.toml");
    ListeningScreen slow(dir_ / "slow.toml");
    // The slow screen listens at 2400 baud: its two 136-byte picture frames take 1.1 s
    // longer on the line than the fast one's at 38400.
    const auto site = dir_.Write("site.toml",
                                 "format = 1\n"
                                 "[[screen]]\nname = \"slow\"\nport = \"" +
                                     slow.name() +
                                     "\"\nprofile = \"deli.toml\"\nbaud = 2400\n"
                                     "[[screen]]\nname = \"gone\"\n"
                                     "port = \"tcp://127.0.0.1:1\"\n"
                                     "profile = \"deli.toml\"\n"
                                     "[[screen]]\nname = \"fast\"\nport = \"" +
                                     fast.name() + "\"\nprofile = \"deli.toml\"\nbaud = 38400\n");

    const ProcessResult result = RunProcess(SCREENCTL_PATH, {"apply", "--site", site.string()});
    EXPECT_EQ(result.exitCode, 4) << result.err;
    // One line per screen as it ends: the unreachable one at once, the slow one last.
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0].rfind("gone: failed at clock: not sent: tcp://127.0.0.1:1: ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("fast: sent (8 parts, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("slow: sent (8 parts, ", 0), 0u) << lines[2];
    ScreenProfile expected = profile;
    expected.messageColumns.emplace();  // the empty message: no dot columns
    EXPECT_EQ(fast.StateWhen(expected), expected);
    EXPECT_EQ(slow.StateWhen(expected), expected);
}

TEST_F(ScreenctlProfileTest, CtrlCStopsEveryScreenAfterThePieceOnItsLine) {
    const auto file = WriteProfile("slow.toml", StartupProfile());
    ListeningScreen first(dir_ / "first.toml");
    ListeningScreen second(dir_ / "second.toml");
    // At 600 baud the logo's first piece alone is on the line for 2.1 s.
    testing::ChildProcess apply(SCREENCTL_PATH, {"apply", file.string(), "--port", first.name(),
                                                 "--port", second.name(), "--json"});
    std::this_thread::sleep_for(1500ms);
    apply.Signal(SIGINT);
    const ProcessResult result = apply.Finish();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(result.out.starts_with("{\"complete\": false, \"screens\": [")) << result.out;
    for (const ListeningScreen* screen : {&first, &second}) {
        const std::string entry =
            "{\"screen\": \"" + screen->name() + "\", \"port\": \"" + screen->name() +
            "\", \"result\": \"cancelled\", \"sent\": [\"clock\", \"display mode\"";
        EXPECT_NE(result.out.find(entry), std::string::npos) << result.out;
    }
    EXPECT_EQ(result.out.find("link settings"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace screensetup
