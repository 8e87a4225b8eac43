/*
 * Keeps the panel's values and status, sends one command at a time on a worker thread and runs the
 * weight simulator beside it. Press turns the values into a plan and starts the thread; progress
 * and result come back through the post function to Progressed and Finish, which update the state
 * and tell the listener. The values, flags and status have no lock, so they belong to the thread
 * that runs the posts, and the worker gets copies or shared objects instead. Posted calls hold a
 * weak pointer to the model, so one that arrives after its destruction does nothing.
 */
#include "panel/panel_model.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "files/path_text.h"
#include "link/number_text.h"
#include "link/settings_frames.h"
#include "picture/mono_bitmap.h"
#include "picture/picture_slots.h"
#include "simulator/reading_limits.h"

namespace screensetup {

// The simulator's observer: the worker reads the protocol and reading from two atomics the
// model keeps current, and its reports are posted to the model's thread in the order they
// come, where the model may already be gone.
class PanelModel::SimulatorLink : public SimulatorObserver {
  public:
    SimulatorLink(std::weak_ptr<PanelModel*> model, PostToUi post)
        : model_(std::move(model)), post_(std::move(post)) {}

    void Choose(int protocol, int reading, std::string typed) {
        protocol_.store(protocol);
        reading_.store(reading);
        // The text needs a mutex because a string cannot be read while another thread assigns it;
        // the two indexes are atomics.
        std::lock_guard lock(typedMutex_);
        typed_ = std::move(typed);
    }

    int ProtocolIndex() override { return protocol_.load(); }
    int ReadingIndex() override { return reading_.load(); }
    std::string TypedReading() override {
        std::lock_guard lock(typedMutex_);
        return typed_;
    }
    void SetRunning(bool running) override {
        // The lambda copies the weak pointer instead of capturing this, because the link may be
        // destroyed before the post runs.
        post_([model = model_, running] {
            // The lock keeps the small holder of the model's address alive, not the model itself.
            // The check therefore holds only if posts run on the thread that destroys the model.
            if (const auto alive = model.lock()) {
                (**alive).SimulatorChanged(running);
            }
        });
    }
    void SimulationEnded(const SimulationOutcome& outcome) override {
        post_([model = model_, outcome] {
            if (const auto alive = model.lock()) {
                (**alive).SimulationEnded(outcome);
            }
        });
    }

