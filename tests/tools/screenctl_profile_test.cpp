// screenctl profile new and screenctl apply against virtual screens listening on TCP,
// which keep what they were sent as a profile (--state).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "panel/panel_profile.h"
#include "profile/profile_frames.h"
#include "profile/profile_text.h"
#include "tests/network/network_fixture.h"
#include "tests/support/background_program.h"
#include "tests/support/pty.h"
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

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error, which StateWhen takes as one more read to try again.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline that ends the text adds no empty entry, so the size is the number of lines printed:
// "a\nb\n" gives 2 and an empty text gives 0.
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
    // With port 0 the system picks a free port, so the address is known only from what the program
    // prints. The constructor waits up to 10 s for that line, so a screen that has been built is
    // listening and its name() can go straight into a command.
    explicit ListeningScreen(const std::filesystem::path& state,
                             const std::string& address = "127.0.0.1:0")
        : program_(VIRTUAL_SCREEN_PATH,
                   {"--headless", "--listen", address, "--state", state.string()}),
          state_(state) {
        name_ = program_.LineAfter("virtual-screen listening on ", 10s).value_or("");
        // ASSERT_* cannot be used in a constructor, so this records the failure and the test goes
        // on with an empty name.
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
        // 100 reads with 100 ms between them give the screen about 10 s. A read that is refused,
        // such as of a file that is not there yet, counts as not equal and is tried again.
        for (int i = 0; i < 100; ++i) {
            read = ReadProfileText(ReadText(state_));
            if (read.read() && read.profile == expected) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        // Only the last read has to parse. A state that parses but differs is returned all the
        // same, so that the caller's EXPECT_EQ can show the difference.
        EXPECT_TRUE(read.read()) << read.refusal;
        return read.profile;
    }

  private:
    // Members are initialized in this order, so program_ is started before state_ has a value;
    // that is why its arguments use the constructor's parameter and not the member.
    BackgroundProgram program_;
    std::filesystem::path state_;
    std::string name_;
};

// gtest builds a new fixture for each test, so the tests share no files and can reuse names such
// as state.toml and deli.toml.
class ScreenctlProfileTest : public ::testing::Test {
  protected:
    ScreenctlProfileTest() {
        const auto font = testing::UniformFont(u'a', 26, 5, 34);
        // The font goes under the first name in FontFileNameTable, in the directory that the tests
        // hand to --fonts and to BuildProfileFrames. The message texts in these tests use only
        // small letters from a to z.
        dir_.Write(FontFileNameTable[0], std::string(font.begin(), font.end()));
    }

    // Tests that apply a site file drop the returned path: the site file names the profile as
    // plain "deli.toml", so both have to be in dir_.
    std::filesystem::path WriteProfile(const std::string& name, const ScreenProfile& profile) {
        return dir_.Write(name, WriteProfileText(profile));
    }

    // The screens are locals of the test bodies and end before the fixture does, so the directory
    // of their state files outlasts them.
    TempDir dir_;
};

// Bytes 0, 4, 8 and so on are 0x0F and the rest 0xFF. The picture is not uniform, so bytes that
// arrive shifted by one or two places make it unequal, which a plain fill would hide.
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
    // The output is parsed and compared as a profile, so its layout and comments may change
    // without breaking the test.
    const ProfileReadOutcome read = ReadProfileText(result.out);
    ASSERT_TRUE(read.read()) << read.refusal;
    EXPECT_EQ(read.profile, StartupProfile());
}

