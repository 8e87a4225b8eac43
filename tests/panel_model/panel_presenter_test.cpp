// The presenter with a fake view and no toolkit: the table of the panel's workflows
// (workflow_cases.txt), which the Qt panel runs too, and the rules of the view itself:
// line breaks, timers, the clock while dialogs are open, which picture goes through the
// import window.
#include "panel/panel_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "link/hex.h"
#include "panel/control_ids.h"
#include "picture/bitmap_reader.h"
#include "picture/picture_fit.h"
#include "picture/picture_packing.h"
#include "picture/picture_slots.h"
#include "tests/panel_model/ui_queue.h"
#include "tests/panel_model/workflow_table.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/memory_serial_port.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

// A BMP file read by the core's own reader, standing in for a toolkit's decoder.
class CoreBmpPicture final : public OpenedPicture {
  public:
    // The bytes are kept and decoded here once just for the fault and the size. bytes_ is declared
    // first, so the whole file is in memory before the body decodes it.
    explicit CoreBmpPicture(const std::filesystem::path& file) : bytes_(ReadAll(file)) {
        BgrRows rows;
        fault_ = DecodeBitmapBytes(bytes_, rows);
        width_ = rows.width;
        height_ = rows.height;
    }

    const PictureFault& Fault() const override { return fault_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The fault is tested first: a file that could not be decoded does not fit, whatever size was
    // read from it.
    bool FitsAsItIs() const override { return !fault_ && FitsPictureImage(width_, height_); }
    // Works from the file's bytes, not from rows decoded earlier, so imports with different
    // options all start from the same data.
    PictureImport Import(const PictureOptions& options) const override {
        return ImportBmpBytes(bytes_, options);
    }

  private:
    std::vector<std::uint8_t> bytes_;
    PictureFault fault_;
    int width_ = 0;
    int height_ = 0;
};

// A view that remembers what it was told, with its own "user-interface thread": a queue
// of posted calls the test runs.
class FakeView : public PanelView, public WorkflowFace {
  public:
    FakeView() {
        PanelPresenter::Setup setup;
        // A new port for the asking, but over the one device_, so the events of successive
        // connections collect in one place for Sessions, LastPort and LastBaud.
        setup.model.makePort = [this]() -> std::unique_ptr<SerialPort> {
            return std::make_unique<MemorySerialPort>(device_);
        };
        setup.model.pause = &pause_;
        // Posted calls only queue up here; they run when the test calls RunUntil. That lets a test
        // look at the view between a press and the results of its send.
        setup.model.post = [this](std::function<void()> call) { ui_.Post(std::move(call)); };
        setup.fonts = fonts_.path();  // no font file: every character draws blank
        // Built in the constructor's body, when the other members already exist, because the
        // presenter gets this view by reference and may call it as soon as it starts.
        presenter_.emplace(std::move(setup), *this);
        presenter_->Start();
    }
    // The presenter goes first, while the view is still whole. Left to the members' own order,
    // status_, enabled_ and the others declared after presenter_ would be destroyed before it.
    ~FakeView() override { presenter_.reset(); }

    PanelPresenter& presenter() { return *presenter_; }
    PanelModel& model() { return presenter_->Model(); }

    bool RunUntil(const std::function<bool()>& done) { return ui_.RunUntil(done); }