  private:
    std::weak_ptr<PanelModel*> model_;
    PostToUi post_;
    // No selection; the model's constructor stores the real choice before it creates the
    // simulator.
    std::atomic<int> protocol_{-1};
    std::atomic<int> reading_{-1};
    std::mutex typedMutex_;
    std::string typed_;  // a reading typed instead of chosen
};

PanelModel::PanelModel(Setup setup)
    : setup_(std::move(setup)),
      values_(StartupValues()),
      self_(std::make_shared<PanelModel*>(this)) {
    // setup_.pause is a plain pointer that the worker also uses, so a default pause is owned by
    // the model and lives until the destructor has joined the worker.
    if (setup_.pause == nullptr) {
        ownPause_ = std::make_unique<SleepPause>();
        setup_.pause = ownPause_.get();
    }
    if (!setup_.now) {
        setup_.now = FormatClockTextsNow;
    }
    // The link comes first because the simulator is given a reference to it, and it is filled at
    // once so that the first read finds the start-up choices.
    simulatorLink_ = std::make_unique<SimulatorLink>(self_, setup_.post);
    simulatorLink_->Choose(values_.simulator.protocol.index, values_.simulator.reading.index,
                           TypedReading());
    simulator_ =
        std::make_unique<WeightSimulator>(*simulatorLink_, setup_.makePort, setup_.simulatorPause);
}

// Both threads end before the members they use are destroyed. The stop request comes before the
// join so that a running send can break off instead of holding up the destructor until its last
// byte.
PanelModel::~PanelModel() {
    simulator_->Shutdown();
    stop_.request_stop();
    // Destroying a std::thread that is still joinable would terminate the program.
    if (worker_.joinable()) {
        worker_.join();
    }
}

// Returns false and changes nothing while a send is running. Otherwise it records what Finish will
// need, starts the worker and returns true at once; true means started, not sent.
bool PanelModel::Press(PanelCommand command, int languageChoice) {
    if (sending_) {
        return false;
    }
    // Whether a clock field was edited is settled here, on the model's thread, since the worker
    // must not read the values.
    CommandPlan plan = PlanCommand(command, values_, setup_.fonts, languageChoice,
                                   {setup_.now, ClockDateEdited(), ClockTimeEdited()});
    // What the builder changes once the port is set up, for Finish to read.
    sentSlot_ = plan.slot;
    sentText_ = plan.text;
    languageChoice_ = languageChoice;
    sentPort_ = plan.request.portName;
    command_ = command;
    // Kept from the press, so a mode changed during the send does not alter how its result is
    // described. A logo or no-signal command counts only in its picture mode; a picture message
    // counts in any case.
    pictureMode_ =
        command == PanelCommand::PictureMessage ||
        (command == PanelCommand::Logo && values_.logo.mode == LOGO_PICTURE) ||
        (command == PanelCommand::NoSignal && values_.noSignal.mode == NO_SIGNAL_PICTURE);
    // Read before the thread starts: the builder may change the slot, and the plan is moved into
    // the thread below.
    carriesPicture_ = pictureMode_ && plan.slot && plan.slot->ready;
    // Must precede the thread, which takes its token from the stop source made here; the previous
    // one may already have been stopped.
    BeginSend(UiText(Language(), CommandNameText(command)));
    const std::weak_ptr<PanelModel*> model = self_;
    // The assignment needs a worker_ that is not joinable, which holds because Finish joins the
    // old thread before it clears sending_. The lambda captures no this, so the thread touches the
    // model through posts alone.
    worker_ = std::thread([model, command, plan = std::move(plan), stop = stop_.get_token(),
                           makePort = setup_.makePort, pause = setup_.pause, post = setup_.post] {
        SendResult result;
        bool portSetUp = false;
        // The port lives and dies on this thread, the one that uses it.
        if (std::unique_ptr<SerialPort> port = makePort ? makePort() : nullptr) {
            SerialSession session(*port, *pause);
            // Captures by reference, which is fine while the session runs inside this block; the
            // inner lambda copies the figures because it runs later on another thread.
            const auto progressed = [&](std::size_t written, std::size_t total) {
                post([model, written, total] {
                    if (const auto alive = model.lock()) {
                        (**alive).Progressed(written, total);
                    }
                });
            };
            const auto builder = [&] {
                // Set when the session asks for the frame, so it stays false if the port could not
                // be opened or set up. Finish uses it to tell whether the builder ran at all.
                portSetUp = true;
                FrameOutcome built = plan.build();
                if (built.built()) {
                    progressed(0, built.frame.size());  // the progress line has its figures
                }
                return built;
            };
            result.outcome = session.Run(plan.request, builder, progressed, stop);
        } else {
            // Taken when there is no port factory or it returned nothing, so that the failure
            // reaches Finish like any other result.
            result.outcome.stage = SessionOutcome::Stage::NotOpened;
            result.outcome.error =
                MakePortError(PortErrorKind::Other, plan.request.portName, "no port to open");
        }
        result.portSetUp = portSetUp;
        result.cancelled = result.outcome.cancelled();
        // The thread's last act. The post has to hand the call to another thread, since Finish
        // joins this one and a thread cannot join itself.
        post([model, command, result] {
            if (const auto alive = model.lock()) {
                (**alive).Finish(command, result);
            }
        });
    });
    return true;
}

SelectorValue* PanelModel::SelectionOf(SelectorId selector) {
    switch (selector) {
        case SelectorId::Language:
            // The language is kept as a plain number in the values, so there is no selector value
            // to point to and callers must handle null.
            return nullptr;
        case SelectorId::Port:
            return &values_.link.port;
        case SelectorId::PcBaud:
            return &values_.link.pcBaud;
        case SelectorId::PcParity:
            return &values_.link.pcParity;
        case SelectorId::ScreenBaud:
            return &values_.link.screenBaud;
        case SelectorId::ScreenParity:
            return &values_.link.screenParity;
        case SelectorId::ScrollSpeed:
            return &values_.displayMode.scrollSpeed;
        case SelectorId::StableDelay:
            return &values_.displayMode.stableDelay;
        case SelectorId::Unit:
            return &values_.displayMode.unit;
        case SelectorId::Direction:
            return &values_.displayMode.direction;
        case SelectorId::Protocol:
            return &values_.simulator.protocol;
        case SelectorId::Reading:
            return &values_.simulator.reading;
    }
    return nullptr;
}

SelectorValue PanelModel::Selection(SelectorId selector) const {
    // The const_cast lets both uses share one switch; the value is merely read and copied here.
    if (const SelectorValue* value = const_cast<PanelModel*>(this)->SelectionOf(selector)) {
        return *value;
    }
    // The language's item is made up on demand: position 0 for Chinese, 1 otherwise.
    return ChosenItem(SelectorItems(SelectorId::Language, Language()),
                      Language() == kLanguageChinese ? 0 : 1);
}

void PanelModel::Choose(SelectorId selector, SelectorValue value) {
    if (SelectorValue* held = SelectionOf(selector)) {
        *held = std::move(value);
    }
    // A streaming simulator sends the new choice with its next frame.
    simulatorLink_->Choose(values_.simulator.protocol.index, values_.simulator.reading.index,
                           TypedReading());
}

// Passes on the current choice, checks a typed reading and then starts the stream. False means
// that nothing was started.
bool PanelModel::StartSimulator() {
    simulatorLink_->Choose(values_.simulator.protocol.index, values_.simulator.reading.index,
                           TypedReading());
    if (!SimulatorReadingAccepted()) {
        // Ended before it began: the status names the protocol's limit.
        if (listener_.simulatorEnded) {
            listener_.simulatorEnded();
        }
        return false;
    }
    const std::string& port = values_.link.port.text;
    if (!simulator_->Start(port, values_.link.pcBaud.index)) {
        return false;
    }
    // Runs are queued because a new one can start before the old one's end is reported. If COM3 is
    // stopped and COM4 started at once, the end report takes COM3 from the front while the running
    // report names COM4 from the back.
    simulatorRuns_.push_back(port);
    return true;
}

void PanelModel::StopSimulator() {
    simulator_->Stop();
}

void PanelModel::ShutdownSimulator() {
    simulator_->Shutdown();
}

void PanelModel::SimulatorChanged(bool running) {
    simulatorRunning_ = running;
    // When the simulator stops, the empty name clears simulatorPort_, so a later busy port is no
    // longer put down to the simulator.
    SimulatorStreaming(running && !simulatorRuns_.empty() ? simulatorRuns_.back() : std::string());
    if (listener_.simulatorRunning) {
        listener_.simulatorRunning(running);
    }
}

void PanelModel::SimulationEnded(const SimulationOutcome& outcome) {
    std::string port;
    // With no run queued, the outcome is described with an empty port name.
    if (!simulatorRuns_.empty()) {
        port = std::move(simulatorRuns_.front());
        simulatorRuns_.pop_front();
    }
    status_ = DescribeSimulation(Language(), outcome, port);
    if (listener_.simulatorEnded) {
        listener_.simulatorEnded();
    }
}

// Needs sentPort_ to be set already, because the status names the port. The listener is told last,
// when the fresh state is complete.
void PanelModel::BeginSend(std::string name) {
    cancelling_ = false;
    framed_ = false;
    written_ = 0;
    total_ = 0;
    // The panel shows the send from its first moment, before the port is even open.
    sendName_ = std::move(name);
    status_ = FillText(UiText(Language(), PanelText::Sending), {sendName_, sentPort_});
    sending_ = true;
    // A stop request cannot be withdrawn, so each send gets a new source.
    stop_ = std::stop_source();
    if (listener_.sendStarted) {
        listener_.sendStarted();
    }
}

void PanelModel::Cancel() {
    // A second call changes nothing. The first only asks: sending_ stays true until Finish arrives
    // with the result.
    if (sending_ && !cancelling_) {
        cancelling_ = true;
        status_ = FillText(UiText(Language(), PanelText::Cancelling), {sendName_});
        stop_.request_stop();
    }
}

void PanelModel::Progressed(std::size_t written, std::size_t total) {
    // A report that arrives when no send is running is dropped.
    if (!sending_) {
        return;
    }
    // From here on ProgressText shows figures instead of the opening line, even at 0 bytes
    // written.
    framed_ = true;
    written_ = written;
    total_ = total;
    if (listener_.sendProgress) {
        listener_.sendProgress(written, total);
    }
}

void PanelModel::SimulatorStreaming(const std::string& port) {
    simulatorPort_ = port;
    if (!port.empty()) {
        status_ = FillText(UiText(Language(), PanelText::SimulatorStreaming), {port});
    }
}

std::string PanelModel::TypedReading() const {
    const SelectorValue& reading = values_.simulator.reading;
    // A listed reading is passed on by its index, so its text is held back; a negative index means
    // the text was typed or is empty.
    return reading.index >= 0 ? std::string() : reading.text;
}

bool PanelModel::SimulatorReadingAccepted() {
    // Also empty when the reading was chosen from the list, so the limit check below applies to
    // typed readings alone.
    const std::string typed = TypedReading();
    // An empty selector sends nothing until a reading is chosen, as before.
    if (typed.empty()) {
        return true;
    }
    const std::string refusal = IndicatorReadingRefusal(values_.simulator.protocol.index, typed);
    if (refusal.empty()) {
        return true;
    }
    status_ = FillText(UiText(Language(), PanelText::SimulatorNotStarted),
                       {RefusalText(Language(), refusal)});
    return false;
}

std::string PanelModel::ProgressText(std::size_t written, std::size_t total) const {
    return ProgressLine(values_.language, written, total);
}

std::string PanelModel::ProgressText() const {
    // Cancelling comes first, since it can be asked for before a frame exists as well as halfway
    // through one.
    if (cancelling_) {
        return UiText(Language(), PanelText::ProgressCancelling);
    }
    if (!framed_) {
        return FillText(UiText(Language(), PanelText::ProgressOpening), {sentPort_});
    }
    return ProgressLine(Language(), written_, total_);
}

// Gives an empty text unless a picture was due, none was ready and the frame was still sent in
// full; Finish then keeps the ordinary status.
std::string PanelModel::SentWithoutPictureStatus(PanelCommand command,
                                                 const SendResult& result) const {
    // The frame the screen expects still goes out (the picture mode with 128 zero bytes,
    // or the message's frame of no picture), but the status says what it was.
    if (!result.outcome.sent() || !pictureMode_ || carriesPicture_) {
        return {};
    }
    // Logo and no-signal name their picture mode, because those commands have other modes that
    // need no picture.
    const std::string what =
        command == PanelCommand::Logo       ? UiText(Language(), PanelText::LogoPictureMode)
        : command == PanelCommand::NoSignal ? UiText(Language(), PanelText::NoSignalPictureMode)
                                            : UiText(Language(), CommandNameText(command));
    return FillText(UiText(Language(), PanelText::SentWithoutPicture),
                    {what, FormatCount(result.outcome.frameLength), sentPort_});
}

void PanelModel::Finish(PanelCommand command, const SendResult& result) {
    // The thread has posted its result and is about to end, so the wait is short. After the join,
    // the slot and text it filled can be read without a race and worker_ can take the next thread.
    if (worker_.joinable()) {
        worker_.join();
    }
    // Cleared before the listener is called, so that its handlers find the model idle and may
    // press again.
    sending_ = false;
    cancelling_ = false;
    // If the port was never set up, the builder did not run, so there is no change to the slot,
    // language or clock to carry over.
    if (result.portSetUp) {
        switch (command) {
            case PanelCommand::LinkSettings:
                // The next session talks at the rate the screen now listens at; a refused
                // frame changed nothing on the screen.
                if (result.outcome.stage != SessionOutcome::Stage::Refused) {
                    // The screen's baud position is used as a position in the PC's list, so both
                    // lists must keep the same order.
                    values_.link.pcBaud = ChosenItem(
                        SelectorItems(SelectorId::PcBaud, Language()),
                        ListedItem(values_.link.screenBaud, SelectorId::ScreenBaud, Language()));
                }
                break;
            case PanelCommand::PictureMessage:
            case PanelCommand::Logo:
            case PanelCommand::NoSignal: {
                // An import goes out once; the preview keeps it with what became of it.
                const SlotKind kind = command == PanelCommand::Logo       ? SlotKind::Logo
                                      : command == PanelCommand::NoSignal ? SlotKind::NoSignal
                                                                          : SlotKind::Message;
                // Brings back the copy the builder worked on, with whatever it changed in it.
                Picture(kind).slot = *sentSlot_;
                SettlePicture(kind, carriesPicture_, result.outcome.sent());
                break;
            }
            case PanelCommand::Language:
                // Happens whatever became of the frame, and before the status is worded, so the
                // status appears in the new language.
                ShowLanguage(languageChoice_);
                break;
            case PanelCommand::Clock:
                // Sent: the clock takes both fields over again.
                if (result.outcome.sent()) {
                    // Each field now equals the last tick, so neither counts as edited and the
                    // next tick overwrites both.
                    lastTick_ = {values_.clock.date, values_.clock.time};
                }
                break;
            default:
                break;
        }
    }
    // The general description is set first; the two more specific cases below replace it when they
    // apply.
    status_ = DescribeSend(Language(), CommandNameText(command), result, sentPort_);
    if (std::string blank = SentWithoutPictureStatus(command, result); !blank.empty()) {
        status_ = std::move(blank);
    }
    if (!simulatorPort_.empty() && simulatorPort_ == sentPort_ &&
        result.outcome.error.kind == PortErrorKind::Busy) {
        // The lock on the port is the panel's own: its simulator holds the port.
        status_ =
            FillText(UiText(Language(), UI_TEXT_NOT_SENT),
                     {UiText(Language(), CommandNameText(command)),
                      FillText(UiText(Language(), PanelText::SimulatorHoldsPort), {sentPort_})});
    }
    if (command == PanelCommand::TextMessage && result.outcome.sent()) {
        settledMessage_ = values_.message.text;
        // The text outcome is there because PlanCommand creates it for this command, and its
        // builder filled it before anything was sent.
        status_ += SentBlankNote(Language(), *sentText_);
    }
    if (listener_.sendEnded) {
        listener_.sendEnded(command, result);
    }
    if (closePending_) {
        // Cleared before the call, so that a close handler asking WhenClosing does not get
        // AlreadyAsked. The call comes last, and nothing of the model is used after it.
        closePending_ = false;
        if (listener_.closeNow) {
            listener_.closeNow();
        }
    }
}

void PanelModel::ShowLanguage(int language) {
    // Any value other than Chinese shows English.
    const int shown = language == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
    values_.language = shown;
    // The language selectors keep their positions; what was typed stays as typed.
    const auto relabel = [shown](SelectorValue& value, SelectorId selector) {
        // A negative index marks typed text, which has no counterpart in the other language's
        // list.
        if (value.index >= 0) {
            value = ChosenItem(SelectorItems(selector, shown), value.index);
        }
    };
    relabel(values_.link.pcParity, SelectorId::PcParity);
    relabel(values_.link.screenParity, SelectorId::ScreenParity);
    relabel(values_.displayMode.stableDelay, SelectorId::StableDelay);
    relabel(values_.displayMode.unit, SelectorId::Unit);
    relabel(values_.displayMode.direction, SelectorId::Direction);
    relabel(values_.simulator.protocol, SelectorId::Protocol);
}

// Each field is refreshed on its own: an edited date stays while the time goes on running. True
// means the clock was applied, even if both fields were held back as edited.
bool PanelModel::Tick(const std::optional<ClockTexts>& now) {
    if (!ClockMayTick() || !now) {
        return false;  // a clock that cannot be read leaves the texts as they are
    }
    ClockGroup& clock = values_.clock;
    if (!ClockDateEdited()) {
        clock.date = now->date;
        // Moves together with the field; otherwise the next comparison would take the clock's own
        // text for an edit.
        lastTick_.date = now->date;
    }
    if (!ClockTimeEdited()) {
        clock.time = now->time;
        lastTick_.time = now->time;
    }
    return true;
}

bool PanelModel::ClockDateEdited() const {
    // With a last tick of 24-05-01, a field reading 24-05-02 is edited, but an emptied field is
    // not, so the clock fills it again.
    return !values_.clock.date.empty() && values_.clock.date != lastTick_.date;
}

bool PanelModel::ClockTimeEdited() const {
    return !values_.clock.time.empty() && values_.clock.time != lastTick_.time;
}

PanelModel::TextPreview PanelModel::BuildTextPreview() const {
    TextPreview preview;
    // Uses the same function as the text message's builder, so the preview follows the rules of
    // the frame that would be sent.
    preview.built = BuildTextMessageFrame(values_.message.text, setup_.fonts);
    preview.line = TextPreviewLine(Language(), preview.built);
    preview.tooltip = preview.line;
    // The tooltip describes the first unusable glyph, however many there are.
    if (preview.built.unusableGlyphs > 0) {
        preview.tooltip += '\n' + preview.built.firstUnusable.Describe();
    }
    return preview;
}

// The order matters: a close already waiting is not asked about twice, and a running send comes
// before the unsaved message.
Closing PanelModel::WhenClosing() const {
    if (closePending_) {
        return Closing::AlreadyAsked;
    }
    if (sending_) {
        return Closing::AskDuringSend;
    }
    return MessageChanged() ? Closing::AskUnsavedMessage : Closing::Close;
}

void PanelModel::AnswerCloseDuringSend(bool cancel) {
    // The send may have ended while the question was open; Finish has then already run and would
    // not act on a pending close.
    if (!sending_) {
        return;
    }
    if (cancel) {
        Cancel();
    }
    // Set for either answer: the panel closes from Finish, after the cancelled send has stopped or
    // the uncancelled one has run to its end.
    closePending_ = true;
}

}  // namespace screensetup
