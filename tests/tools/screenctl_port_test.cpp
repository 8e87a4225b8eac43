// screenctl send, simulate and ports against real pseudo-terminals: the test holds the
// master side and reads what screenctl writes to the device.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

ProcessResult Screenctl(const std::vector<std::string>& args) {
    return RunProcess(SCREENCTL_PATH, args);
}

// Joins copies of a frame without a gap, since a stream read from the terminal has no marks
// between frames.
Bytes Repeated(const Bytes& frame, int times) {
    Bytes bytes;
    for (int i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

TEST(ScreenctlSend, TheScreenReceivesExactlyTheFrame) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir noFonts;
    struct Case {
        std::vector<std::string> args;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {{"clock", "--date", "14-05-06", "--time", "12:30:45", "--baud", "9600"},
         {0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D, 0x0E, 0x05, 0x06, 0x0C, 0x1E, 0x2D, 0x02}},
        {{"link", "--screen-baud", "4", "--screen-parity", "2"},
         {0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x04, 0x02, 0x93}},
        {{"language", "0"}, {0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x00, 0x90}},
        {{"text", "--text", "", "--fonts", noFonts.path().string()},
         {0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x07, 0x85}},
        {{"picture"}, {0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x07, 0x86}},
    };
    for (const auto& c : cases) {
        // The frame kind has to follow "send" directly, so it is taken out of the case, the port
        // goes behind it, and the remaining options come last.
        std::vector<std::string> args = {"send", c.args[0], "--port", pty.path()};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const ProcessResult r = Screenctl(args);
        EXPECT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.out,
                  "sent " + std::to_string(c.bytes.size()) + " bytes to " + pty.path() + "\n");
        // Asks for one byte more than the frame has. The read then waits out its 300 ms, and a
        // surplus byte would show up in the comparison.
        EXPECT_EQ(pty.Read(c.bytes.size() + 1, 300ms), c.bytes) << c.args[0];
    }
}

TEST(ScreenctlSend, RefusedValuesOpenNothingVisibleAndExitThree) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const ProcessResult r = Screenctl(
        {"send", "clock", "--port", pty.path(), "--date", "14-04-31", "--time", "12:00:00"});
    // The date is well formed but does not exist, so this is a refusal, worded "not sent:" here
    // and "refused:" when a frame is just printed.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "not sent: day 31 is not in month 4\n");
    EXPECT_TRUE(pty.Read(1, 200ms).empty());
}

TEST(ScreenctlSend, PortErrorsExitFourWithTheReason) {
    const ProcessResult missing =
        Screenctl({"send", "language", "1", "--port", "/dev/screensetup-no-such-port"});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("no such device"), std::string::npos) << missing.err;
    // Baud 7 gets past the option check, as the send that ends the signal test below also shows,
    // so the failure comes from /dev/null, which is no terminal. Baud 500 is turned down as an
    // option, hence exit code 2.
    EXPECT_EQ(Screenctl({"send", "language", "1", "--port", "/dev/null", "--baud", "7"}).exitCode,
              4);
    EXPECT_EQ(Screenctl({"send", "language", "1", "--port", "/dev/null", "--baud", "500"}).exitCode,
              2);
}

TEST(ScreenctlSimulate, StreamsTheRequestedNumberOfFrames) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Protocol 2 with "0.000": STX - 0 SP, twelve "0", CR.
    Bytes frame = {0x02, 0x2D, 0x30, 0x20};
    // Four leading bytes, twelve zeros and the CR make 17 bytes.
    frame.insert(frame.end(), 12, 0x30);
    frame.push_back(0x0D);
    // --protocol counts from 0, so value 1 selects what the comment above calls protocol 2.
    const ProcessResult r = Screenctl({"simulate", "--port", pty.path(), "--protocol", "1",
                                       "--reading", "0", "--frames", "3", "--baud", "19200"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "sent 3 frames to " + pty.path() + "\n");
    EXPECT_EQ(pty.Read(3 * frame.size() + 1, 300ms), Repeated(frame, 3));

    // A single frame checks the singular in the message, and that the earlier run left nothing
    // unread in the terminal.
    const ProcessResult one = Screenctl({"simulate", "--port", pty.path(), "--protocol", "1",
                                         "--reading", "0", "--frames", "1", "--baud", "19200"});
    EXPECT_EQ(one.out, "sent 1 frame to " + pty.path() + "\n");
    EXPECT_EQ(pty.Read(frame.size() + 1, 300ms), frame);
}