    // ---- PanelView ----
    void Show(unsigned parts) override { shown_ |= parts; }
    void ShowStatus(const std::string& status) override { status_ = status; }
    void EnableButtons(const ButtonStates& states) override {
        // Copies the state of these buttons out under their control ids, for Enabled to look up
        // later. A button missing from this list would read as disabled there.
        for (const int id :
             {IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK, IDC_SET_DISPLAY_MODE, IDC_SET_TEXT_MESSAGE,
              IDC_SET_PICTURE_MESSAGE, IDC_SET_LOGO, IDC_SET_NO_SIGNAL, IDC_IMPORT_PICTURE,
              IDC_IMPORT_LOGO, IDC_IMPORT_NO_SIGNAL, IDC_START_SIMULATION, IDC_STOP_SIMULATION,
              IDC_OPEN_PROFILE, IDC_SAVE_PROFILE, IDC_SEND_ALL}) {
            enabled_[id] = states.Enabled(id);
        }
    }
    void HoldInput(bool hold) override { holding_ = hold; }
    void ShowProgress(const ProgressShown& progress) override { progress_ = progress; }
    void HideProgress() override { progress_.reset(); }
    // Answers at once with the choice set by AnswerQuestions, and notes the question's name and
    // whether the clock was ticking when it was asked.
    bool Ask(const QuestionShown& question) override {
        asked_.push_back(QuestionName(question.question));
        // A timer counts as running while it has an entry in timers_, so this records true if the
        // clock still ticks under the dialog and false if it was stopped first.
        clockInDialogs_.push_back(timers_.contains(PanelTimer::Clock));
        return answer_;
    }
    // The chosen file stays set, so a second dialog gets the same one. Until AnswerFile is called
    // the path is empty.
    std::filesystem::path ChooseFile(FileChoice) override {
        clockInDialogs_.push_back(timers_.contains(PanelTimer::Clock));
        return nextFile_;
    }
    // Returns a picture even for a file that does not decode; the failure travels in its Fault().
    std::unique_ptr<OpenedPicture> ReadPicture(const std::filesystem::path& file) override {
        return std::make_unique<CoreBmpPicture>(file);
    }
    std::optional<FittingChosen> OfferFitting(const OpenedPicture& picture,
                                              const PictureOptions& options) override {
        // Recorded before the answer is looked at, so a cancelled window counts as offered too.
        offered_.push_back(options);
        clockInDialogs_.push_back(timers_.contains(PanelTimer::Clock));
        if (!fittingAnswer_) {
            return std::nullopt;  // the operator cancels
        }
        // The import uses the options the operator settled on, not those the window was opened
        // with, and both go back together so that they agree.
        return FittingChosen{*fittingAnswer_, picture.Import(*fittingAnswer_)};
    }
    void ShowAbout() override { clockInDialogs_.push_back(timers_.contains(PanelTimer::Clock)); }
    // No time passes in this view: starting a timer just notes its period, replacing an earlier
    // one, and the test plays the expiry by calling OnTimer itself.
    void StartTimer(PanelTimer timer, int milliseconds) override { timers_[timer] = milliseconds; }
    void StopTimer(PanelTimer timer) override { timers_.erase(timer); }
    void Close() override { closed_ = true; }

