// virtual-screen --headless as scripts use it: started as a child, it announces its
// pseudo-terminal, prints one JSON line per frame or reading written to the device, and
// on SIGTERM or SIGINT ends with exit code 0 and removes its link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/hex.h"
#include "link/settings_frames.h"
#include "picture/picture_slots.h"
#include "simulator/indicator_frames.h"
#include "tests/support/background_program.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"
#include "tests/virtual_screen/runtime_folder.h"

namespace screensetup::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A virtual screen running as a child process, its standard output read line by line.
class VirtualScreen : public BackgroundProgram {
  public:
    explicit VirtualScreen(const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env = {})
        : BackgroundProgram(VIRTUAL_SCREEN_PATH, args, env) {}

    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 5s) {
        return BackgroundProgram::ReadLine(timeout);
    }

    std::vector<std::string> ReadLines(std::size_t count) {
        std::vector<std::string> lines;
        while (lines.size() < count) {
            auto line = ReadLine();
            if (!line) {
                break;
            }
            lines.push_back(std::move(*line));
        }
        return lines;
    }

    // The device from the first line, "virtual-screen listening on /dev/pts/N".
    std::string Device() {
        const std::string prefix = "virtual-screen listening on ";
        const auto line = ReadLine();
        if (!line || !line->starts_with(prefix)) {
            ADD_FAILURE() << "first line: " << line.value_or("(none)") << "; stderr: " << Errors();
            return {};
        }
        return line->substr(prefix.size());
    }
};

// Writes bytes the way a sender does: open the device, write, close.
void Send(const std::string& device, const Bytes& bytes) {
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << device;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

std::string HexField(const Bytes& bytes) {
    return "\"hex\":\"" + FormatHex(bytes) + "\"";
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size()))};
}

TEST(VirtualScreenHeadless, PrintsOneJsonLinePerEventAndRemovesItsLinkOnSigterm) {
    TempDir dir;
    const fs::path link = dir / "screen";
    VirtualScreen screen({"--headless", "--announce", link.string()});
    const std::string device = screen.Device();
    ASSERT_TRUE(device.starts_with("/dev/pts/")) << device;
    EXPECT_EQ(fs::read_symlink(link), device);

    const Bytes linkFrame = BuildLinkSettingsFrame(4, 2);
    PictureSlot slot;
    slot.ready = true;  // a uniform picture: 128 FF bytes on the wire
    const Bytes logo = BuildLogoFrame(LOGO_PICTURE, slot);
    const Bytes reading = *BuildIndicatorFrame(2, 3);
    Bytes badChecksum = BuildLanguageFrame(1);
    badChecksum.back() ^= 0x01;
    const Bytes noise = {'x', 'y'};

    // Sent through the link, as the panel finds the device.
    Send(link, linkFrame);
    Send(link, logo);
    Send(device, reading);
    Send(device, noise);
    Send(device, badChecksum);

    const auto lines = screen.ReadLines(5);
    ASSERT_EQ(lines.size(), 5u) << screen.Errors();
    EXPECT_TRUE(Has(lines[0], R"("kind":"command","command":"CMD_LINK_SETTINGS")")) << lines[0];
    EXPECT_TRUE(Has(lines[0], R"("fields":{"baud_index":4,"baud_rate":9600,"parity_index":2})"));
    EXPECT_TRUE(Has(lines[0], HexField(linkFrame)));
    EXPECT_TRUE(
        Has(lines[1], R"("command":"CMD_LOGO","code":"89","length":136,"checksum_ok":true)"))
        << lines[1];
    EXPECT_TRUE(Has(lines[1], R"("mode_name":"LOGO_PICTURE")"));
    EXPECT_TRUE(Has(lines[2], R"("kind":"indicator","protocol":3,"reading":"-123")")) << lines[2];
    EXPECT_TRUE(Has(lines[3], R"("kind":"error","error":"garbage")")) << lines[3];
    EXPECT_TRUE(Has(lines[4], R"("command":"CMD_LANGUAGE")")) << lines[4];
    EXPECT_TRUE(Has(lines[4], R"("checksum_ok":false)"));
    for (const auto& line : lines) {
        EXPECT_TRUE(line.starts_with(R"({"time":")") && line.ends_with("\"}")) << line;
    }

    EXPECT_EQ(screen.Stop(SIGTERM), 0) << screen.Errors();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(VirtualScreenHeadless, EndsOnSigtermWhileBytesFloodIn) {
    TempDir dir;
    VirtualScreen screen({"--headless", "--announce", (dir / "screen").string()});
    const std::string device = screen.Device();
    ASSERT_FALSE(device.empty());
    std::atomic<bool> done = false;
    // Runs of frame headers, as fast as the device takes them, and its output read away.
    std::thread flood([&] {
        const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        Bytes headers;
        while (headers.size() < 4096) {
            headers.insert(headers.end(), {0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0xFF});
        }
        while (fd >= 0 && !done) {
            if (::write(fd, headers.data(), headers.size()) < 0) {
                pollfd ready{fd, POLLOUT, 0};
                ::poll(&ready, 1, 10);
            }
        }
        ::close(fd);
    });
    std::thread drain([&] {
        while (!done) {
            screen.ReadLine(50ms);
        }
    });
    std::this_thread::sleep_for(500ms);
    const std::optional<int> exitCode = screen.StopWithin(SIGTERM, 10s);
    done = true;
    flood.join();
    drain.join();
    ASSERT_TRUE(exitCode.has_value()) << "still running 10 s after SIGTERM";
    EXPECT_EQ(*exitCode, 0);
}

