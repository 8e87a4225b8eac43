// The table of the panel's workflows (tests/panel_model/workflow_cases.txt), here through
// the Windows panel: the real dialog in this process, its controls given their values
// and clicked so that they tell the panel as they do for the operator, and read back from
// what they show. The port, the file dialogs and the questions answer from the test.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/panel_model/workflow_table.h"
#include "tests/support/memory_serial_port.h"
#include "tests/support/temp_dir.h"
#include "winapp/panel_dialog.h"
#include "winapp/picture_controls.h"
#include "winapp/wide_text.h"

namespace screensetup::testing {
namespace {

std::wstring ClassOf(HWND control) {
    wchar_t kind[32] = {};
    GetClassNameW(control, kind, 32);
    return kind;
}

// Puts text on the clipboard as CF_UNICODETEXT, replacing what was there. The memory is this
// function's until SetClipboardData succeeds and the system's afterwards, so each failing path
// frees it and the good one must not.
bool PutOnClipboard(const std::wstring& text) {
    // The extra character is the terminating null that CF_UNICODETEXT requires: "AB" takes (2 + 1)
    // * 2 = 6 bytes with the two-byte wchar_t of Windows.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (data == nullptr) {
        return false;
    }
    std::memcpy(GlobalLock(data), text.c_str(), bytes);
    GlobalUnlock(data);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(data);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    if (!put) {
        GlobalFree(data);
    }
    CloseClipboard();
    return put;
}

// Plays the operator for one workflow case. Everything happens on the test's own thread, so the
// panel handles posted messages only while Pump runs, and the actions that may post some end by
// pumping or waiting.
class Win32Face : public WorkflowFace {
  public:
    Win32Face() {
        PanelStart start;
        start.fonts = fonts_.path();  // no font file: every character draws blank
        // Every port made here writes to the same device_, so the sessions of one case are read
        // from a single record however often the panel makes a port.
        start.makePort = [this]() -> std::unique_ptr<SerialPort> {
            return std::make_unique<MemorySerialPort>(device_);
        };
        start.pause = &pause_;
        // The callbacks reach the dialog through panel_, which is set only after PanelDialog has
        // been constructed; they must not be called from its constructor.
        start.chooseFile = [this](FileChoice) {
            clockInDialogs_.push_back(panel_->ClockRunning());
            return nextFile_;
        };
        start.ask = [this](const QuestionShown& question) {
            questions_.push_back(QuestionName(question.question));
            clockInDialogs_.push_back(panel_->ClockRunning());
            return answer_;
        };
        panel_ = std::make_unique<PanelDialog>(std::move(start));
        opened_ = panel_->Open();
        Pump();
    }
    // The window goes first and the queue is emptied after it, because the next case opens its
    // panel on the same thread and would otherwise find the messages of this one.
    ~Win32Face() override {
        if (IsWindow(panel_->Window())) {
            DestroyWindow(panel_->Window());
        }
        Pump();  // the quit message a closed panel leaves
    }
    Win32Face(const Win32Face&) = delete;
    Win32Face& operator=(const Win32Face&) = delete;

    bool opened() const { return opened_; }

    std::filesystem::path Folder() const override { return files_.path(); }