    // ---- WorkflowFace ----
    std::filesystem::path Folder() const override { return files_.path(); }
    void Set(int id, const std::string& text) override {
        PanelValues& values = model().Values();
        // Looks the text up among the selector's items in the current language and passes the
        // result to the presenter, so a choice takes the presenter's path instead of being written
        // into the values.
        const auto select = [&](SelectorId selector) {
            presenter().Choose(selector,
                               TypedSelection(SelectorItems(selector, model().Language()), text));
        };
        switch (id) {
            case IDC_PORT:
                return select(SelectorId::Port);
            case IDC_PC_BAUD:
                return select(SelectorId::PcBaud);
            case IDC_PC_PARITY:
                return select(SelectorId::PcParity);
            case IDC_SCREEN_BAUD:
                return select(SelectorId::ScreenBaud);
            case IDC_SCREEN_PARITY:
                return select(SelectorId::ScreenParity);
            case IDC_TIME:
                // Time and date are written straight into the model's values; ClockEditing is not
                // called, so the clock timer is left as it is.
                values.clock.time = text;
                return;
            case IDC_DATE:
                values.clock.date = text;
                return;
            case IDC_MESSAGE: {
                // Goes through the presenter, not into the values, because an edit also starts the
                // delay before the text preview.
                presenter().MessageEdited(Utf16(text));
                return;
            }
            default:
                // An id with no case here fails the test, so a workflow row cannot pass by setting
                // nothing.
                ADD_FAILURE() << "the fake view sets no control " << id;
        }
    }
    void Check(int, bool) override { ADD_FAILURE() << "no check box in the fake view"; }
    void Radio(int id) override {
        // The position in this array is the mode number handed to the presenter: IDC_LOGO_NONE is
        // at index 1 and so chooses mode 1. The order must therefore match the presenter's modes.
        const int modes[] = {IDC_LOGO_MAKER, IDC_LOGO_NONE, IDC_LOGO_PICTURE};
        const auto mode = std::find(std::begin(modes), std::end(modes), id);
        if (mode != std::end(modes)) {
            presenter().ChooseLogoMode(static_cast<int>(mode - std::begin(modes)));
        } else {
            ADD_FAILURE() << "the fake view has no radio " << id;
        }
    }
    void Press(int id) override {
        switch (id) {
            case IDC_SET_LINK_SETTINGS:
                presenter().Press(PanelCommand::LinkSettings);
                break;
            case IDC_SET_TEXT_MESSAGE:
                presenter().Press(PanelCommand::TextMessage);
                break;
            case IDC_SET_PICTURE_MESSAGE:
                presenter().Press(PanelCommand::PictureMessage);
                break;
            case IDC_SET_LOGO:
                presenter().Press(PanelCommand::Logo);
                break;
            case IDC_IMPORT_PICTURE:
                presenter().ImportPicture(SlotKind::Message);
                break;
            case IDC_IMPORT_LOGO:
                presenter().ImportPicture(SlotKind::Logo);
                break;
            case IDC_OPEN_PROFILE:
                presenter().OpenProfile();
                break;
            case IDC_SAVE_PROFILE:
                presenter().SaveProfile();
                break;
            case IDC_SEND_ALL:
                presenter().SendAll();
                break;
            case IDC_START_SIMULATION:
                presenter().StartSimulator();
                break;
            case IDC_STOP_SIMULATION:
                presenter().StopSimulator();
                break;
            case ID_LOAD_MESSAGE_TEXT:
                presenter().LoadMessage();
                break;
            case ID_SAVE_MESSAGE_TEXT:
                presenter().SaveMessage();
                break;
            default:
                ADD_FAILURE() << "the fake view has no button " << id;
        }
        // Waits for the send to finish, running the posted calls meanwhile, so the next step of a
        // workflow sees its result. For a press that sends nothing the condition holds already.
        EXPECT_TRUE(RunUntil([this] { return !model().Sending(); }));
    }
    void ChooseLanguage(int index) override {
        presenter().Press(PanelCommand::Language, index);
        EXPECT_TRUE(RunUntil([this] { return !model().Sending(); }));
    }
    // Only "clear" clears; any other entry inverts. The kind is cast as it is, so the table's
    // numbers must be those of SlotKind.
    void Menu(int kind, const std::string& entry) override {
        presenter().ChangePicture(static_cast<SlotKind>(kind),
                                  entry == "clear" ? PanelModel::PictureChange::Clear
                                                   : PanelModel::PictureChange::Invert);
    }
    void AnswerFile(const std::filesystem::path& file) override { nextFile_ = file; }
    void AnswerQuestions(bool first) override { answer_ = first; }
    void RequestClose() override {
        if (presenter().MayClose()) {
            closed_ = true;
        }
    }
    // Compares with the wanted state, so the same wait serves for a start and for a stop.
    bool WaitForSimulator(bool running) override {
        return RunUntil([&] { return model().SimulatorRunning() == running; });
    }
    std::string Status() override { return status_; }
    std::string Value(int id) override {
        const PanelValues& values = model().Values();
        switch (id) {
            case IDC_PORT:
                return values.link.port.text;
            case IDC_PC_BAUD:
                return values.link.pcBaud.text;
            case IDC_PC_PARITY:
                return values.link.pcParity.text;
            case IDC_LANGUAGE:
                return model().Selection(SelectorId::Language).text;
            case IDC_MESSAGE: {
                std::string text;
                for (const char16_t c : values.message.text) {
                    text += Utf8(c);
                }
                return text;
            }
            default:
                ADD_FAILURE() << "the fake view shows no control " << id;
                return {};
        }
    }
    // An id that EnableButtons never reported reads as disabled, since the map's lookup adds a
    // false entry for it.
    bool Enabled(int id) override { return enabled_[id]; }
    std::string Note(int kind) override { return model().PreviewNote(static_cast<SlotKind>(kind)); }
    bool Closed() override { return closed_; }
    // Hands over the names gathered since the last call and leaves the list empty, so a later
    // check sees only newer questions. TakeClockInDialogs works the same way.
    std::vector<std::string> TakeQuestions() override { return std::exchange(asked_, {}); }
    std::vector<bool> TakeClockInDialogs() override { return std::exchange(clockInDialogs_, {}); }
    std::vector<std::string> Sessions() override { return SessionsOf(device_.Events()); }
    std::string LastPort() override { return LastPortOf(device_.Events()); }
    unsigned LastBaud() override { return LastBaudOf(device_.Events()); }