TEST(ScreenctlSimulate, AHangUpEndsItLikeSigtermAndLeavesNoLockBehind) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Cutting "/dev/" leaves "pts/N". The slash becomes an underscore because the lock file name
    // is a single path part, such as LCK..pts_4.
    std::string name = pty.path().substr(5);  // "pts/N"
    std::replace(name.begin(), name.end(), '/', '_');
    ChildProcess simulate(SCREENCTL_PATH,
                          {"simulate", "--port", pty.path(), "--protocol", "0", "--reading", "3"});
    // One whole 8-byte frame shows that the port is open and streaming before the signal goes out.
    EXPECT_EQ(pty.Read(8).size(), 8u);
    simulate.Signal(SIGHUP);
    const ProcessResult stopped = simulate.Finish();
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    // How many frames went out depends on timing, so just the start of the message is checked:
    // rfind with position 0 matches at the beginning or not at all.
    EXPECT_EQ(stopped.out.rfind("sent ", 0), 0u) << stopped.out;
    EXPECT_FALSE(std::filesystem::exists("/var/lock/LCK.." + name));
}

TEST(ScreenctlSimulate, HoldsThePortUntilSignalledThenClosesIt) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const Bytes frame = {0x33, 0x32, 0x31, 0x30, 0x30, 0x30, 0x2D, 0x3D};  // "-123", protocol 1
    // The process id keeps test runs that go on at the same time from sharing the link.
    const auto link = std::filesystem::temp_directory_path() /
                      ("screensetup-pty-link-" + std::to_string(getpid()));
    // A run that broke off may have left the link behind, and create_symlink throws if the name
    // exists.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty.path(), link);

    ChildProcess simulate(SCREENCTL_PATH,
                          {"simulate", "--port", pty.path(), "--protocol", "0", "--reading", "3"});
    // Waiting for two frames makes sure the simulator holds the port before the other senders try
    // it.
    EXPECT_EQ(pty.Read(2 * frame.size()), Repeated(frame, 2));

    // While it streams, the port is busy for every other sender, also through a link.
    for (const std::string& port : {pty.path(), link.string()}) {
        // The link has another name than the device, so this case is refused only if the port is
        // recognised by the device behind the path.
        const ProcessResult busy = Screenctl({"send", "language", "1", "--port", port});
        EXPECT_EQ(busy.exitCode, 4) << port;
        EXPECT_NE(busy.err.find("is busy"), std::string::npos) << busy.err;
    }

    simulate.Signal(SIGTERM);
    const ProcessResult stopped = simulate.Finish();
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    EXPECT_EQ(stopped.out.rfind("sent ", 0), 0u) << stopped.out;

    // Closed: the next send gets through.
    pty.Read(4096, 200ms);
    // The read before this took away what the simulator had left in the terminal, so the next
    // bytes belong to this send. Going through the link also shows that neither name is still
    // held.
    EXPECT_EQ(Screenctl({"send", "language", "1", "--port", link.string()}).exitCode, 0);
    EXPECT_EQ(pty.Read(9, 300ms), (Bytes{0xFF, 0xFF, 0xFF, 0x8B, 0x00, 0x08, 0x01, 0x91}));
    std::filesystem::remove(link);
}

TEST(ScreenctlSimulate, EndsWithAClearErrorWhenTheDeviceGoesAway) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ChildProcess simulate(SCREENCTL_PATH,
                          {"simulate", "--port", pty.path(), "--protocol", "2", "--reading", "1"});
    ASSERT_EQ(pty.Read(12).size(), 12u);
    // The clock starts before the master closes, so the limit of 5 s covers noticing the loss,
    // reporting it and ending.
    const auto closedAt = std::chrono::steady_clock::now();
    pty.CloseMaster();
    const ProcessResult r = simulate.Finish();
    const auto took = std::chrono::steady_clock::now() - closedAt;
    // Losing the device is a port error with exit code 4, unlike a signal, which ends the
    // simulator with 0.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("failed after"), std::string::npos) << r.err;
    EXPECT_LT(took, 5s);
}

