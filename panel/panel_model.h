// The panel model: what the panel is, apart from how a toolkit draws it. It holds every
// group's values, builds the frame each Set button sends, runs the send as a serial
// session on a worker thread, words every outcome in the panel's language, and decides
// what the clock, the picture slots and closing do. A front end shows the values, hands
// back what the operator changes, and forwards the buttons; the model hands results back
// through a function the front end gives it, which runs a call on the front end's own
// user-interface thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "link/clock_format.h"
#include "panel/panel_values.h"
#include "panel/panel_wording.h"
#include "picture/picture_options.h"
#include "port/serial_port.h"
#include "port/serial_session.h"
#include "profile/profile_send.h"
#include "profile/profile_text.h"
#include "simulator/weight_simulator.h"
#include "text/text_frame.h"

namespace screensetup {

// The commands the panel sends, one per Set button, and the language choice.
enum class PanelCommand {
    LinkSettings,
    Clock,
    DisplayMode,
    TextMessage,
    PictureMessage,
    Logo,
    NoSignal,
    Language,
};

// The text index that names a command in its outcome (UI_TEXT_NAME_...).
int CommandNameText(PanelCommand command);

// What a command sends: the session's request and the frame, built once the port is set
// up. The values are copied, and nothing is sent. A picture command's builder takes its
// picture from slot, a copy of the group's, and leaves it not ready (an import goes out
// once); the text message's leaves its figures in text.
struct CommandPlan {
    SessionRequest request;
    FrameBuilder build;
    std::shared_ptr<PictureSlot> slot;       // picture message, logo, no-signal screen
    std::shared_ptr<TextFrameOutcome> text;  // text message
};
// The clock a clock command reads when its frame is built, for the fields the operator
// did not edit; without now, both fields go as they are.
struct ClockSource {
    std::function<std::optional<ClockTexts>()> now;
    bool dateEdited = false;
    bool timeEdited = false;
};
// languageChoice: the language chosen for PanelCommand::Language (0 Chinese, 1 English).
CommandPlan PlanCommand(PanelCommand command, const PanelValues& values,
                        const std::filesystem::path& fontFolder, int languageChoice = -1,
                        ClockSource clock = {});

// The three picture slots, in the order of their groups.
enum class SlotKind { Logo = 0, NoSignal = 1, Message = 2 };

// The questions the panel asks; no is the safe answer.
enum class Question {
    CloseDuringSend,         // yes: cancel the send; no: wait for it, then close
    CloseUnsavedMessage,     // yes: close; no: stay open
    ProfileReplacesMessage,  // yes: open the profile; no: keep the changed message
};

// What closing the panel needs now.
enum class Closing {
    Close,              // nothing at stake
    AskDuringSend,      // a send is on its way: Question::CloseDuringSend
    AskUnsavedMessage,  // the message changed since sent, loaded or saved
    AlreadyAsked,       // asked during this send: the panel closes when it ends
};

class PanelModel {
  public:
    // Runs call on the front end's user-interface thread, after the caller has returned.
    using PostToUi = std::function<void(std::function<void()> call)>;

    struct Setup {
        PortFactory makePort;    // the port of each session
        Pause* pause = nullptr;  // the waits between pieces; SleepPause when none
        PostToUi post;           // required
        // The weight simulator's wait between frames; without one it waits on its own,
        // and Stop cuts the wait short.
        Pause* simulatorPause = nullptr;
        std::filesystem::path fonts;  // the folder the text is drawn from
        // The clock's texts now; FormatClockTextsNow when none is given.
        std::function<std::optional<ClockTexts>()> now;
    };

