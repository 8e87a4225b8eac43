// The panel under test: the real dialog on an in-memory serial device, with recorded
// pauses and a file chooser that answers from the test.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "tests/support/memory_serial_port.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {

using Bytes = std::vector<std::uint8_t>;

// "FF FF FF 8B" as bytes.
Bytes Hex(std::string_view text);
// count copies of value.
Bytes Repeat(std::uint8_t value, std::size_t count);
Bytes operator+(Bytes first, const Bytes& second);

// Lets queued calls (button switches from the simulator, say) reach the panel.
void ProcessEvents();
// Handles events until the panel's send has ended (a click starts it and returns).
void WaitForSend(const CScreenSetupDlg& panel);

// Records each pause and, while holding, keeps the sending thread in it until the test
// lets that pause end: a send that stays on its way for as long as a test needs.
class HoldingPause : public Pause {
  public:
    explicit HoldingPause(MemoryDevice& device) : recording_(device) {}
    void Sleep(std::chrono::milliseconds duration) override;
    Clock::time_point Now() override { return recording_.Now(); }
    void SleepUntil(Clock::time_point when) override { recording_.SleepUntil(when); }

    // Starts holding every pause from now on, counting afresh; or stops holding.
    void Hold(bool holding);
    // Waits (handling events) until the n-th pause of the holding has begun.
    bool WaitForPause(int n);
    // Lets the pauses begun so far end.
    void Release();

  private:
    RecordingPause recording_;
    std::atomic<bool> holding_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int released_ = 0;
};

// Helpers are public so that tables of cases can hold steps that use them.
class PanelTest : public ::testing::Test {
  public:
    PanelTest();
    ~PanelTest() override;

    CScreenSetupDlg& panel() { return *panel_; }

    template <typename Widget>
    Widget* Control(int id) {
        auto* widget = panel_->findChild<Widget*>(ControlName(id));
        EXPECT_NE(widget, nullptr) << "no control " << id;
        return widget;
    }
    QPushButton* Button(int id) { return Control<QPushButton>(id); }
    Selector* SelectorOf(int id) { return Control<Selector>(id); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(id); }
    void Click(int id);
    // Selector items as a list of texts.
    std::vector<std::string> Items(int id);

    // The bytes of each session that opened the port, in order, as hex.
    std::vector<std::string> Sessions() const;
    // Every event the device saw.
    std::vector<PortEvent> Events() const { return device_.Events(); }
    // The baud rate of each line setting applied, in order.
    std::vector<std::uint32_t> BaudRates() const;
    // The lengths of the writes and the pauses, in order: "W128 P500 W8 P500".
    std::string Pacing() const;
    // A port that cannot be opened from now on, or one that can again.
    void SetPortPresent(bool present) { portPresent_ = present; }

    // The file the next file dialog returns; empty for a cancelled dialog.
    void AnswerFileDialog(QString file) { nextFile_ = std::move(file); }
    int fileDialogsShown() const { return fileDialogsShown_; }
    // The folder the last file dialog started in.
    QString fileDialogFolder() const { return fileDialogFolder_; }

    // The answer to the panel's next questions (yes: close, or cancel the send).
    void AnswerQuestions(bool yes) { answer_ = yes; }
    const std::vector<Question>& questionsAsked() const { return questions_; }
    // Called when a question is asked, before it is answered.
    std::function<void(Question)> onQuestion;
    // Called when a file dialog or a question opens.
    std::function<void()> onDialog;

    // Chooses a language from the selector's list, as the operator does.
    void ChooseLanguage(int index);

    MemoryDevice device_;
    TempDir folder_;  // holds no font file, so every character draws blank
    // What the port selector lists after COM30 when it (re)lists: no port of this machine.
    std::vector<PortChoice> listedPorts_;

  private:
    MemoryDevice absent_;

  public:
    HoldingPause pause_{device_};

  private:
    bool portPresent_ = true;
    QString nextFile_;
    int fileDialogsShown_ = 0;
    QString fileDialogFolder_;
    bool answer_ = false;
    std::vector<Question> questions_;
    std::unique_ptr<CScreenSetupDlg> panel_;
};

}  // namespace screensetup::testing