    static std::u16string Utf16(const std::string& utf8) {
        std::u16string text;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            char32_t point = c;
            // The lead byte tells how many continuation bytes follow: 0xC3 gives 1, 0xE2 gives 2,
            // 0xF0 gives 3, and plain ASCII gives 0.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (more > 0) {
                // Drops the length marker from the lead byte. With one byte to follow the mask is
                // 0x1F, so 0xC3 leaves 3; the next byte 0xA9 then makes (3 << 6) | 0x29 = 0xE9,
                // the letter é.
                point = c & (0x3F >> more);
            }
            // The first step moves past the lead byte, also for ASCII. The size check ends a
            // sequence that the string cuts short without reading beyond it.
            for (++i; more > 0 && i < utf8.size(); --more, ++i) {
                point = (point << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
            }
            // Above 0xFFFF a character takes two units. For U+1F600 the remainder is 0xF600: its
            // top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00.
            if (point >= 0x10000) {
                point -= 0x10000;
                text += static_cast<char16_t>(0xD800 + (point >> 10));
                text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
            } else {
                text += static_cast<char16_t>(point);
            }
        }
        return text;
    }
    // Encodes one unit in one, two or three bytes by its size: 0xE9 becomes C3 A9, and 0x2026 (…)
    // becomes E2 80 A6.
    static std::string Utf8(char16_t c) {
        std::string out;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    // The running timers with their periods in milliseconds; a stopped timer has no entry.
    std::map<PanelTimer, int> timers_;
    // The parts shown so far, gathered bit by bit. It never clears itself, so a test sets it to 0
    // before the step it wants to observe.
    unsigned shown_ = 0;
    // The import window: the options it was offered with, and the operator's choice in it
    // (nothing: cancel).
    std::vector<PictureOptions> offered_;
    std::optional<PictureOptions> fittingAnswer_;
    bool holding_ = false;
    // Empty while no progress is shown. A value does not yet mean the operator sees it: that is
    // its own visible flag.
    std::optional<ProgressShown> progress_;

  private:
    TempDir fonts_;
    TempDir files_;
    // Declared before pause_, which holds on to it, and before the presenter, whose ports are
    // opened over it.
    MemoryDevice device_;
    RecordingPause pause_{device_};
    UiQueue ui_;
    std::optional<PanelPresenter> presenter_;
    std::string status_;
    std::map<int, bool> enabled_;
    std::filesystem::path nextFile_;
    bool answer_ = false;
    bool closed_ = false;
    std::vector<std::string> asked_;
    std::vector<bool> clockInDialogs_;
};

TEST(PresenterWorkflows, TheTableOfEveryFaceHoldsWithNoToolkit) {
    const std::vector<WorkflowCase> cases = ReadWorkflowTable(WORKFLOW_CASES);
    // An empty or wrongly read table would let the loop below pass without checking anything.
    ASSERT_GE(cases.size(), 10U);
    for (const WorkflowCase& workflow : cases) {
        // A fresh view for each workflow, so no settings, questions or device events carry over
        // from the one before.
        FakeView view;
        RunWorkflowCase(workflow, view);
    }
}

TEST(PresenterTest, OnlyAPictureTooLargeAsItIsGoesThroughTheImportWindow) {
    // Grey levels across the picture, so that contrast, fineness, Fit and Invert each
    // change its dots.
    const auto gradient = [](int x, int y) {
        return Grey(static_cast<std::uint8_t>((x * 7 + y * 13) % 256));
    };
    std::vector<std::uint8_t> cut = MakeBmp24(64, 16, gradient);
    // The pixels alone of a 64 × 16 picture at 24 bits need 64 × 3 × 16 = 3072 bytes, so 200 bytes
    // end long before the last row.
    cut.resize(200);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<PictureOptions> answer;  // in the import window; nothing: cancel
        bool offered;                          // the import window opened
        const char* status;
        // The options of the import the slot takes; nothing: it keeps its picture.
        std::optional<PictureOptions> imported;
        const char* contrast;  // the group's afterwards
        const char* fineness;
    } cases[] = {
        {"fits.bmp", MakeBmp24(64, 16, gradient), std::nullopt, false, "imported fits.bmp",
         PictureOptions{120, 2, false, false}, "120", "2"},
        {"cut.bmp", cut, std::nullopt, false, "not imported: cut.bmp is cut short", std::nullopt,
         "120", "2"},
        {"large.bmp", MakeBmp24(128, 32, gradient), std::nullopt, true,
         "not imported: large.bmp is 128 × 32, larger than 64 × 16 (use Fit)", std::nullopt, "120",
         "2"},
        {"large.bmp", MakeBmp24(128, 32, gradient), PictureOptions{90, 4, true, true}, true,
         "imported large.bmp", PictureOptions{90, 4, true, true}, "90", "4"},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        // Two cases share the name large.bmp; the added word tells the one with a choice from the
        // cancelled one.
        SCOPED_TRACE(std::string(c.name) + (c.answer ? " chosen" : ""));
        FakeView view;
        const std::filesystem::path file = dir.Write(c.name, c.bytes);
        // A reference into the model, so the checks after the import see what it changed. The
        // picture in before is a copy for comparison.
        PictureGroup& group = view.model().Picture(SlotKind::Message);
        group.contrast = "120";
        group.fineness = "2";
        const MonoPicture before = group.slot.picture;
        view.AnswerFile(file);
        view.fittingAnswer_ = c.answer;
        // Throws away anything recorded so far, so that the clock check below counts only the
        // dialogs of this import.
        view.TakeClockInDialogs();
        view.shown_ = 0;

        view.presenter().ImportPicture(SlotKind::Message);

        // Compares only as much of the status as the case gives; the full text is printed if it
        // differs.
        EXPECT_EQ(view.Status().substr(0, std::string(c.status).size()), c.status) << view.Status();
        if (c.offered) {
            // Fit on, with the group's contrast and fineness; the clock still meanwhile.
            ASSERT_EQ(view.offered_.size(), 1U);
            EXPECT_EQ(view.offered_[0].contrast, 120);
            EXPECT_EQ(view.offered_[0].fineness, 2);
            EXPECT_TRUE(view.offered_[0].fit);
            EXPECT_FALSE(view.offered_[0].invert);
            // Two dialogs were open in turn, the file choice and then the import window, and the
            // clock was stopped in both.
            EXPECT_EQ(view.TakeClockInDialogs(), (std::vector<bool>{false, false}));
        } else {
            EXPECT_TRUE(view.offered_.empty());
        }
        EXPECT_EQ(group.contrast, c.contrast);
        EXPECT_EQ(group.fineness, c.fineness);
        // The group's values are shown again only when the import window returned a choice, since
        // only then do contrast and fineness change.
        EXPECT_EQ((view.shown_ & kShowValues) != 0, c.answer.has_value());
        if (c.imported) {
            // The expected dots come from importing the same bytes directly with the expected
            // options, so a presenter that dropped or swapped an option would show up as a
            // different picture.
            const PictureImport want = ImportBmpBytes(c.bytes, *c.imported);
            ASSERT_EQ(want.result, PICTURE_READ_OK);
            EXPECT_EQ(group.slot.picture, PackPicture(want.image));
        } else {
            // After a fault or a cancel the slot keeps the picture it had.
            EXPECT_EQ(group.slot.picture, before);
        }
    }
}