    // Gives a control its text in the way its kind needs, so that the dialog hears of the change.
    // A multi-line edit has to be told apart before the plain Edit case, since it sends no
    // EN_CHANGE for SetWindowTextW.
    void Set(int id, const std::string& text) override {
        HWND control = Control(id);
        ASSERT_NE(control, nullptr) << "no control " << id;
        const std::wstring value = Widen(text);
        const std::wstring kind = ClassOf(control);
        if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) {
            // The start index -1 searches the whole list. The match ignores case but needs the
            // full text, so "96" does not pick an item "9600".
            const LRESULT item = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(value.c_str()));
            if (item != CB_ERR) {
                SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
                // CB_SETCURSEL changes the selection without a notification; without this line the
                // dialog would keep working with the old value.
                Notify(control, CBN_SELCHANGE);
            } else {
                SetWindowTextW(control, value.c_str());
                Notify(control, CBN_EDITCHANGE);
            }
        } else if ((GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE) != 0) {
            // The message: its text selected and the new one pasted over it (or deleted),
            // as the operator does; the edit tells of the change itself.
            SendMessageW(control, EM_SETSEL, 0, -1);
            if (value.empty()) {
                SendMessageW(control, WM_CLEAR, 0, 0);
            } else {
                // The clipboard is shared by the whole desktop, so this can fail while another
                // program holds it open; the case then stops here instead of pasting foreign text.
                ASSERT_TRUE(PutOnClipboard(value));
                SendMessageW(control, WM_PASTE, 0, 0);
            }
        } else if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
            SetWindowTextW(control, value.c_str());  // a single-line edit tells of it itself
        } else {
            FAIL() << "control " << id << " takes no text";
        }
        Pump();
    }
    // A click toggles the box, so it is clicked only when its state differs: asking for checked on
    // a checked box sends the dialog nothing.
    void Check(int id, bool checked) override {
        HWND button = Control(id);
        ASSERT_NE(button, nullptr) << "no control " << id;
        if ((SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked) {
            Click(button);
        }
    }
    void Radio(int id) override { Click(Control(id)); }
    void Press(int id) override {
        if (id == ID_SAVE_MESSAGE_TEXT || id == ID_LOAD_MESSAGE_TEXT) {
            // As the message edit's keys and menu post them.
            PostMessageW(panel_->Window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        } else {
            HWND button = Control(id);
            ASSERT_NE(button, nullptr) << "no control " << id;
            ASSERT_TRUE(IsWindowEnabled(button)) << id << " is disabled";
            Click(button);
        }
        // A press that starts no send returns at the first test.
        WaitForSend();
    }
    void ChooseLanguage(int index) override {
        // The list opened, the item moved to with the keys, and Return.
        HWND languages = Control(IDC_LANGUAGE);
        SendMessageW(languages, CB_SHOWDROPDOWN, TRUE, 0);
        // This moves the selection silently; the Return on the open list is what makes the combo
        // box report the choice.
        SendMessageW(languages, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(languages, WM_KEYDOWN, VK_RETURN, 0);
        WaitForSend();
    }
    void Menu(int kind, const std::string& entry) override {
        // Any entry other than "clear" counts as invert.
        const PictureMenuEntry chosen =
            entry == "clear" ? PictureMenuEntry::Clear : PictureMenuEntry::Invert;
        // The command goes straight to the dialog, with no pop-up menu opened whose own loop would
        // hold up the test.
        SendMessageW(panel_->Window(), WM_COMMAND,
                     MAKEWPARAM(PictureMenuCommand(static_cast<SlotKind>(kind), chosen), 0), 0);
        Pump();
    }
    // Both answers stay in force until they are set again, and have to be set before the action
    // that opens the dialog or question. Until then the file is an empty path and the answer
    // false.
    void AnswerFile(const std::filesystem::path& file) override { nextFile_ = file; }
    void AnswerQuestions(bool first) override { answer_ = first; }
    void RequestClose() override {
        SendMessageW(panel_->Window(), WM_CLOSE, 0, 0);  // the title bar's close button
        Pump();
    }
    bool WaitForSimulator(bool running) override {
        return WaitUntil([&] { return panel_->Presenter().Model().SimulatorRunning() == running; });
    }

    std::string Status() override { return Narrow(ControlText(Control(IDC_STATUS))); }
    std::string Value(int id) override {
        HWND control = Control(id);
        // EXPECT rather than ASSERT, because ASSERT can only leave a function that returns void;
        // the empty string stands in for the missing control.
        EXPECT_NE(control, nullptr) << "no control " << id;
        return control != nullptr ? Narrow(ControlText(control)) : std::string();
    }
    // An id with no control reads as disabled.
    bool Enabled(int id) override { return IsWindowEnabled(Control(id)) != FALSE; }
    std::string Note(int kind) override {
        return Narrow(panel_->Preview(static_cast<SlotKind>(kind)).Note());
    }
    bool Closed() override { return !IsWindow(panel_->Window()); }
    // Hands the list over and leaves it empty, so each call gives only what was asked since the
    // last one.
    std::vector<std::string> TakeQuestions() override { return std::exchange(questions_, {}); }
    std::vector<bool> TakeClockInDialogs() override { return std::exchange(clockInDialogs_, {}); }
    std::vector<std::string> Sessions() override { return SessionsOf(device_.Events()); }
    std::string LastPort() override { return LastPortOf(device_.Events()); }
    unsigned LastBaud() override { return LastBaudOf(device_.Events()); }

  private:
    HWND Control(int id) const { return GetDlgItem(panel_->Window(), id); }

    // What a control sends its dialog when the operator changes it.
    void Notify(HWND control, int notification) {
        SendMessageW(panel_->Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), notification),
                     reinterpret_cast<LPARAM>(control));
    }

    // A click on a button: it checks itself, as a check box or radio does, and tells the
    // dialog.
    void Click(HWND button) {
        ASSERT_NE(button, nullptr);
        // BM_CLICK returns after the dialog has handled the click; the Pump that follows takes
        // care of what that handling posted.
        SendMessageW(button, BM_CLICK, 0, 0);
        Pump();
    }

    // Handles the messages waiting, as the panel's own loop does.
    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is taken off the queue and dropped, so closing the panel does not end the
            // test's own loop.
            if (message.message != WM_QUIT) {
                panel_->Dispatch(message);
            }
        }
    }

    // Pumps, then tests, then looks at the clock, so done is tried at least once and always after
    // the waiting messages were handled. False means 60 seconds passed.
    bool WaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            Pump();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Wakes on new input or after 10 ms; the limit lets a condition that changes without
            // any message be noticed.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }

    void WaitForSend() {
        // A press may close the panel, which also ends the wait; Closed is asked first so that
        // Sending is not consulted then.
        EXPECT_TRUE(WaitUntil([&] { return Closed() || !panel_->Presenter().Model().Sending(); }))
            << "the send did not end";
    }

    // The order of these members matters: pause_ is built from device_, and both, like the two
    // folders, are destroyed after panel_, which uses them.
    MemoryDevice device_;
    RecordingPause pause_{device_};
    TempDir fonts_;
    TempDir files_;
    std::unique_ptr<PanelDialog> panel_;
    bool opened_ = false;
    std::filesystem::path nextFile_;
    bool answer_ = false;
    std::vector<std::string> questions_;
    // One entry for each file choice and each question, in the order they came: a file choice
    // followed by a question leaves two entries here and one in questions_.
    std::vector<bool> clockInDialogs_;
};

TEST(Win32Workflows, TheTableOfEveryFaceHoldsInTheWindowsPanel) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    // The progress bar's window class has to be registered before a dialog containing one can be
    // created.
    InitCommonControlsEx(&controls);
    const std::vector<WorkflowCase> cases = ReadWorkflowTable(WORKFLOW_CASES);
    // Keeps a table that was read as empty or cut short from passing with hardly any case run.
    ASSERT_GE(cases.size(), 10U);
    for (const WorkflowCase& workflow : cases) {
        // A new face for each case, so no control values, answers or device events carry over.
        Win32Face face;
        ASSERT_TRUE(face.opened()) << "the panel did not open";
        RunWorkflowCase(workflow, face);
    }
}

}  // namespace
}  // namespace screensetup::testing
