// The port selector's list after COM30, and the demo: a virtual screen beside the panel
// whose port the panel selects, reached by every Set button, and ended with the panel.
#include <gmock/gmock.h>

#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_screen.h"
#include "link/hex.h"
#include "panel/ui_texts.h"
#include "port/announce.h"
#include "tests/panel/panel_fixture.h"
#include "tests/virtual_screen/runtime_folder.h"

namespace screensetup::testing {
namespace {

namespace fs = std::filesystem;

// The result has one entry per row, in row order, with an empty string for a row without a
// tooltip, so its indices match those of the list.
std::vector<std::string> Tooltips(QComboBox* selector) {
    std::vector<std::string> tooltips;
    for (int i = 0; i < selector->count(); ++i) {
        tooltips.push_back(selector->itemData(i, Qt::ToolTipRole).toString().toStdString());
    }
    return tooltips;
}

// "COM1" ... "COM30", then the devices.
std::vector<std::string> AfterComNames(const std::vector<std::string>& devices) {
    // COMn stands at index n - 1, so COM30 is row 29 and the first device row 30. The port list
    // test picks rows by these numbers.
    std::vector<std::string> names;
    for (int n = 1; n <= 30; ++n) {
        names.push_back("COM" + std::to_string(n));
    }
    names.insert(names.end(), devices.begin(), devices.end());
    return names;
}

// Opening the popup is what renews the list. It is closed at once, without choosing a row, so that
// the next call opens it again.
void Relist(QComboBox* selector) {
    selector->showPopup();
    selector->hidePopup();
}

TEST_F(PanelTest, PortListIsRenewedWhenItOpensAndKeepsTheChosenPort) {
    const PortChoice usb{"/dev/ttyUSB0", "FT232R USB UART, VID:PID 0403:6001"};
    const PortChoice acm{"/dev/ttyACM0", "VID:PID 2341:0043"};
    Selector* port = SelectorOf(IDC_PORT);

    // The list is read when the popup opens, so each change to listedPorts_ has to come before its
    // Relist.
    listedPorts_ = {usb};
    Relist(port);
    EXPECT_EQ(Items(IDC_PORT), AfterComNames({"/dev/ttyUSB0"}));
    const std::vector<std::string> tooltips = Tooltips(port);
    EXPECT_EQ(tooltips.front(), "/dev/ttyS0");
    // The tooltip gives the device behind a COM name, numbered one lower: COM1 is ttyS0 and COM30
    // is ttyS29.
    EXPECT_EQ(tooltips.at(29), "/dev/ttyS29");
    EXPECT_EQ(tooltips.back(), "FT232R USB UART, VID:PID 0403:6001");

    // An adapter plugged in meanwhile joins the list; the chosen one stays chosen.
    port->setCurrentIndex(30);
    // The new adapter is placed ahead of the chosen one, which moves from row 30 to row 31. A
    // selector that kept only its row number would now show /dev/ttyACM0.
    listedPorts_ = {acm, usb};
    Relist(port);
    EXPECT_EQ(Items(IDC_PORT), AfterComNames({"/dev/ttyACM0", "/dev/ttyUSB0"}));
    EXPECT_EQ(port->currentText().toStdString(), "/dev/ttyUSB0");

    // Pulled out, it leaves the list but not the selector's text.
    listedPorts_ = {acm};
    Relist(port);
    EXPECT_EQ(Items(IDC_PORT), AfterComNames({"/dev/ttyACM0"}));
    EXPECT_EQ(port->currentText().toStdString(), "/dev/ttyUSB0");
    // The tick stores what the selector shows, so a port that is no longer listed still reaches
    // the stored values.
    panel().OnTimer();
    EXPECT_EQ(panel().Values().link.port.text, "/dev/ttyUSB0");
}

TEST(PanelPorts, ANetworkNameWithOneSlashGetsAHintInBothLanguages) {
    PanelSetup setup;  // the real ports: no device has this name
    CScreenSetupDlg panel(setup);
    panel.findChild<Selector*>("1001")->setEditText("tcp:/127.0.0.1:4001");
    const struct {
        int language;
        const char* status;
    } cases[] = {
        {kLanguageEnglish,
         "clock not sent: tcp:/127.0.0.1:4001: no such device; a network port is written "
         "tcp://127.0.0.1:4001"},
        {kLanguageChinese,
         "时间未发送：tcp:/127.0.0.1:4001：无此设备；网络端口应写作 tcp://127.0.0.1:4001"},
    };
    for (const auto& c : cases) {
        // The language changes on the same panel, and the next click sends again, so each status
        // is built anew in the language then shown.
        panel.ShowLanguage(c.language);
        panel.findChild<QPushButton*>(ControlName(IDC_SET_CLOCK))->click();
        // The status is read only after the send has finished; before that it could still be an
        // earlier one.
        WaitForSend(panel);
        EXPECT_EQ(panel.StatusText().toStdString(), c.status);
    }
}

// Candidates are added from the lowest rank to the highest and none is taken away, so each new
// result shows that the newcomer outranks those already there.
TEST(DemoScreenSearch, BuildLayoutThenBesideTheProgramThenPath) {
    TempDir root;
    const auto program = [&root](const fs::path& relative) {
        const fs::path file = root / relative.string();
        fs::create_directories(file.parent_path());
        root.Write(relative.string(), std::string_view("#!/bin/sh\n"));
        // The owner's execute permission is what makes the file count as a program; the plain
        // Write further down leaves it out.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    };
    const fs::path inPath = program("bin/virtual-screen");
    // The search has to get past a folder that does not exist and an empty entry before it reaches
    // bin.
    const std::string searchPath = "/nonexistent::" + (root / "bin").string();
    fs::create_directories(root / "build/app");
    EXPECT_EQ(FindVirtualScreen(root / "build/app", searchPath), inPath);
    // With nothing in the build folder and no search path, the result is an empty path.
    EXPECT_EQ(FindVirtualScreen(root / "build/app", ""), fs::path());

    // Not executable: passed over.
    root.Write("build/app/virtual-screen", std::string_view("not a program"));
    EXPECT_EQ(FindVirtualScreen(root / "build/app", searchPath), inPath);

    const fs::path beside = program("build/app/virtual-screen");
    EXPECT_EQ(FindVirtualScreen(root / "build/app", searchPath), beside);

    const fs::path built = program("build/tools/virtual-screen/virtual-screen");
    // equivalent() compares the files themselves, so the result may spell the path differently,
    // for instance with "..".
    EXPECT_TRUE(fs::equivalent(FindVirtualScreen(root / "build/app", searchPath), built));
}

// The JSON lines are searched as plain text, not parsed, so the expected parts must match their
// spacing and quoting exactly.
bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

TEST(PanelDemo, SelectsTheVirtualScreenWhichEverySetButtonReaches) {
    ScopedRuntimeFolder runtime;
    // Declared before the demo, whose handler below writes to it by reference: locals are
    // destroyed in reverse order, so it outlives the demo even when an ASSERT returns early.
    std::vector<std::string> lines;  // it runs headless here: one JSON line per frame
    QString error;
    std::unique_ptr<DemoScreen> demo = StartDemo(VIRTUAL_SCREEN_PATH, error);
    ASSERT_NE(demo, nullptr) << error.toStdString();
    const std::string device = demo->Device().toStdString();
    ASSERT_TRUE(device.starts_with("/dev/pts/")) << device;
    // Connected before the first Set, so that no frame's line is missed.
    QObject::connect(demo.get(), &DemoScreen::linePrinted,
                     [&lines](const QString& line) { lines.push_back(line.toStdString()); });

    PanelSetup setup;  // the real port and pauses
    // The demo's port has to be in the setup before the panel is built from it.
    setup.demoPort = demo->Device();
    CScreenSetupDlg panel(setup);
    auto* port = panel.findChild<Selector*>("1001");
    EXPECT_EQ(port->currentText().toStdString(), device);
    // Found through its runtime link, and offered as the demo's port: listed once, last.
    ASSERT_EQ(port->findText(demo->Device()), port->count() - 1);
    EXPECT_EQ(port->itemData(port->count() - 1, Qt::ToolTipRole).toString().toStdString(),
              "virtual screen");

    const struct {
        int button;
        const char* command;
    } sets[] = {{IDC_SET_LINK_SETTINGS, "CMD_LINK_SETTINGS"},
                {IDC_SET_CLOCK, "CMD_SET_CLOCK"},
                {IDC_SET_DISPLAY_MODE, "CMD_DISPLAY_MODE"},
                {IDC_SET_TEXT_MESSAGE, "CMD_TEXT_MESSAGE"},
                {IDC_SET_PICTURE_MESSAGE, "CMD_PICTURE_MESSAGE"},
                {IDC_SET_LOGO, "CMD_LOGO"},
                {IDC_SET_NO_SIGNAL, "CMD_NO_SIGNAL"}};
    for (const auto& set : sets) {
        panel.findChild<QPushButton*>(ControlName(set.button))->click();
        WaitForSend(panel);
        // The message picture goes out as the frame of no picture, and says so.
        EXPECT_THAT(panel.StatusText().toStdString(),
                    ::testing::ContainsRegex(" sent (\\(|without a picture)"))
            << set.button;
    }
    // A finished send does not mean that the screen has printed its line. The wait runs the event
    // loop, which delivers the lines, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() >= std::size(sets); }, 10000))
        << lines.size() << " lines";
    for (std::size_t i = 0; i < std::size(sets); ++i) {
        EXPECT_TRUE(Has(lines[i], std::string(R"("command":")") + sets[i].command + '"'))
            << lines[i];
        EXPECT_TRUE(Has(lines[i], R"("checksum_ok":true)")) << lines[i];
    }
    // The length 00 09 counts the whole frame, and the checksum is the low byte of the sum before
    // it: 38D hex gives 8D.
    EXPECT_TRUE(Has(lines[0], R"("hex":"FF FF FF 87 00 09 00 00 8D")")) << lines[0];
    EXPECT_TRUE(Has(lines[4], R"("hex":"FF FF FF 82 00 07 86")")) << lines[4];
    EXPECT_TRUE(
        Has(lines[5], "\"hex\":\"" +
                          FormatHex(Hex("FF FF FF 89 00 88 00") + Repeat(0x00, 128) + Hex("0E")) +
                          "\""))
        << lines[5];

    // Ending the demo ends the virtual screen, which takes its link away.
    demo.reset();
    EXPECT_EQ(RunningVirtualScreenDevice(), "");
    // symlink_status() looks at the link itself. Following it would report a link left behind to a
    // vanished device as missing, and the check would pass.
    EXPECT_FALSE(fs::exists(fs::symlink_status(VirtualScreenAnnouncePath())));
}

TEST(PanelDemo, AProgramThatAnnouncesNoDeviceIsReported) {
    TempDir folder;
    // The script starts properly but prints only to its error output and ends, so the failure is
    // the missing announcement, and the error text must quote "oops".
    const fs::path silent = folder.Write("silent", std::string_view("#!/bin/sh\necho oops >&2\n"));
    fs::permissions(silent, fs::perms::owner_all);
    QString error;
    EXPECT_EQ(StartDemo(QString::fromStdString(silent.string()), error), nullptr);
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("announced no device: oops"));
    // This program cannot be started at all, which is a different failure; error still holds the
    // first text, so a new one must be written.
    EXPECT_EQ(StartDemo(QString::fromStdString((folder / "missing").string()), error), nullptr);
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("cannot start"));
}

// The panel as a program in a process group of its own, so that whatever it leaves
// behind can be ended with it; its output goes to a file.
class PanelProgram {
  public:
    PanelProgram(const std::vector<std::string>& args, const fs::path& log) {
        // The child makes itself leader of a new group, whose id is then its pid. If fork fails,
        // pid_ stays -1 and both Kill and the destructor do nothing.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            // execv takes non-const pointers but does not change the strings. They point into
            // args, which stays alive until the program is replaced.
            std::vector<char*> argv{const_cast<char*>(SCREENSETUP_PATH)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            // execv needs the closing null pointer and returns only on failure. _exit then ends
            // the child at once, so it never runs on as a second copy of the test.
            argv.push_back(nullptr);
            ::execv(SCREENSETUP_PATH, argv.data());
            ::_exit(127);
        }
    }
    // The panel is ended and reaped first, then whatever is left of its group; if the group is
    // empty, the signal simply fails.
    ~PanelProgram() {
        Kill();
        // Without this check a failed fork would turn -pid_ into 1, the process id of init.
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);  // a virtual screen that outlived it
        }
    }
    // SIGKILL cannot be caught, so the panel gets no chance to clean up. Once waitpid has reaped
    // it, the system may give the pid to another process; ended_ keeps a second call from
    // signalling that one.
    void Kill() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            ended_ = true;
        }
    }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

TEST(PanelDemo, AKilledPanelTakesItsVirtualScreenAlong) {
    ScopedRuntimeFolder runtime;
    TempDir folder;
    // Both folders are declared first, so they are removed only after the panel's destructor has
    // ended the group.
    PanelProgram panel({"--demo", "--virtual-screen", VIRTUAL_SCREEN_PATH}, folder / "log");
    ASSERT_TRUE(QTest::qWaitFor([] { return !RunningVirtualScreenDevice().empty(); }, 10000))
        << "no virtual screen announced; the panel printed: " << [&folder] {
               // The streamed message is evaluated only when the assertion fails, so the log is
               // read at that moment, with all that the panel has printed by then.
               const std::vector<std::uint8_t> log = ReadAll(folder / "log");
               return std::string(log.begin(), log.end());
           }();

    panel.Kill();  // no chance to stop it itself
    // The destructor has not yet signalled the group, so a screen that is gone here ended by
    // itself after the panel's death. That takes a moment, hence the wait of up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return RunningVirtualScreenDevice().empty(); }, 5000));
    EXPECT_FALSE(fs::exists(fs::symlink_status(VirtualScreenAnnouncePath())));
}

}  // namespace
}  // namespace screensetup::testing