TEST(PresenterTest, EveryLineBreakGoesOutAsCrLf) {
    // Covers a lone LF, a CR LF pair that must not be doubled, a lone CR, and a pair followed by
    // an LF, which counts as two breaks.
    EXPECT_EQ(PanelPresenter::WithPanelLineBreaks(u"a\nb\r\nc\rd\r\n\n"),
              u"a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(PanelPresenter::WithPanelLineBreaks(u"no break"), u"no break");
}

TEST(PresenterTest, TheTimersRunAsTheRulesSay) {
    FakeView view;
    // The clock ticks from the start, stops while a field is edited, and starts again.
    EXPECT_EQ(view.timers_.at(PanelTimer::Clock), PanelPresenter::kClockPeriodMs);
    view.presenter().ClockEditing(true);
    EXPECT_FALSE(view.timers_.contains(PanelTimer::Clock));
    view.presenter().ClockEditing(false);
    EXPECT_TRUE(view.timers_.contains(PanelTimer::Clock));
    // A change of the message waits for a pause in typing before the preview.
    view.shown_ = 0;
    view.presenter().MessageEdited(u"abc");
    EXPECT_EQ(view.timers_.at(PanelTimer::TextPreview), PanelPresenter::kTextPreviewDelayMs);
    EXPECT_EQ(view.shown_ & kShowTextPreview, 0U);
    // Plays the end of the typing pause by hand; only now may the preview be drawn.
    view.presenter().OnTimer(PanelTimer::TextPreview);
    EXPECT_NE(view.shown_ & kShowTextPreview, 0U);
    // A send holds the input and the clock, and shows its progress only once its timer
    // has run out.
    view.presenter().Press(PanelCommand::Clock);
    // No posted call has been run since the press, so these checks see the view as it is at the
    // start of the send.
    EXPECT_TRUE(view.holding_);
    EXPECT_FALSE(view.timers_.contains(PanelTimer::Clock));
    EXPECT_EQ(view.timers_.at(PanelTimer::Progress), PanelPresenter::kProgressDelayMs);
    // Stops the test here if there is no progress, because the lines below dereference it.
    ASSERT_TRUE(view.progress_);
    EXPECT_FALSE(view.progress_->visible);
    EXPECT_EQ(view.progress_->line, "opening COM1…");
    view.presenter().OnTimer(PanelTimer::Progress);
    EXPECT_TRUE(view.progress_->visible);
    EXPECT_EQ(view.progress_->cancel, "Cancel send");
    // Runs the posted calls until the send is over; after that the input is released, the progress
    // is gone and the clock ticks again.
    ASSERT_TRUE(view.RunUntil([&] { return !view.model().Sending(); }));
    EXPECT_FALSE(view.holding_);
    EXPECT_FALSE(view.progress_);
    EXPECT_TRUE(view.timers_.contains(PanelTimer::Clock));
}

}  // namespace
}  // namespace screensetup::testing
