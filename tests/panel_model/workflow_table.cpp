/*
 * Plays scripted user actions, written as lines of text, against a front end and checks the
 * outcome with GoogleTest. ReadWorkflowTable turns a file into cases whose steps are already split
 * into words; RunWorkflowCase takes the first word of a step as its verb and either acts on the
 * WorkflowFace or compares what the face reports. Steps run in order and build on one another
 * within a case. SessionsOf, LastPortOf and LastBaudOf reduce recorded port events to the kinds of
 * values those comparisons use.
 */
#include "tests/panel_model/workflow_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/hex.h"
#include "picture/mono_bitmap.h"

namespace screensetup::testing {
namespace {

// Splits at spaces; a word that starts with a quote runs to the next unescaped quote and may hold
// spaces, so set 5 "a b" gives three words and "" gives an empty one. Within quotes a backslash
// makes \n, \r and \t, and lets any other character stand for itself, a quote included.
WorkflowStep Split(const std::string& line) {
    WorkflowStep words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char next = line[++i];
                    word += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                } else {
                    word += line[i];
                }
            }
            ++i;  // the closing quote
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                word += line[i];
            }
        }
        words.push_back(word);
    }
    return words;
}

int KindOf(const std::string& name) {
    return name == "logo" ? 0 : name == "no-signal" ? 1 : 2;
}

// A 64 x 16 picture: the left half lit, the rest dark.
MonoPicture HalfLit() {
    MonoPicture picture{};
    picture.fill(0xFF);  // every bit set: dark
    // A row takes 8 bytes, so row 1 clears bytes 8 to 11 (32 pixels) and leaves 12 to 15 dark.
    for (int row = 0; row < 16; ++row) {
        for (int byte = 0; byte < 4; ++byte) {
            picture[static_cast<std::size_t>(row * 8 + byte)] = 0x00;
        }
    }
    return picture;
}

std::string FileHex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return FormatHex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

// A table writes these names after expect-asked; a new Question needs its case here or it comes
// out empty.
std::string QuestionName(Question question) {
    switch (question) {
        case Question::CloseDuringSend:
            return "CloseDuringSend";
        case Question::CloseUnsavedMessage:
            return "CloseUnsavedMessage";
        case Question::ProfileReplacesMessage:
            return "ProfileReplacesMessage";
    }
    return {};
}

std::vector<WorkflowCase> ReadWorkflowTable(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<WorkflowCase> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Goes before the test for an empty line: in a file with CRLF ends a blank line would
        // otherwise become a step holding one "\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("case ", 0) == 0) {
            // The number is that of the case line, counted over comments and blanks too. Step
            // lines before the first case are dropped.
            cases.push_back({line.substr(5), number, {}});
        } else if (!cases.empty()) {
            cases.back().steps.push_back(Split(line));
        }
    }
    return cases;
}

// A session is the bytes from an open that succeeded to its close: Open, Write 01 02, Write 03,
// Close gives one entry of three bytes. A failed open gives none, and neither does a port still
// open at the end.
std::vector<std::string> SessionsOf(const std::vector<PortEvent>& events) {
    std::vector<std::string> sessions;
    std::vector<std::uint8_t> current;
    bool open = false;
    for (const PortEvent& event : events) {
        if (event.kind == PortEvent::Kind::Open) {
            open = !event.failed;
            current.clear();
        } else if (event.kind == PortEvent::Kind::Write) {
            current.insert(current.end(), event.bytes.begin(), event.bytes.end());
        } else if (event.kind == PortEvent::Kind::Close && open) {
            sessions.push_back(FormatHex(current));
            open = false;
        }
    }
    return sessions;
}

// Failed opens count as well, so this is the port last tried; empty if there was none.
std::string LastPortOf(const std::vector<PortEvent>& events) {
    std::string port;
    for (const PortEvent& event : events) {
        if (event.kind == PortEvent::Kind::Open) {
            port = event.name;
        }
    }
    return port;
}

unsigned LastBaudOf(const std::vector<PortEvent>& events) {
    unsigned baud = 0;
    for (const PortEvent& event : events) {
        if (event.kind == PortEvent::Kind::Configure) {
            baud = event.settings.baudRate;
        }
    }
    return baud;
}