TEST_F(ScreenctlProfileTest, TheScreenHoldsWhatTheProfileSays) {
    ScreenProfile profile;
    profile.screenBaudIndex = 4;
    profile.screenParityIndex = 2;
    // A fixed date and time let the expected state be written down beforehand, whatever the hour
    // the test runs at.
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
    // The message is the third frame that BuildProfileFrames lays out, so this index has to follow
    // any change in the order of the parts. Its dot columns lie between the kFrameHeaderSize bytes
    // in front and the single byte at the end.
    const CommandFrame& text = frames.frames[2].frame;
    ScreenProfile expected = profile;
    expected.messageText.clear();
    expected.messageColumns =
        std::vector<std::uint8_t>(text.begin() + kFrameHeaderSize, text.end() - 1);
    const ScreenProfile state = screen.StateWhen(expected);
    EXPECT_EQ(state, expected) << WriteProfileText(state);

    // And the state, sent again, is the same frames.
    const ProfileFrames again = BuildProfileFrames(state, dir_.path(), std::nullopt);
    // An ASSERT, since the loop below uses one index for both lists. The state holds dot columns
    // where the profile held text, so equal frames also show that both forms of the message are
    // encoded alike.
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
        // The whole of stderr is compared. Even with --json a refusal is a plain line there, and
        // stdout stays empty.
        EXPECT_EQ(result.err, "refused: " + file.string() + ": " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
    }
    // The next check is for something absent, so there is no event to wait for. The pause gives a
    // connection, had one been made, time to show up in the screen's messages.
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

    // The site file lists slow, gone, fast, so the order checked below comes from when each one
    // ends and not from the file. At 10 bits a byte the two picture frames are 2 × 136 × 10 = 2720
    // bits: 1.13 s at 2400 baud and 0.07 s at 38400.
    const ProcessResult result = RunProcess(SCREENCTL_PATH, {"apply", "--site", site.string()});
    // One failed screen is enough for exit code 4, though the other two were sent in full.
    EXPECT_EQ(result.exitCode, 4) << result.err;
    // One line per screen as it ends: the unreachable one at once, the slow one last.
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // rfind with position 0 can match only at the very start, so this is a starts-with test. The
    // system's own reason follows the prefix and is left unchecked.
    EXPECT_EQ(lines[0].rfind("gone: failed at clock: not sent: tcp://127.0.0.1:1: ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("fast: sent (8 parts, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("slow: sent (8 parts, ", 0), 0u) << lines[2];
    ScreenProfile expected = profile;
    // An empty list of columns is not the same as no list: emplace() makes the optional hold a
    // value, as the state read back from the screen does.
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
    // The signal has to land after the clock and the display mode have gone out but while the
    // logo's first piece is still on the line. That piece alone takes 128 × 10 / 600 = 2.1 s, so
    // 1.5 s after the start is before its end.
    std::this_thread::sleep_for(1500ms);
    apply.Signal(SIGINT);
    const ProcessResult result = apply.Finish();
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus SIGINT, which is 2.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(result.out.starts_with("{\"complete\": false, \"screens\": [")) << result.out;
    for (const ListeningScreen* screen : {&first, &second}) {
        // A screen given with --port has no name of its own, so its address stands in both fields.
        // The list of sent parts is left open after the display mode, so the check does not depend
        // on what may follow it.
        const std::string entry =
            "{\"screen\": \"" + screen->name() + "\", \"port\": \"" + screen->name() +
            "\", \"result\": \"cancelled\", \"sent\": [\"clock\", \"display mode\"";
        EXPECT_NE(result.out.find(entry), std::string::npos) << result.out;
    }
    // A list that ends with the link settings would mean that a screen was sent parts to the end
    // in spite of the signal.
    EXPECT_EQ(result.out.find("\"link settings\"], \"bytes\""), std::string::npos) << result.out;
}

// Whether text has each of parts, in that order.
bool HasInOrder(const std::string& text, std::initializer_list<std::string> parts) {
    std::size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos) {
            return false;
        }
        // The search goes on behind the match, so parts cannot overlap, and a part given twice
        // must occur twice. The retry test needs this for its two equal "sent" lists.
        at += part.size();
    }
    return true;
}

// Names and ports are put between the quotes unescaped, so they must hold no quote or backslash.
// The caller has to write deli.toml next to the site file.
std::string SiteText(const std::vector<std::pair<std::string, std::string>>& screens) {
    std::string text = "format = 1\n";
    for (const auto& [name, port] : screens) {
        text += "[[screen]]\nname = \"" + name + "\"\nport = \"" + port +
                "\"\nprofile = \"deli.toml\"\nbaud = 38400\n";
    }
    return text;
}

