/*
 * Puts the real panel on in-memory parts and turns what the device recorded into text a test can
 * compare. The constructor hands the panel callbacks that read the fixture's members at the moment
 * of the call, so a test can change the port, the file or the answer between clicks. Click starts
 * a send and returns once it has ended. Sessions, Pacing and BaudRates walk the device's event
 * list from its start, so their results grow over a test.
 */
#include "tests/panel/panel_fixture.h"
#include "tests/support/test_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "link/hex.h"
#include "tests/support/qt_application.h"

namespace screensetup::testing {
namespace {

const auto* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new testing::QtApplication<QApplication>);

}  // namespace

Bytes Hex(std::string_view text) {
    const std::optional<Bytes> bytes = ParseHex(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes.value_or(Bytes{});
}

Bytes Repeat(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void ProcessEvents() {
    QCoreApplication::processEvents();
}

void WaitForSend(const CScreenSetupDlg& panel) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.Sending(); }, 120000));
}

// Runs on the sending thread. A held pause takes the next number and ends once released_ has
// reached it: after a release at two, the third waits. Recording comes first, so a pause still
// being held is already on record.
void HoldingPause::Sleep(std::chrono::milliseconds duration) {
    recording_.Sleep(duration);
    if (!holding_) {
        return;
    }
    std::unique_lock lock(mutex_);
    const int number = ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= number; });
}

// Call Release first if a pause is being held: zeroing both counts leaves that pause, number 1
// say, facing a released_ of 0, and nothing here wakes it.
void HoldingPause::Hold(bool holding) {
    const std::lock_guard lock(mutex_);
    holding_ = holding;
    entered_ = 0;
    released_ = 0;
}

bool HoldingPause::WaitForPause(int n) {
    return QTest::qWaitFor(
        [&] {
            // Locked for each look only, so the sending thread can enter its pause between two
            // looks.
            const std::lock_guard lock(mutex_);
            return entered_ >= n;
        },
        10000);
}

void HoldingPause::Release() {
    const std::lock_guard lock(mutex_);
    released_ = entered_;
    changed_.notify_all();
}

PanelTest::PanelTest() {
    absent_.FailOpen(PortErrorKind::NotFound);
    PanelSetup setup;
    setup.makePort = [this]() -> std::unique_ptr<SerialPort> {
        return std::make_unique<MemorySerialPort>(portPresent_ ? device_ : absent_);
    };
    setup.pause = &pause_;
    setup.fontFolder = folder_.path();
    setup.listPorts = [this] { return listedPorts_; };
    setup.chooseFile = [this](FileChoice, QWidget*, const QString& folder) {
        ++fileDialogsShown_;
        fileDialogFolder_ = folder;
        if (onDialog) {
            onDialog();
        }
        return nextFile_;
    };
    setup.ask = [this](Question question, QWidget*, const QString&) {
        questions_.push_back(question);
        if (onDialog) {
            onDialog();
        }
        if (onQuestion) {
            onQuestion(question);
        }
        return answer_;
    };
    panel_ = std::make_unique<CScreenSetupDlg>(std::move(setup));
}

PanelTest::~PanelTest() {
    panel_.reset();
}

void PanelTest::ChooseLanguage(int index) {
    Selector* language = SelectorOf(IDC_LANGUAGE);
    language->setCurrentIndex(index);
    // QComboBox emits activated only for a choice by the user, so one made in code has to emit it.
    emit language->activated(index);
    WaitForSend(*panel_);
}

// A disabled button ignores click(), hence the check. ASSERT_TRUE leaves only this method; the
// calling test goes on.
void PanelTest::Click(int id) {
    QPushButton* button = Button(id);
    ASSERT_TRUE(button->isEnabled()) << id << " is disabled";
    button->click();
    WaitForSend(*panel_);
}

std::vector<std::string> PanelTest::Items(int id) {
    std::vector<std::string> items;
    QComboBox* selector = SelectorOf(id);
    for (int i = 0; i < selector->count(); ++i) {
        items.push_back(selector->itemText(i).toStdString());
    }
    return items;
}

std::vector<std::uint32_t> PanelTest::BaudRates() const {
    std::vector<std::uint32_t> rates;
    for (const PortEvent& event : device_.Events()) {
        if (event.kind == PortEvent::Kind::Configure) {
            rates.push_back(event.settings.baudRate);
        }
    }
    return rates;
}

std::string PanelTest::Pacing() const {
    std::string pacing;
    for (const PortEvent& event : device_.Events()) {
        if (event.kind == PortEvent::Kind::Write) {
            pacing += " W" + std::to_string(event.bytes.size());
        } else if (event.kind == PortEvent::Kind::Pause) {
            pacing += " P" + std::to_string(event.pause.count());
        }
    }
    // Each entry begins with a space, so the first is cut off; substr(1) of an empty string would
    // throw.
    return pacing.empty() ? pacing : pacing.substr(1);
}

// A successful open starts an empty record and the close files it, so a session without writes
// gives an empty string. A failed open adds no entry.
std::vector<std::string> PanelTest::Sessions() const {
    std::vector<std::string> sessions;
    Bytes current;
    bool open = false;
    for (const PortEvent& event : device_.Events()) {
        switch (event.kind) {
            case PortEvent::Kind::Open:
                open = !event.failed;
                current.clear();
                break;
            case PortEvent::Kind::Write:
                current.insert(current.end(), event.bytes.begin(), event.bytes.end());
                break;
            case PortEvent::Kind::Close:
                if (open) {
                    sessions.push_back(FormatHex(current));
                }
                open = false;
                break;
            default:
                break;
        }
    }
    return sessions;
}

}  // namespace screensetup::testing