    // What the model tells the front end, each on the user-interface thread.
    struct Listener {
        // The send has begun: Status() says what is being sent, ProgressText() what the
        // progress window says.
        std::function<void()> sendStarted;
        // Once the frame is built (written 0), then after each piece; ProgressText() is
        // the line: "sent 1,024 of 8,023 bytes".
        std::function<void(std::size_t written, std::size_t total)> sendProgress;
        // The send has ended and the port is closed; Status() says how it went.
        std::function<void(PanelCommand command, const SendResult& result)> sendEnded;
        // Send all has ended and the port is closed: every group may have changed (the
        // PC's rate, the picture slots); Status() says what went out and what did not.
        std::function<void(const ScreenReport& report)> sendAllEnded;
        // The panel was asked to close during the send, and the send has now ended.
        std::function<void()> closeNow;
        // The weight simulator started or stopped streaming (SimulatorRunning()).
        std::function<void(bool running)> simulatorRunning;
        // A run of the weight simulator ended; Status() says how.
        std::function<void()> simulatorEnded;
    };

    explicit PanelModel(Setup setup);
    ~PanelModel();  // ends the simulator, cancels a send and waits for its worker
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    void SetListener(Listener listener) { listener_ = std::move(listener); }
    void SetFontFolder(std::filesystem::path fonts) { setup_.fonts = std::move(fonts); }

    PanelValues& Values() { return values_; }
    const PanelValues& Values() const { return values_; }
    int Language() const { return values_.language; }
    const std::string& Status() const { return status_; }
    void SetStatus(std::string status) { status_ = std::move(status); }

    // ---- the selectors ----
    // What a selector holds (the language selector: the language shown), and the
    // operator's choice or typed text for it. The language changes only by a send
    // (PanelCommand::Language) or ShowLanguage, never by Choose.
    SelectorValue Selection(SelectorId selector) const;
    void Choose(SelectorId selector, SelectorValue value);

    // ---- sending ----
    // Starts the command's send on a worker and returns at once; false, starting
    // nothing, while a send is on its way (input during a send is discarded).
    // languageChoice: for PanelCommand::Language, the language chosen.
    bool Press(PanelCommand command, int languageChoice = -1);
    bool Sending() const { return sending_; }
    // Stops the send after the piece on the line; nothing when none runs. Until the port
    // is closed, the status and the progress line say the send is being cancelled.
    void Cancel();
    bool Cancelling() const { return sending_ && cancelling_; }
    // The weight simulator streams to port (empty: it stopped). While it streams the
    // status says so, and a command that finds that port busy says the simulator holds it.
    void SimulatorStreaming(const std::string& port);
    // The reading typed into the simulator's reading selector when it names none of the
    // five fixed ones, streamed in their place; empty when one of them is chosen.
    std::string TypedReading() const;
    // Before a simulator run: true when the protocol carries the reading; otherwise the
    // status names the protocol's limit, and the run is not to start.
    bool SimulatorReadingAccepted();
    // The progress line in the panel's language.
    std::string ProgressText(std::size_t written, std::size_t total) const;
    // The progress line of the send under way, from its start: "opening COM1…", then
    // "sent 128 of 136 bytes", and "cancelling…" once Cancel was pressed.
    std::string ProgressText() const;
    // The bytes of the send under way that have gone, and of all it sends (0 until the
    // frame is built).
    std::pair<std::size_t, std::size_t> ProgressFigures() const { return {written_, total_}; }