TEST_F(ScreenctlProfileTest, ARetrySendsOnlyWhatEachScreenMissed) {
    ScreenProfile profile;
    profile.clockRule = ClockRule::Fixed;
    profile.date = "27-01-31";
    profile.time = "12:34:56";
    profile.messageText = std::u16string(60, u'a');  // several 128-byte pieces
    WriteProfile("deli.toml", profile);
    ListeningScreen steady(dir_ / "steady.toml");
    // Takes the clock's connection whole and hangs up midway through the message.
    testing::HostileServer drops([](int fd, const std::atomic<bool>& stopping) {
        std::uint8_t sink[256];
        // The count starts anew for each connection. The clock is shorter than 100 bytes, so there
        // recv returns 0 when the sender closes; the message passes 100 within its first 128-byte
        // piece and is cut off.
        for (std::size_t got = 0; !stopping && got < 100;) {
            const ssize_t read = ::recv(fd, sink, sizeof sink, 0);
            if (read <= 0) {
                return;
            }
            got += static_cast<std::size_t>(read);
        }
    });
    // Nothing listens here during the first run. The number is kept because the late screen has to
    // come up on the same port during the retry.
    const std::uint16_t offPort = testing::FreeLocalPort();
    const std::string off = "tcp://127.0.0.1:" + std::to_string(offPort);
    const auto site = dir_.Write(
        "site.toml", SiteText({{"steady", steady.name()},
                               {"drops", "tcp://127.0.0.1:" + std::to_string(drops.port())},
                               {"off", off}}));

    const ProcessResult first =
        RunProcess(SCREENCTL_PATH, {"apply", "--site", site.string(), "--only", "clock,text",
                                    "--fonts", dir_.path().string(), "--json-lines"});
    EXPECT_EQ(first.exitCode, 4) << first.err;
    // One object a line, as each screen ends: the one nothing listens for first.
    const std::vector<std::string> lines = Lines(first.out);
    ASSERT_EQ(lines.size(), 3u) << first.out;
    EXPECT_TRUE(HasInOrder(lines[0], {"\"screen\": \"off\"", "\"result\": \"failed\"",
                                      "\"sent\": []", "connection refused"}))
        << lines[0];
    // This is the last field of each object, and it names both parts even for a screen that got
    // neither. The retry gets no --only, so the report is what tells it which parts were wanted.
    const std::string asked = "\"asked\": [\"clock\", \"text message\"]}";
    // Only the place of the refused screen is certain. The other two may end in either order, so
    // their lines are found by name.
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("{\"screen\": ") && line.ends_with(asked)) << line;
        if (line.find("\"steady\"") != std::string::npos) {
            EXPECT_TRUE(HasInOrder(
                line, {"\"result\": \"sent\"", "\"sent\": [\"clock\", \"text message\"]"}))
                << line;
        }
        if (line.find("\"drops\"") != std::string::npos) {
            EXPECT_TRUE(HasInOrder(line, {"\"result\": \"failed\"", "\"sent\": [\"clock\"]",
                                          "\"stopped_at\": \"text message\""}))
                << line;
        }
    }
    const auto report = dir_.Write("report.jsonl", first.out);

    // The next day the screen that dropped out is replaced and the one that was off comes
    // on while the retry runs: its refused connection is tried again until it answers.
    ListeningScreen replaced(dir_ / "replaced.toml");
    // Same names, but "drops" now has another address. The new screen never had the clock that the
    // old one took, so the retry has to send it both parts, as the expected state at the end
    // requires.
    const auto site2 =
        dir_.Write("site2.toml",
                   SiteText({{"steady", steady.name()}, {"drops", replaced.name()}, {"off", off}}));
    // 20 retries with 0.2 s between them go on for about 4 s. The late screen starts after 0.6 s,
    // when some tries have been refused and many are left.
    testing::ChildProcess retry(
        SCREENCTL_PATH, {"apply", "--site", site2.string(), "--retry", report.string(), "--retries",
                         "20", "--retry-pause", "0.2", "--fonts", dir_.path().string(), "--json"});
    std::this_thread::sleep_for(600ms);
    ListeningScreen late(dir_ / "late.toml", "127.0.0.1:" + std::to_string(offPort));
    const ProcessResult second = retry.Finish();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(
        HasInOrder(second.out, {"{\"complete\": true, \"screens\": [", "\"screen\": \"drops\"",
                                "\"sent\": [\"clock\", \"text message\"]", "\"screen\": \"off\"",
                                "\"sent\": [\"clock\", \"text message\"]"}))
        << second.out;
    // The steady screen got both parts in the first run, so the retry leaves it out of the report
    // altogether.
    EXPECT_EQ(second.out.find("steady"), std::string::npos) << second.out;
    // Only the parts asked: the screens keep their start-up display mode and link.
    ScreenProfile expected = StartupProfile();
    expected.clockRule = ClockRule::Fixed;
    expected.date = profile.date;
    expected.time = profile.time;
    // The columns come from the steady screen, which took the whole message in the first run, so
    // the two retried screens are compared with a real result.
    expected.messageColumns = steady.StateWhen(expected).messageColumns;
    // With an empty message the comparisons below could hold without any text having arrived.
    EXPECT_FALSE(expected.messageColumns->empty());
    EXPECT_EQ(late.StateWhen(expected), expected);
    EXPECT_EQ(replaced.StateWhen(expected), expected);
}