// Another user plants a huge sparse file, writable by all, where the screen keeps its
// state. The screen's own file takes its place at start, unread (in an address space far
// smaller than the planted file), no more readable than the screen's umask allows, and
// SIGTERM ends the screen as ever.
// 1 GiB of address space for a program that must not read a 64 GiB file. AddressSanitizer
// reserves terabytes of shadow address space at start, so a sanitizer build runs without
// the limit; the checks of the file afterwards still show what was read.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kAddressSpaceLimit = "--as=unlimited";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr const char* kAddressSpaceLimit = "--as=unlimited";
#else
constexpr const char* kAddressSpaceLimit = "--as=1073741824";
#endif
#else
constexpr const char* kAddressSpaceLimit = "--as=1073741824";
#endif

TEST(VirtualScreenHeadless, StateReplacesAFileAnotherUserPlantedWithoutReadingIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting another user's file needs root";
    }
    constexpr uid_t kOtherUser = 54321;  // an account nobody has
    constexpr off_t kPlanted = off_t{64} << 30;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path state = dir.Write("state.toml", "");
    ASSERT_EQ(::truncate(state.c_str(), kPlanted), 0);
    ASSERT_EQ(::chown(state.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(state.c_str(), 0666), 0);

    const mode_t mask = ::umask(077);
    BackgroundProgram screen("prlimit",
                             {kAddressSpaceLimit, VIRTUAL_SCREEN_PATH, "--headless", "--announce",
                              (dir / "screen").string(), "--state", state.string()});
    ::umask(mask);
    const auto listening = screen.ReadLine(10s);
    ASSERT_TRUE(listening && listening->starts_with("virtual-screen listening on "))
        << screen.Errors();
    struct stat saved {};
    for (int wait = 0; wait < 100; ++wait) {  // saved just after that line
        ASSERT_EQ(::stat(state.c_str(), &saved), 0);
        if (saved.st_uid != kOtherUser) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(saved.st_uid, 0u);
    EXPECT_EQ(saved.st_mode & 07777, 0600u);
    EXPECT_LT(saved.st_size, 64 * 1024);
    EXPECT_EQ(screen.StopWithin(SIGTERM, 10s), std::optional<int>(0)) << screen.Errors();
    EXPECT_EQ(screen.Errors(), "");
}

TEST(VirtualScreenHeadless, KeepsListeningWhileSendersComeAndGo) {
    TempDir dir;
    VirtualScreen screen({"--headless", "--announce", (dir / "screen").string()});
    const std::string device = screen.Device();
    ASSERT_FALSE(device.empty());

    // One frame written by two senders in turn, then a frame from a third: the device
    // stays open throughout and the pieces join up.
    const Bytes noSignal = BuildNoSignalFrame(NO_SIGNAL_WELCOME, PictureSlot{});
    Send(device, Slice(noSignal, 0, 128));
    std::this_thread::sleep_for(200ms);
    Send(device, Slice(noSignal, 128, noSignal.size()));
    const Bytes clock = BuildSetClockFrame("16-02-29", "23:59:59").frame;
    Send(device, clock);

    const auto lines = screen.ReadLines(2);
    ASSERT_EQ(lines.size(), 2u) << screen.Errors();
    EXPECT_TRUE(Has(lines[0], R"("command":"CMD_NO_SIGNAL")")) << lines[0];
    EXPECT_TRUE(Has(lines[0], HexField(noSignal)));
    EXPECT_TRUE(Has(lines[1], R"("year":2016,"month":2,"day":29,"hour":23,"minute":59)"))
        << lines[1];

    // A frame the sender abandons is reported once the line has been quiet a while.
    const Bytes cut = Slice(BuildLanguageFrame(0), 0, 5);
    Send(device, cut);
    const auto truncated = screen.ReadLine(10s);
    ASSERT_TRUE(truncated.has_value());
    EXPECT_TRUE(Has(*truncated, R"("kind":"error","error":"truncated frame")")) << *truncated;
    EXPECT_TRUE(Has(*truncated, HexField(cut)));

    EXPECT_EQ(screen.Stop(SIGINT), 0) << screen.Errors();
}

TEST(VirtualScreenHeadless, DecodesWhatScreenctlSendsAndSimulates) {
    TempDir dir;
    const std::string link = (dir / "screen").string();
    VirtualScreen screen({"--headless", "--announce", link});
    ASSERT_FALSE(screen.Device().empty());

    const std::vector<std::vector<std::string>> commands = {
        {"send", "link", "--port", link, "--screen-baud", "6", "--screen-parity", "1"},
        {"send", "mode", "--port", link, "--speed", "4", "--direction", "1", "--show-time"},
        {"send", "picture", "--port", link},
        {"simulate", "--port", link, "--protocol", "0", "--reading", "2", "--frames", "2"},
    };
    for (const auto& args : commands) {
        const ProcessResult sent = RunProcess(SCREENCTL_PATH, args);
        ASSERT_EQ(sent.exitCode, 0) << args[1] << ": " << sent.err;
    }
    const auto lines = screen.ReadLines(5);
    ASSERT_EQ(lines.size(), 5u) << screen.Errors();
    EXPECT_TRUE(Has(lines[0], R"("baud_index":6,"baud_rate":19200,"parity_index":1)")) << lines[0];
    EXPECT_TRUE(Has(lines[1], R"("speed_seconds":4)")) << lines[1];
    EXPECT_TRUE(Has(lines[1], R"("show_time":true)"));
    EXPECT_TRUE(Has(lines[1], R"("direction":"left to right")"));
    EXPECT_TRUE(Has(lines[2], R"("command":"CMD_PICTURE_MESSAGE")")) << lines[2];
    EXPECT_TRUE(Has(lines[2], HexField(ParseHex("FF FF FF 82 00 07 86").value())));
    for (const std::size_t i : {3u, 4u}) {
        EXPECT_TRUE(Has(lines[i], R"("kind":"indicator","protocol":1,"reading":"1.23")"))
            << lines[i];
    }
    EXPECT_EQ(screen.Stop(SIGTERM), 0) << screen.Errors();
}

TEST(VirtualScreenHeadless, AnnouncesOnTheDefaultLinkInTheRuntimeFolder) {
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    const fs::path link = runtime / "screensetup" / "virtual-screen";
    VirtualScreen screen({"--headless"}, {{"XDG_RUNTIME_DIR", runtime.path().string()}});
    const std::string device = screen.Device();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(fs::read_symlink(link), device);
    struct stat folder {};
    ASSERT_EQ(::stat(link.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    EXPECT_EQ(screen.Stop(SIGTERM), 0) << screen.Errors();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(VirtualScreenHeadless, ScreenctlPortsListsItWhileItRuns) {
    // screenctl and the virtual screen inherit it.
    const ScopedRuntimeFolder runtime;
    const auto lastLine = [] {
        const ProcessResult ports = RunProcess(SCREENCTL_PATH, {"ports"});
        EXPECT_EQ(ports.exitCode, 0) << ports.err;
        const std::string& out = ports.out;
        const auto start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
        return out.substr(start == std::string::npos ? 0 : start + 1);
    };
    {
        VirtualScreen screen({"--headless"});
        const std::string device = screen.Device();
        ASSERT_FALSE(device.empty());
        EXPECT_EQ(lastLine(), device + "\tvirtual screen\t\n");
        EXPECT_EQ(screen.Stop(SIGTERM), 0) << screen.Errors();
    }
    EXPECT_EQ(lastLine().find("virtual screen"), std::string::npos);
}

TEST(VirtualScreenHeadless, LeavesAFileInPlaceOfItsLinkAlone) {
    TempDir dir;
    const fs::path occupied = dir.Write("screen", std::string_view("keep me"));
    VirtualScreen screen({"--headless", "--announce", occupied.string()});
    EXPECT_EQ(screen.Stop(0), 3);  // signal 0: only wait for it to end by itself
    EXPECT_EQ(ReadAll(occupied), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

TEST(VirtualScreenHeadless, RefusesUnknownOptionsAndAPortItCannotOpen) {
    EXPECT_EQ(RunProcess(VIRTUAL_SCREEN_PATH, {"--headless", "--colums", "80"}).exitCode, 2);
    EXPECT_EQ(RunProcess(VIRTUAL_SCREEN_PATH, {"--headless", "--columns", "0"}).exitCode, 2);
    TempDir dir;
    const ProcessResult absent =
        RunProcess(VIRTUAL_SCREEN_PATH, {"--headless", "--port", (dir / "no-such-port").string()});
    EXPECT_EQ(absent.exitCode, 4);
    EXPECT_NE(absent.err.find("no-such-port"), std::string::npos) << absent.err;

    // A named pipe planted as the device's lock file is a held port, not a hang.
    const fs::path device = dir / "ttyPLANTED";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    std::string lockName = device.string();
    std::replace(lockName.begin(), lockName.end(), '/', '_');
    const fs::path planted = fs::path("/var/lock") / ("LCK.." + lockName);
    if (::mkfifo(planted.c_str(), 0666) != 0) {
        GTEST_SKIP() << "cannot plant a lock file in /var/lock";
    }
    const ProcessResult held = RunProcess(
        "/usr/bin/timeout",
        {"-s", "KILL", "10", VIRTUAL_SCREEN_PATH, "--headless", "--port", device.string()});
    fs::remove(planted);
    EXPECT_EQ(held.exitCode, 4);
    EXPECT_NE(held.err.find("is a named pipe, not a lock file that can be read"), std::string::npos)
        << held.err;
}

TEST(VirtualScreenWindow, AScreenshotIsDrawnWholeWhateverRoomTheDesktopHas) {
    // The offscreen desktop is 800 x 600: a window fitted to it would cut the log.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TempDir dir;
    const fs::path png = dir / "shot.png";
    const ProcessResult shot =
        RunProcess(VIRTUAL_SCREEN_PATH, {"--announce", (dir / "screen").string(), "--screenshot",
                                         png.string(), "--screenshot-after", "100"});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    const Bytes bytes = ReadAll(png);
    ASSERT_GE(bytes.size(), 24u);
    const auto bigEndian = [&bytes](std::size_t at) {
        return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 900);  // the PNG header's width and height
    EXPECT_EQ(bigEndian(20), 760);
}

}  // namespace
}  // namespace screensetup::testing