// An ASSERT ends the case at that step, while an EXPECT records the failure and goes on.
void RunWorkflowCase(const WorkflowCase& workflow, WorkflowFace& face) {
    std::size_t sessionsBefore = face.Sessions().size();
    for (const WorkflowStep& step : workflow.steps) {
        ASSERT_FALSE(step.empty());
        const std::string& verb = step[0];
        // A missing word reads as empty text, but number() then throws, as std::stoi finds no
        // digits.
        const auto arg = [&](std::size_t i) { return i < step.size() ? step[i] : std::string(); };
        const auto number = [&](std::size_t i) { return std::stoi(arg(i)); };
        std::ostringstream where;
        where << workflow.name << " (line " << workflow.line << "): ";
        for (const std::string& word : step) {
            where << word << ' ';
        }
        SCOPED_TRACE(where.str());
        if (verb == "set") {
            face.Set(number(1), arg(2));
        } else if (verb == "check") {
            face.Check(number(1), arg(2) == "true");
        } else if (verb == "radio") {
            face.Radio(number(1));
        } else if (verb == "press") {
            face.Press(number(1));
        } else if (verb == "language") {
            face.ChooseLanguage(number(1));
        } else if (verb == "menu") {
            face.Menu(KindOf(arg(1)), arg(2));
        } else if (verb == "file") {
            face.AnswerFile(arg(1) == "-" ? std::filesystem::path() : face.Folder() / arg(1));
        } else if (verb == "answer") {
            face.AnswerQuestions(arg(1) == "yes");
        } else if (verb == "close") {
            face.RequestClose();
        } else if (verb == "write") {
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before the next step; binary mode keeps \n and \r as the table gives them.
            std::ofstream(face.Folder() / arg(1), std::ios::binary) << arg(2);
        } else if (verb == "bmp") {
            ASSERT_TRUE(SaveMonoBitmap(face.Folder() / arg(1), HalfLit()));
        } else if (verb == "simulator") {
            EXPECT_TRUE(face.WaitForSimulator(arg(1) == "running"));
        } else if (verb == "expect-status") {
            // Compares only as many characters as the step gives, so the status may go on after
            // them.
            EXPECT_EQ(face.Status().substr(0, arg(1).size()), arg(1)) << face.Status();
        } else if (verb == "expect-value") {
            EXPECT_EQ(face.Value(number(1)), arg(2));
        } else if (verb == "expect-enabled") {
            for (std::size_t i = 1; i + 1 < step.size(); i += 2) {
                EXPECT_EQ(face.Enabled(number(i)), step[i + 1] == "true") << step[i];
            }
        } else if (verb == "expect-note") {
            EXPECT_EQ(face.Note(KindOf(arg(1))), arg(2));
        } else if (verb == "expect-closed") {
            EXPECT_EQ(face.Closed(), arg(1) == "true");
        } else if (verb == "expect-asked") {
            std::string asked;
            for (const std::string& question : face.TakeQuestions()) {
                asked += (asked.empty() ? "" : " ") + question;
            }
            EXPECT_EQ(asked, arg(1) == "none" ? std::string() : arg(1));
        } else if (verb == "expect-dialog-clock") {
            const std::vector<bool> running = face.TakeClockInDialogs();
            // Without this a run with no dialog at all would pass, as the loop below would have
            // nothing to check.
            EXPECT_FALSE(running.empty());
            for (const bool each : running) {
                EXPECT_FALSE(each) << "the clock ran while a dialog was open";
            }
        } else if (verb == "expect-sessions") {
            // Counts from the last such step, or from the start of the case: 5 sessions then and 7
            // now make 2.
            EXPECT_EQ(face.Sessions().size() - sessionsBefore, static_cast<std::size_t>(number(1)));
            sessionsBefore = face.Sessions().size();
        } else if (verb == "expect-frame" || verb == "expect-frame-size") {
            const std::vector<std::string> sessions = face.Sessions();
            ASSERT_FALSE(sessions.empty());
            if (verb == "expect-frame") {
                std::string frame;
                for (std::size_t i = 1; i < step.size(); ++i) {
                    frame += (i > 1 ? " " : "") + step[i];
                }
                EXPECT_EQ(sessions.back(), frame);
            } else {
                // Two digits a byte and a space between bytes make 3n - 1 characters, so 24 bytes
                // give 71, and (71 + 1) / 3 is 24 again.
                EXPECT_EQ((sessions.back().size() + 1) / 3, static_cast<std::size_t>(number(1)));
            }
        } else if (verb == "expect-frames-alike") {
            const std::vector<std::string> sessions = face.Sessions();
            ASSERT_GE(sessions.size(), 2U);
            EXPECT_EQ(sessions[sessions.size() - 2], sessions.back());
        } else if (verb == "expect-port") {
            EXPECT_EQ(face.LastPort(), arg(1));
            if (step.size() > 2) {
                EXPECT_EQ(face.LastBaud(), static_cast<unsigned>(number(2)));
            }
        } else if (verb == "expect-file") {
            std::string hex;
            for (std::size_t i = 2; i < step.size(); ++i) {
                hex += (i > 2 ? " " : "") + step[i];
            }
            EXPECT_EQ(FileHex(face.Folder() / arg(1)), hex);
        } else if (verb == "expect-file-size") {
            // With an error code file_size does not throw; for a missing file it returns the
            // largest value, which fails the comparison.
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(face.Folder() / arg(1), error),
                      static_cast<std::uintmax_t>(number(2)));
        } else {
            ADD_FAILURE() << "unknown step " << verb;
        }
    }
}

}  // namespace screensetup::testing