TEST(ScreenctlSend, PermissionDeniedSaysWhatToDo) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::vector<std::string> command = {"send", "language", "1", "--port", pty.path()};
    ProcessResult r;
    if (geteuid() == 0) {
        // Root opens anything: ask as an ordinary user for the root-owned device, with a
        // copy of screenctl that user may run wherever the build lies.
        ASSERT_EQ(chmod(pty.path().c_str(), 0600), 0);
        TempDir shared;
        // The other user must be able to enter the folder and run the copy, so both get mode 0755.
        std::filesystem::permissions(shared.path(), std::filesystem::perms(0755));
        const auto copy = shared / "screenctl";
        std::filesystem::copy_file(SCREENCTL_PATH, copy);
        std::filesystem::permissions(copy, std::filesystem::perms(0755));
        // Puts setpriv's options and the program in front of the screenctl arguments collected so
        // far, so the vector becomes the complete argument list for setpriv.
        command.insert(command.begin(),
                       {"--reuid=65534", "--regid=65534", "--clear-groups", copy.string()});
        r = RunProcess("/usr/bin/setpriv", command);
    } else {
        // The test user owns the terminal, and with mode 0 even the owner may not open it. Root
        // would not be stopped by this, hence the other branch.
        ASSERT_EQ(chmod(pty.path().c_str(), 0), 0);
        r = Screenctl(command);
    }
    // An open that fails for lack of rights counts as a port error, like a missing device.
    EXPECT_EQ(r.exitCode, 4) << r.err;
    // A pseudo-terminal's group (tty, or root in a container) is no group for serial ports.
    EXPECT_NE(r.err.find("permission denied: the device belongs to user "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" and group "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("dialout"), std::string::npos) << r.err;
    EXPECT_TRUE(pty.Read(1, 200ms).empty());
}