    // ---- profiles ----
    // Fills every group from the profile in file, the language first, and says so in the
    // status. A refused profile (unreadable, of a later format, an unknown or out-of-range
    // value, or a message held as dots only, which the panel cannot edit) changes nothing,
    // and the status says why. False while a send is on its way, or when refused.
    bool OpenProfile(const std::filesystem::path& file);
    bool OpenProfileText(std::string_view text, const std::string& fileName);
    // The two halves of OpenProfile: the profile in file when the panel can take it,
    // else none and the status says why; then every group takes it.
    std::optional<ScreenProfile> ProfileToOpen(const std::filesystem::path& file);
    void TakeProfile(const ScreenProfile& profile, const std::string& fileName);
    // Writes the panel's values as a profile (the same values always give the same file),
    // or says in the status why it could not.
    bool SaveProfile(const std::filesystem::path& file);
    // The panel's values as a profile: what Save profile… writes and Send all sends. A
    // date or time the operator typed makes a fixed clock; otherwise the PC's time.
    ProfileReadOutcome CurrentProfile() const;
    // Sends every group on the worker in one run of sessions, in kProfileSendOrder (the
    // link settings last, so the screen stays reachable until then), with one progress
    // for the whole run and Cancel stopping it after the piece on the line. False,
    // starting nothing, while a send is on its way or when a group's values cannot be
    // sent (the status says why). When it ends the groups that went out are settled as
    // their own Set buttons settle them, and the status names what went out and what
    // did not.
    bool SendAll();
    // ---- the weight simulator ----
    // Starts streaming the chosen reading in the chosen protocol on the link group's port
    // at its PC baud rate; false, starting nothing, while a run streams unstopped. The
    // listener hears the start and, once the run has ended, how it ended.
    bool StartSimulator();
    // Asks the run to stop; it ends after the frame on the line.
    void StopSimulator();
    // Ends the simulator for good: the listener hears nothing more of it.
    void ShutdownSimulator();
    bool SimulatorRunning() const { return simulatorRunning_; }

    // ---- the language ----
    // Shows the panel in a language without telling the screen (screenshots): every
    // selector keeps its position; the items of the language selectors change language.
    void ShowLanguage(int language);

    // ---- the message ----
    // Changed since it was last sent, loaded or saved.
    bool MessageChanged() const { return values_.message.text != settledMessage_; }
    // The message as it now is has been loaded or saved.
    void MessageSettled() { settledMessage_ = values_.message.text; }

    // ---- the clock ----
    // The tick fills in the date and time unless the operator is editing one of them, a
    // pop-up or file dialog of the panel is open, or a send is on its way. A field whose
    // text differs from what the clock last put there was edited: the clock leaves it
    // alone until the clock is sent or the field is emptied, and the clock command sends
    // it as it is; a field not edited is read from the clock when the frame is built.
    void SetClockEditing(bool editing) { clockEditing_ = editing; }
    void SetDialogOpen(bool open) { dialogOpen_ = open; }
    bool ClockMayTick() const { return !clockEditing_ && !dialogOpen_ && !sending_; }
    // One tick with the clock's texts (none when the clock could not be read): true when
    // the date and time were filled in.
    bool Tick(const std::optional<ClockTexts>& now);
    bool ClockDateEdited() const;
    bool ClockTimeEdited() const;

    // ---- pictures ----
    PictureGroup& Picture(SlotKind kind);
    // A mode radio chosen: a mode other than the picture drops the group's import.
    void ChooseLogoMode(int mode);
    void ChooseNoSignalMode(int mode);
    // Whether the group's Import button takes a picture now.
    bool ImportAllowed(SlotKind kind) const;
    // An import or dots set by hand: the slot holds picture, ready for the next Set.
    void SetPicture(SlotKind kind, const MonoPicture& picture);
    // The preview's caption when it shows no picture; empty when it shows the slot's
    // picture: an import waiting for its Set, or the picture the last Set took.
    std::string PreviewCaption(SlotKind kind);
    // The dots a preview shows and Save as BMP writes: the slot's picture while it is
    // ready, else no dot lit.
    MonoPicture PreviewDots(SlotKind kind);
    // Whether the group's picture takes dots by hand, a Clear or an Invert now: as its
    // import would (a streaming simulator also holds the picture message's), and never
    // during a send.
    bool PictureEditable(SlotKind kind) const;
    // The dots as the operator drew them in the preview: the slot takes them, ready to
    // send. False, changing nothing, when the picture is not editable.
    bool DrawPicture(SlotKind kind, const MonoPicture& picture);
    // Clear darkens every dot, Invert swaps the lit and dark ones; a slot with nothing
    // ready starts from no dot lit. False, changing nothing, when not editable.
    enum class PictureChange { Clear, Invert };
    bool ChangePicture(SlotKind kind, PictureChange change);
    // The options an import into the group starts from: its contrast and fineness. None
    // when either is out of range, with the status line that says so in refusal.
    std::optional<PictureOptions> ImportOptions(SlotKind kind, std::string* refusal);
    // The import window's contrast and fineness become the group's.
    void KeepImportOptions(SlotKind kind, const PictureOptions& options);
    // The import of the file named fileName: the slot takes its picture, ready, when it
    // was read. The status line either way.
    std::string TakeImport(SlotKind kind, std::string_view fileName, const PictureImport& import);
    // Save as BMP: the preview's dots into file. The status line.
    std::string SavePicture(SlotKind kind, const std::filesystem::path& file);
    // The note on a shown picture that is not waiting for its Set: "sent", or "not sent"
    // when that Set was cancelled or failed. Empty otherwise.
    std::string PreviewNote(SlotKind kind);