TEST_F(ScreenctlProfileTest, OnATerminalOneLineCountsTheScreensDone) {
    WriteProfile("deli.toml", StartupProfile());
    ListeningScreen screen(dir_ / "state.toml");
    const std::string off = "tcp://127.0.0.1:" + std::to_string(testing::FreeLocalPort());
    const auto site = dir_.Write("site.toml", SiteText({{"on", screen.name()}, {"off", off}}));
    testing::Pty terminal;
    ASSERT_TRUE(terminal.ok());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 becomes the terminal, which is what brings out the counting line;
    // RunProcess captures the output instead. O_NOCTTY keeps it from becoming the child's
    // controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 1, terminal.path().c_str(), O_WRONLY | O_NOCTTY, 0);
    // A named string, because args keeps its c_str() pointer until the spawn; a temporary would be
    // gone by then.
    const std::string siteText = site.string();
    std::vector<const char*> args{SCREENCTL_PATH, "apply",          "--site", siteText.c_str(),
                                  "--only",       "clock,language", nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself and 0 on success, so the result is compared with
    // 0 and errno is not read.
    ASSERT_EQ(posix_spawn(&child, SCREENCTL_PATH, &actions, nullptr,
                          const_cast<char* const*>(args.data()), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The child is waited for before anything is read, so its output has to fit in the terminal's
    // buffer; a longer one would block the child and this call with it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 4);
    const std::vector<std::uint8_t> bytes = terminal.Read(64 * 1024, 500ms);
    const std::string shown(bytes.begin(), bytes.end());
    // The failed screen's line above the counting line, which ends with the whole run.
    EXPECT_TRUE(HasInOrder(
        shown, {"\r\x1b[K0 of 2 screens done, 0 failed, ",
                "\r\x1b[Koff: failed at clock: not sent: ", "1 of 2 screens done, 1 failed, "}))
        << shown;
    // "\r\x1b[K" goes back to the first column and clears the line, so each count replaces the one
    // before. The terminal turns the final newline into "\r\n". The 21 bytes are the clock and
    // language of the one screen reached.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K2 of 2 screens done, 1 failed, 21 bytes on the lines\r\n"))
        << shown;
    // On a terminal only failures get a line of their own; a screen that was sent shows in the
    // count alone, unlike in the piped output of the site test.
    EXPECT_EQ(shown.find("on: sent"), std::string::npos) << shown;
}

}  // namespace
}  // namespace screensetup