TEST(ScreenctlSend, AStaleLockAnotherUserLeftIsNamedWithWhatToDo) {
    // Giving a file to another user with chown needs root, and so does starting the program under
    // a different user id.
    if (geteuid() != 0) {
        GTEST_SKIP() << "planting another user's lock file needs root";
    }
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(chmod(pty.path().c_str(), 0666), 0);
    // What a sender killed mid-send leaves: its lock, naming a process that is gone, owned
    // by its user in the sticky lock folder, where nobody else may remove it.
    long dead = 4'000'000;
    // Signal 0 delivers nothing and just tests whether the process exists. A failure with EPERM
    // would still mean that it does, so the search goes down until the error is ESRCH.
    while (kill(static_cast<pid_t>(dead), 0) == 0 || errno != ESRCH) {
        --dead;
    }
    std::string name = pty.path().substr(5);  // "pts/N"
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path lock = std::filesystem::path("/var/lock") / ("LCK.." + name);
    {
        // The process id is padded on the left to ten characters, so 4000000 gets three spaces.
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before the owner changes.
        std::ofstream(lock) << std::string(10 - std::to_string(dead).size(), ' ') << dead
                            << "\nscreenctl\nelsewhere\n";
    }
    // User 54321 is neither root nor the sending user 65534, so the sender does not own the file.
    ASSERT_EQ(chown(lock.c_str(), 54321, 54321), 0);
    // Others may read the file, which lets the sender find the process id in it.
    ASSERT_EQ(chmod(lock.c_str(), 0644), 0);

    TempDir shared;
    std::filesystem::permissions(shared.path(), std::filesystem::perms(0755));
    const auto copy = shared / "screenctl";
    std::filesystem::copy_file(SCREENCTL_PATH, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    const ProcessResult r = RunProcess(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", copy.string(),
                             "send", "language", "1", "--port", pty.path()});
    // Removed before the checks, so a failed expectation cannot leave the port locked.
    std::filesystem::remove(lock);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    // The victim cannot remove it: the advice says who can.
    EXPECT_NE(r.err.find(pty.path() + " is locked by its lock file LCK.." + name +
                         " in /var/lock, process " + std::to_string(dead) +
                         ", which is no longer running: user 54321, who owns that file, or an "
                         "administrator can remove it"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(pty.Read(1, 200ms).empty());
}

// What another local user can plant as a device's lock file in the world-writable lock
// folder: a pipe (opening it for reading waits for a writer), a link to /dev/zero
// (reading it never ends), a huge sparse file. Sending and simulating refuse the port as
// held, saying why, instead of waiting or reading without end.
TEST(ScreenctlSend, APlantedLockFileIsAHeldPortNotAHang) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "planting another user's lock file needs root";
    }
    const struct {
        // This text also goes into the expected message, so it must match screenctl's own wording
        // for the kind of file.
        const char* kind;
        // A plain function pointer is enough because the lambdas capture nothing. A failed ASSERT
        // inside one returns from the lambda alone, and the test carries on.
        void (*plant)(const std::filesystem::path&);
    } plants[] = {
        {"a named pipe", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0666), 0); }},
        {"a symbolic link",
         [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a file of 1073741824 bytes",
         [](const auto& file) {
             std::ofstream(file).close();
             // 1 << 30 is 1,073,741,824, the size named in the kind. Growing an empty file this
             // way writes no data.
             std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
         }},
    };
    TempDir shared;
    std::filesystem::permissions(shared.path(), std::filesystem::perms(0755));
    const auto copy = shared / "screenctl";
    std::filesystem::copy_file(SCREENCTL_PATH, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    for (const auto& plant : plants) {
        // Each planted file is tried with both commands, which makes six runs, each with a new
        // terminal and a new lock file.
        for (const char* command : {"send", "simulate"}) {
            SCOPED_TRACE(std::string(plant.kind) + ", " + command);
            Pty pty;
            ASSERT_TRUE(pty.ok());
            ASSERT_EQ(chmod(pty.path().c_str(), 0666), 0);
            std::string name = pty.path().substr(5);
            std::replace(name.begin(), name.end(), '/', '_');
            const std::filesystem::path lock =
                std::filesystem::path("/var/lock") / ("LCK.." + name);
            plant.plant(lock);
            // lchown changes the link itself. chown would follow it and give /dev/zero to the
            // other user.
            ASSERT_EQ(lchown(lock.c_str(), 54321, 54321), 0);
            // timeout kills a run that lasts longer than 10 s, so a hang becomes a wrong exit code
            // and does not stop the test. Otherwise it passes on the exit code of the command.
            std::vector<std::string> args = {"-s",
                                             "KILL",
                                             "10",
                                             "/usr/bin/setpriv",
                                             "--reuid=65534",
                                             "--regid=65534",
                                             "--clear-groups",
                                             copy.string(),
                                             command};
            if (std::string(command) == "send") {
                args.insert(args.end(), {"clock", "--port", pty.path()});
            } else {
                // One frame is enough here: should the port be opened after all, the simulator
                // would end by itself.
                args.insert(args.end(), {"--port", pty.path(), "--protocol", "0", "--reading", "0",
                                         "--frames", "1"});
            }
            const ProcessResult r = RunProcess("/usr/bin/timeout", args);
            // Done before the checks, since a later terminal can get the same number and would
            // then find the port locked.
            std::filesystem::remove(lock);
            EXPECT_EQ(r.exitCode, 4) << r.err;
            EXPECT_NE(r.err.find(pty.path() + " is busy: its lock file LCK.." + name +
                                 " in /var/lock is " + plant.kind +
                                 ", not a lock file that can be read, so the port counts as "
                                 "held: if no program uses the port, user 54321, who owns that "
                                 "file, or an administrator can remove it"),
                      std::string::npos)
                << r.err;
            // Refusing the port also means that nothing was written to the device.
            EXPECT_TRUE(pty.Read(1, 100ms).empty());
        }
    }
}

// The text frame of 20 characters without font files: 327 bytes, three pieces of which
// the first two take 2.13 s each on the line at 600 baud.
std::vector<std::string> LongTextSend(const Pty& pty, const TempDir& noFonts) {
    // 327 bytes are pieces of 128, 128 and 71. No --baud is given, so the times above rest on the
    // program's default rate.
    return {"send",    "text",
            "--port",  pty.path(),
            "--text",  std::string(20, 'x'),
            "--fonts", noFonts.path().string()};
}

// Lock files QSerialPort may have left for the device (it names them after the device).
std::vector<std::string> LockFilesFor(const std::string& device) {
    // Just the last part of the device path is compared, so for /dev/pts/4 both LCK..pts_4 and
    // LCK..4 would be found.
    const std::string base = std::filesystem::path(device).filename().string();
    std::vector<std::string> locks;
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp"}) {
        // With an error code a folder that does not exist gives an empty loop, where the other
        // form would throw. If one folder is a link to another, a lock is listed twice, which does
        // not matter to callers that expect an empty list.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("LCK..", 0) == 0 && name.ends_with(base)) {
                locks.push_back(entry.path().string());
            }
        }
    }
    return locks;
}

