// The table of the panel's workflows (tests/panel_model/workflow_cases.txt), here through
// the Qt panel's controls: the same steps and checks the presenter passes with a fake
// view and no toolkit.
#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include "app/message_edit.h"
#include "tests/panel/panel_fixture.h"
#include "tests/panel_model/workflow_table.h"
#include "widgets/dot_matrix.h"

namespace screensetup::testing {
namespace {

// Lets the table-driven workflow runner operate the real Qt panel: the fixture supplies the panel,
// scripted dialog answers and recorded port traffic, and the runner's steps and checks arrive
// through the WorkflowFace overrides. Steps act on widgets found by control id, while checks read
// widget text or what the fixture recorded. The constructor hooks must be in place before the
// first step, since dialogs and closing are noted only as they happen.
class QtFace : public PanelTest, public WorkflowFace {
  public:
    QtFace() {
        onDialog = [this] { clockInDialogs_.push_back(panel().ClockRunning()); };
        QObject::connect(&panel(), &QDialog::finished, [this] { closed_ = true; });
    }
    // The fixture's gtest base class leaves this pure virtual; the empty body lets a test create
    // the face as an ordinary object.
    void TestBody() override {}

    std::filesystem::path Folder() const override { return files_.path(); }
    void Set(int id, const std::string& text) override {
        QWidget* control = panel().findChild<QWidget*>(ControlName(id));
        ASSERT_NE(control, nullptr) << "no control " << id;
        const QString value = QString::fromStdString(text);
        if (auto* selector = qobject_cast<QComboBox*>(control)) {
            // The match is exact, so "KG" does not pick an item "kg"; it goes in as typed text
            // with no item chosen.
            const int item = selector->findText(value, Qt::MatchExactly);
            if (item >= 0) {
                selector->setCurrentIndex(item);
            } else {
                selector->setEditText(value);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value);
        } else if (auto* message = qobject_cast<QPlainTextEdit*>(control)) {
            message->setPlainText(value);
        } else {
            FAIL() << "control " << id << " takes no text";
        }
    }
    // setChecked emits toggled but not clicked, unlike the click() used for radio buttons.
    void Check(int id, bool checked) override { Control<QAbstractButton>(id)->setChecked(checked); }
    void Radio(int id) override { Control<QRadioButton>(id)->click(); }
    void Press(int id) override {
        // Loading and saving the message call the panel's handlers directly; other ids are clicked
        // as buttons.
        if (id == ID_SAVE_MESSAGE_TEXT) {
            panel().OnSaveMessageText();
        } else if (id == ID_LOAD_MESSAGE_TEXT) {
            panel().OnLoadMessageText();
        } else {
            Click(id);
        }
    }
    // The qualified call reaches the fixture's version; unqualified, it would call this override
    // again without end.
    void ChooseLanguage(int index) override { PanelTest::ChooseLanguage(index); }
    void Menu(int kind, const std::string& entry) override {
        // The menu is never shown. It is owned here so that its action outlives trigger().
        const std::unique_ptr<QMenu> menu = panel().CreatePictureMenu(static_cast<SlotKind>(kind));
        auto* action = menu->findChild<QAction*>(QString::fromStdString(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }
    void AnswerFile(const std::filesystem::path& file) override {
        AnswerFileDialog(QString::fromStdString(file.string()));
    }
    void AnswerQuestions(bool first) override { PanelTest::AnswerQuestions(first); }
    void RequestClose() override { panel().reject(); }
    bool WaitForSimulator(bool running) override {
        // Waiting runs the event loop, so queued work proceeds; gives up after 10 seconds and
        // returns false.
        return QTest::qWaitFor(
            [&] { return panel().Presenter().Model().SimulatorRunning() == running; }, 10000);
    }
    std::string Status() override { return panel().StatusText().toStdString(); }
    std::string Value(int id) override {
        // A missing control stays null through each cast and ends in the failure below.
        QWidget* control = panel().findChild<QWidget*>(ControlName(id));
        if (auto* selector = qobject_cast<QComboBox*>(control)) {
            return selector->currentText().toStdString();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            return edit->text().toStdString();
        }
        if (auto* message = qobject_cast<MessageEdit*>(control)) {
            // toPlainText() would turn no-break spaces into ordinary ones.
            return message->MessageText().toStdString();
        }
        ADD_FAILURE() << "no control " << id;
        return {};
    }
    bool Enabled(int id) override { return Button(id)->isEnabled(); }
    std::string Note(int kind) override {
        // Indexed by kind without a check, so kind must be 0 to 2.
        const char* names[] = {"logo-preview", "no-signal-preview", "picture-preview"};
        auto* preview = panel().findChild<DotMatrix*>(QString::fromLatin1(names[kind]));
        return preview != nullptr ? preview->Note().toStdString() : std::string("no preview");
    }
    bool Closed() override { return closed_; }
    std::vector<std::string> TakeQuestions() override {
        std::vector<std::string> names;
        // Returns only questions new since the last call: with 3 seen and 5 asked, entries 3 and
        // 4, and the next call starts at 5.
        for (std::size_t i = questionsSeen_; i < questionsAsked().size(); ++i) {
            names.emplace_back(QuestionName(questionsAsked()[i]));
        }
        questionsSeen_ = questionsAsked().size();
        return names;
    }
    // Hands over the recorded states and leaves the list empty, so each dialog is reported once.
    std::vector<bool> TakeClockInDialogs() override { return std::exchange(clockInDialogs_, {}); }
    std::vector<std::string> Sessions() override { return PanelTest::Sessions(); }
    std::string LastPort() override {
        std::string port;
        // The last open wins; with no port opened the name stays empty.
        for (const PortEvent& event : Events()) {
            if (event.kind == PortEvent::Kind::Open) {
                port = event.name;
            }
        }
        return port;
    }
    unsigned LastBaud() override {
        const std::vector<std::uint32_t> rates = BaudRates();
        return rates.empty() ? 0 : rates.back();
    }

  private:
    TempDir files_;
    bool closed_ = false;
    std::size_t questionsSeen_ = 0;
    std::vector<bool> clockInDialogs_;
};

TEST(QtWorkflows, TheTableOfEveryFaceHoldsInTheQtPanel) {
    const std::vector<WorkflowCase> cases = ReadWorkflowTable(WORKFLOW_CASES);
    // A table read as empty would otherwise pass without running a case.
    ASSERT_GE(cases.size(), 10U);
    for (const WorkflowCase& workflow : cases) {
        // A new face per case, so no recorded question, dialog or closed state carries over.
        QtFace face;
        RunWorkflowCase(workflow, face);
    }
}

}  // namespace
}  // namespace screensetup::testing