    // ---- the text preview ----
    struct TextPreview {
        TextFrameOutcome built;
        std::string line;     // "frame of 23 bytes, ..." or why it cannot be sent
        std::string tooltip;  // the line, and what is wrong with an unusable glyph
    };
    TextPreview BuildTextPreview() const;

    // ---- closing ----
    Closing WhenClosing() const;
    // The operator's answer to Question::CloseDuringSend (true: cancel the send). The
    // panel closes when the send ends (Listener::closeNow).
    void AnswerCloseDuringSend(bool cancel);

  private:
    // What the simulator's worker reads and reports, handed on to the model's thread.
    class SimulatorLink;

    void Finish(PanelCommand command, const SendResult& result);
    void FinishAll(const ScreenReport& report);
    // A picture Set, or Send all's picture part, has ended: the slot's import has gone
    // out once; carried: the frame held the picture, which sent or not.
    void SettlePicture(SlotKind kind, bool carried, bool sent);
    void FillFromProfile(const ScreenProfile& profile);
    // A send (one command's, or Send all's run) starts: the progress starts over, the
    // status says what is on its way, and the listener hears of it.
    void BeginSend(std::string name);
    void Progressed(std::size_t written, std::size_t total);
    // The status of a picture Set that sent its mode without a picture; empty otherwise.
    std::string SentWithoutPictureStatus(PanelCommand command, const SendResult& result) const;
    SelectorValue* SelectionOf(SelectorId selector);
    void SimulatorChanged(bool running);
    void SimulationEnded(const SimulationOutcome& outcome);

    Setup setup_;
    std::unique_ptr<Pause> ownPause_;
    Listener listener_;
    PanelValues values_;
    std::u16string settledMessage_;
    std::string status_;
    bool clockEditing_ = false;
    ClockTexts lastTick_;  // the texts the clock last put into the fields
    bool dialogOpen_ = false;

    bool sending_ = false;
    bool closePending_ = false;
    std::stop_source stop_;
    std::thread worker_;
    // What the send's frame builder leaves behind for its outcome, read once it has ended.
    std::shared_ptr<PictureSlot> sentSlot_;
    std::shared_ptr<TextFrameOutcome> sentText_;
    int languageChoice_ = -1;
    std::shared_ptr<const PreparedProfile> sentProfile_;  // Send all's
    std::string sentPort_;
    PanelCommand command_ = PanelCommand::Language;
    std::string sendName_;         // what the status calls the send on its way: "text message"
    bool pictureMode_ = false;     // a picture Set in its picture mode
    bool carriesPicture_ = false;  // and its slot was ready: the frame carries the picture
    bool cancelling_ = false;
    bool framed_ = false;  // the frame is built: written_ of total_ have gone
    std::size_t written_ = 0;
    std::size_t total_ = 0;
    std::string simulatorPort_;
    // Calls posted to the front end find the model gone once it has been destroyed.
    std::shared_ptr<PanelModel*> self_;

    bool simulatorRunning_ = false;
    std::deque<std::string> simulatorRuns_;  // the port of each run not yet ended
    std::unique_ptr<SimulatorLink> simulatorLink_;
    std::unique_ptr<WeightSimulator> simulator_;
};

}  // namespace screensetup
