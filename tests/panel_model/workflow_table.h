// The table of the panel's workflows (workflow_cases.txt), run against every face of the
// presenter: a fake view with no toolkit (panel_presenter_test.cpp), the Qt panel
// (tests/panel) and the Windows panel under wine (tests/winpanel). A face drives its
// controls as the operator does and reports what they show; the runner walks each case's
// steps and checks what they expect.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "panel/panel_model.h"
#include "tests/support/memory_serial_port.h"

namespace screensetup::testing {

// A question by its name in the table: "CloseUnsavedMessage".
std::string QuestionName(Question question);

// One line of a case: its verb and its arguments ("set", "1005", "text").
using WorkflowStep = std::vector<std::string>;

struct WorkflowCase {
    std::string name;
    int line = 0;  // where it starts in the table
    std::vector<WorkflowStep> steps;
};

// The cases of the table in file. Arguments are separated by spaces; a quoted argument
// may hold spaces and the escapes \n, \r, \t, \" and \\.
std::vector<WorkflowCase> ReadWorkflowTable(const std::filesystem::path& file);

// A panel a case drives: a fresh one for each case.
class WorkflowFace {
  public:
    virtual ~WorkflowFace() = default;
    // The folder the case's files are written to and chosen from.
    virtual std::filesystem::path Folder() const = 0;

    // ---- the operator's hands ----
    // Gives a control the text (a selector: the item of that text, else typed).
    virtual void Set(int id, const std::string& text) = 0;
    virtual void Check(int id, bool checked) = 0;
    virtual void Radio(int id) = 0;
    // Clicks a button (or runs a command without one, 1033 and 1034) and waits for any
    // send it starts to end.
    virtual void Press(int id) = 0;
    // Chooses a language from the language selector's list.
    virtual void ChooseLanguage(int index) = 0;
    // A picture preview's menu entry: "clear" or "invert"; kind 0 logo, 1 no-signal,
    // 2 message picture.
    virtual void Menu(int kind, const std::string& entry) = 0;
    // The file the next file dialog returns (empty: cancelled).
    virtual void AnswerFile(const std::filesystem::path& file) = 0;
    // The answer to the next questions: true the first, false the safe one (as Escape).
    virtual void AnswerQuestions(bool first) = 0;
    // Asks the panel to close (Escape, the close button).
    virtual void RequestClose() = 0;
    // Handles posted events until the simulator runs (or stops).
    virtual bool WaitForSimulator(bool running) = 0;

    // ---- what the panel shows ----
    virtual std::string Status() = 0;
    virtual std::string Value(int id) = 0;
    virtual bool Enabled(int id) = 0;
    virtual std::string Note(int kind) = 0;
    virtual bool Closed() = 0;
    // The questions asked since the last call, by name ("CloseUnsavedMessage").
    virtual std::vector<std::string> TakeQuestions() = 0;
    // Whether the clock was running while each dialog or question since the last call
    // was open.
    virtual std::vector<bool> TakeClockInDialogs() = 0;
    // What the port saw: each session that opened it, as hex, the port it opened, and the
    // baud rate of its line settings.
    virtual std::vector<std::string> Sessions() = 0;
    virtual std::string LastPort() = 0;
    virtual unsigned LastBaud() = 0;
};

// What an in-memory device saw, as a face reports it: each session that opened it, as
// hex; the port last opened; the baud rate last set (0: none).
std::vector<std::string> SessionsOf(const std::vector<PortEvent>& events);
std::string LastPortOf(const std::vector<PortEvent>& events);
unsigned LastBaudOf(const std::vector<PortEvent>& events);

// Runs every step of a case on face, failing the current test where one does not hold.
void RunWorkflowCase(const WorkflowCase& workflow, WorkflowFace& face);

}  // namespace screensetup::testing