TEST(ScreenctlSend, ASignalCancelsAfterThePieceOnTheLineAndExits130) {
    TempDir noFonts;
    // The frame command prints the same frame that the send will transmit, which gives the bytes
    // to compare against.
    const ProcessResult whole = Screenctl(
        {"frame", "text", "--text", std::string(20, 'x'), "--fonts", noFonts.path().string()});
    ASSERT_EQ(whole.exitCode, 0);
    const Bytes frame = [&] {
        Bytes bytes;
        // Each byte takes three characters, two digits and a space or the final line break. The
        // condition makes sure that two digits are left to read.
        for (std::size_t i = 0; i + 1 < whole.out.size(); i += 3) {
            bytes.push_back(
                static_cast<std::uint8_t>(std::stoi(whole.out.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }();
    ASSERT_EQ(frame.size(), 327u);

    const struct {
        int signal;
        bool farSideReads;  // reads the first piece as it comes, or nothing until the end
    } cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        Pty pty;
        ASSERT_TRUE(pty.ok());
        ChildProcess send(SCREENCTL_PATH, LongTextSend(pty, noFonts));
        Bytes received;
        // With the first case the test takes the 128 bytes off the terminal. With the other it
        // just waits until something has arrived, so the data stays there unread when the signal
        // comes.
        if (c.farSideReads) {
            received = pty.Read(128, 10s);
            ASSERT_EQ(received.size(), 128u);
        } else {
            ASSERT_TRUE(pty.WaitForData(10s));
        }
        send.Signal(c.signal);
        const ProcessResult r = send.Finish();

        // All three signals give 130. The code is not worked out from the signal number, which
        // would make it 143 for SIGTERM.
        EXPECT_EQ(r.exitCode, 130) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        std::smatch said;
        // The message must stand on a line of its own and end stderr, and its number is taken out
        // for the checks below.
        ASSERT_TRUE(
            std::regex_search(r.err, said, std::regex("\ncancelled after (\\d+) of 327 bytes\n$")))
            << r.err;
        // Whole pieces only, the first always, never the whole frame; and exactly what
        // the message says reached the screen.
        const std::size_t sent = std::stoul(said[1]);
        // 327 leaves a remainder of 71, so this check also rules out the whole frame. What remains
        // possible is 128 or 256.
        EXPECT_EQ(sent % 128, 0u);
        EXPECT_GE(sent, 128u);
        // Takes what is still in the terminal. Together with the part read earlier it must equal
        // the start of the frame, up to the number that was reported.
        const Bytes rest = pty.Read(frame.size(), 300ms);
        received.insert(received.end(), rest.begin(), rest.end());
        EXPECT_EQ(received,
                  Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(sent)));
        // The port was closed on the way out: no lock is left and the next send gets through.
        EXPECT_TRUE(LockFilesFor(pty.path()).empty());
        EXPECT_EQ(
            Screenctl({"send", "language", "1", "--port", pty.path(), "--baud", "7"}).exitCode, 0);
    }
}

// A far side that stopped reading: the device takes no more, so every write waits on
// it. A signal ends that wait and the run with it, rather than the write timing out
// seconds later (exit 4): a send and an apply are cancelled with nothing sent, and the
// simulator ends the way a signal always ends it.
TEST(ScreenctlSend, ASignalEndsAWriteTheFarSideNoLongerTakes) {
    TempDir dir;
    // "profile new" prints a complete profile, which is saved so that the apply case has a file to
    // work from.
    const ProcessResult profile = Screenctl({"profile", "new"});
    ASSERT_EQ(profile.exitCode, 0) << profile.err;
    const auto profileFile = dir.Write("shop.toml", profile.out);
    // The totals are the frame sizes: 136 bytes for a logo and 13 for the clock, the step at which
    // apply is cancelled. For the simulator a signal is the normal end, so its exit code is 0.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string said;  // on stdout and stderr together; PORT is the device
    } cases[] = {
        {{"send", "logo", "--mode", "1"}, 130, "cancelled after 0 of 136 bytes\n"},
        {{"apply", profileFile.string()},
         130,
         "PORT: cancelled at clock: cancelled after 0 of 13 bytes\n"},
        {{"simulate", "--protocol", "0", "--reading", "3"}, 0, "sent 0 frames to PORT\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Pty pty;
        ASSERT_TRUE(pty.ok());
        // The terminal must be full before the program starts, or its first write would go through
        // and the count would not be 0.
        ASSERT_GT(pty.FillUntilFull(), 0u);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--port", pty.path()});
        ChildProcess run(SCREENCTL_PATH, args);
        std::this_thread::sleep_for(1s);  // open, configure, and the first write waiting
        run.Signal(SIGTERM);
        const ProcessResult r = run.Finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // The device name is known only at run time, so it replaces PORT here. Joining stdout and
        // stderr checks the exact message and that nothing else was printed on either.
        EXPECT_EQ(r.out + r.err, std::regex_replace(c.said, std::regex("PORT"), pty.path()));
        EXPECT_TRUE(LockFilesFor(pty.path()).empty());
    }
}

TEST(ScreenctlTrace, LogsEachPieceWithItsBytesLineTimeAndPauseOnlyWhenAsked) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // The 136-byte frame goes out as a full piece of 128 and a rest of 8, so the trace has two
    // different lines to check.
    const std::vector<std::string> logo = {"send",   "logo", "--port", pty.path(),
                                           "--mode", "1",    "--baud", "38400"};

    // The plain run comes first and shows that stderr stays empty when nobody asks for the trace.
    const ProcessResult quiet = Screenctl(logo);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    // Each run's frame is read away, so the terminal does not fill up over the four runs.
    pty.Read(136, 300ms);

    std::vector<std::string> traced = logo;
    // --trace belongs to the program and not to a command, so it goes before "send".
    traced.insert(traced.begin(), "--trace");
    const ProcessResult byOption = Screenctl(traced);
    pty.Read(136, 300ms);
    ::setenv("QT_LOGGING_RULES", "screensetup.port.debug=true", 1);
    // The Qt logging rule reaches the program through the environment. It is removed right after
    // the run, so later processes start without it.
    const ProcessResult byRules = Screenctl(logo);
    ::unsetenv("QT_LOGGING_RULES");
    pty.Read(136, 300ms);

    // At 38,400 baud 128 bytes take 33.334 ms on the line and 8 bytes 2.084 ms.
    const std::regex pieces(
        "screensetup\\.port: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} " + pty.path() +
        " 128 bytes \\[FF FF FF 89 00 88 01( [0-9A-F]{2}){121}\\] line time 33\\.334 ms, out after "
        "[0-9.]+ ms, pause 500 ms\n"
        "screensetup\\.port: \\S+ " +
        pty.path() +
        " 8 bytes \\[[0-9A-F]{2}( [0-9A-F]{2}){7}\\] line time 2\\.084 ms, out after [0-9.]+ ms, "
        "pause 500 ms\n");
    for (const ProcessResult& r : {byOption, byRules}) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // regex_match has to cover all of stderr, so a third line or other output fails too. In
        // the first line, 7 bytes are spelled out and 121 follow, which makes 128.
        EXPECT_TRUE(std::regex_match(r.err, pieces)) << r.err;
    }

    const ProcessResult simulate =
        Screenctl({"--trace", "simulate", "--port", pty.path(), "--protocol", "0", "--reading", "3",
                   "--frames", "2", "--baud", "38400"});
    EXPECT_EQ(simulate.exitCode, 0) << simulate.err;
    // The count at the end asks for exactly two lines, one per frame. The pause after a simulator
    // frame is 100 ms, against 500 ms after a piece of a send.
    const std::regex frames(
        "(screensetup\\.port: \\S+ " + pty.path() +
        " 8 bytes \\[33 32 31 30 30 30 2D 3D\\] line time 2\\.084 ms, out after "
        "[0-9.]+ ms, pause 100 ms\n){2}");
    EXPECT_TRUE(std::regex_match(simulate.err, frames)) << simulate.err;
}

TEST(ScreenctlPorts, ListsTheComNamesWithTheirDevices) {
    const ProcessResult r = Screenctl({"ports"});
    EXPECT_EQ(r.exitCode, 0);
    // The list must begin with COM1. The numbers are one apart, as COM names count from 1 and the
    // devices from 0, so COM30 is ttyS29.
    EXPECT_EQ(r.out.rfind("COM1\t/dev/ttyS0\n", 0), 0u);
    EXPECT_NE(r.out.find("COM30\t/dev/ttyS29\n"), std::string::npos);
}

}  // namespace
}  // namespace screensetup::testing
