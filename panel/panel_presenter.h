// The panel's presenter: every workflow of the panel, written once for every front end.
// It opens, saves and loads the message; imports, draws, clears, inverts and saves the
// pictures; opens and saves profiles and sends them whole; starts and stops the weight
// simulator; decides what is shown and which buttons are enabled once a send ends; asks
// the questions; keeps the clock still while any dialog of the panel is open; and holds
// every timing of the panel. A front end implements PanelView (draws controls, shows what
// it is told, runs the toolkit's dialogs) and forwards every event as it happens.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "panel/panel_model.h"
#include "picture/picture_fault.h"
#include "picture/picture_options.h"
#include "picture/picture_slots.h"

namespace screensetup {

// The files the panel asks the operator for.
enum class FileChoice {
    OpenPicture,
    OpenMessage,
    SaveMessage,
    SavePicture,
    OpenProfile,
    SaveProfile,
};

// What a view shows again from the model, as a set of bits.
enum ShownPart : unsigned {
    kShowTexts = 1U << 0,        // every label and language-dependent item, then every value
    kShowValues = 1U << 1,       // every group's values, the language selector included
    kShowClock = 1U << 2,        // the date and time
    kShowMessage = 1U << 3,      // the message edit
    kShowTextPreview = 1U << 4,  // the text preview, its line and tooltip
    kShowPictures = 1U << 5,     // the picture previews, their notes and editability
    kShowAll =
        kShowTexts | kShowValues | kShowClock | kShowMessage | kShowTextPreview | kShowPictures,
};

// The panel's timers; the view runs them and hands each timeout back (OnTimer).
enum class PanelTimer {
    Clock,        // repeating: the clock's tick
    TextPreview,  // once: the text preview after a pause in typing
    Progress,     // once: the progress window of a send still on its way
};

// Which of the panel's push buttons take a click now, by control identifier.
class ButtonStates {
  public:
    explicit ButtonStates(const PanelModel& model) : model_(model) {}
    bool Enabled(int id) const;

  private:
    const PanelModel& model_;
};

// The progress window of a send under way.
struct ProgressShown {
    std::string title;   // the panel's title
    std::string line;    // "sent 128 of 136 bytes", "cancelling…"
    std::string cancel;  // the Cancel button: "Cancel send"
    std::size_t written = 0;
    std::size_t total = 0;  // 0: the frame's length is not known yet
    bool cancelling = false;
    // The window shows once the send has taken kProgressDelayMs; until then a face may
    // keep it ready, hidden.
    bool visible = false;
};

// A question of the panel, worded in its language. The first answer is the one that
// gives something up; Escape, the close button and every failure answer the second.
struct QuestionShown {
    Question question;
    std::string title;
    std::string text;
    std::string yes;
    std::string no;
};

// A picture file as a front end's decoder read it, to be imported as often as the
// options change.
class OpenedPicture {
  public:
    virtual ~OpenedPicture() = default;
    // Set when the file cannot be imported at all (missing, not a picture, damaged).
    virtual const PictureFault& Fault() const = 0;
    // The picture's size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Whether it fits in 128 bytes as it is, without fitting.
    virtual bool FitsAsItIs() const = 0;
    // The one-bit image with options.
    virtual PictureImport Import(const PictureOptions& options) const = 0;
};

// What the operator took in the import window: its contrast, fineness, Fit and Invert,
// and the import they give.
struct FittingChosen {
    PictureOptions options;
    PictureImport import;
};

// What the presenter asks of a front end.
class PanelView {
  public:
    virtual ~PanelView() = default;
    // Shows the parts (ShownPart bits) of the model's values again.
    virtual void Show(unsigned parts) = 0;
    virtual void ShowStatus(const std::string& status) = 0;
    virtual void EnableButtons(const ButtonStates& states) = 0;
    // A send holds the panel: input to it is dropped until it ends (hold false), when the
    // control that had the focus gets it back.
    virtual void HoldInput(bool hold) = 0;
    // Updates the progress window of the send under way, showing it once visible;
    // HideProgress takes it down when the send has ended.
    virtual void ShowProgress(const ProgressShown& progress) = 0;
    virtual void HideProgress() = 0;
    // True for the question's first answer.
    virtual bool Ask(const QuestionShown& question) = 0;
    // The chosen file's full path; empty when the operator cancels.
    virtual std::filesystem::path ChooseFile(FileChoice choice) = 0;
    // Reads a picture file with the face's decoder; never null.
    virtual std::unique_ptr<OpenedPicture> ReadPicture(const std::filesystem::path& file) = 0;
    // Shows the import window over picture (one this view read), its choices starting from
    // options; nothing when the operator cancels it.
    virtual std::optional<FittingChosen> OfferFitting(const OpenedPicture& picture,
                                                      const PictureOptions& options) = 0;
    virtual void ShowAbout() = 0;
    virtual void StartTimer(PanelTimer timer, int milliseconds) = 0;
    virtual void StopTimer(PanelTimer timer) = 0;
    // The panel closes without a further question.
    virtual void Close() = 0;
};

class PanelPresenter {
  public:
    // Every timing of the panel.
    static constexpr int kClockPeriodMs = 600;       // the clock's tick
    static constexpr int kTextPreviewDelayMs = 150;  // the preview waits for a pause in typing
    static constexpr int kProgressDelayMs = 1000;    // a send still going shows its progress

    struct Setup {
        PanelModel::Setup model;  // fonts: ignored, chosen below
        // The font folder: given (--fonts), else the working folder when it holds font
        // files, else the set installed beside the program.
        std::optional<std::filesystem::path> fonts;
        std::filesystem::path workingFolder;
        std::filesystem::path programFolder;
        int language = kLanguageEnglish;  // shown at start, not sent
    };

    PanelPresenter(Setup setup, PanelView& view);
    ~PanelPresenter();
    PanelPresenter(const PanelPresenter&) = delete;
    PanelPresenter& operator=(const PanelPresenter&) = delete;

    PanelModel& Model() { return *model_; }
    const PanelModel& Model() const { return *model_; }
    const std::filesystem::path& FontFolder() const { return fonts_; }

    // The panel is up: the clock starts and every part is shown.
    void Start();

    // ---- changes as they happen ----
    void Choose(SelectorId selector, SelectorValue value) {
        model_->Choose(selector, std::move(value));
    }
    void MessageEdited(std::u16string text);
    // The date or time field took or lost the focus.
    void ClockEditing(bool editing);
    void ChooseLogoMode(int mode);
    void ChooseNoSignalMode(int mode);
    void DrawPicture(SlotKind kind, const MonoPicture& picture);
    void OnTimer(PanelTimer timer);

    // ---- commands ----
    void Press(PanelCommand command, int languageChoice = -1);
    void Cancel();
    void LoadMessage();
    void SaveMessage();
    void ImportPicture(SlotKind kind);
    void ChangePicture(SlotKind kind, PanelModel::PictureChange change);
    void SavePicture(SlotKind kind);
    void OpenProfile();
    void SaveProfile();
    void SendAll();
    void StartSimulator();
    void StopSimulator();
    void About();
    // A menu or other pop-up of the face opens or closes: the clock waits meanwhile.
    void PopUp(bool open);
    // The operator asks to close the panel: true when it may close now.
    bool MayClose();
    // The panel is closing: the simulator ends and the clock stops.
    void Closing();

    // A message with its line breaks as the panel sends them: CR LF, whatever was typed,
    // pasted or loaded (a lone LF or CR included).
    static std::u16string WithPanelLineBreaks(std::u16string_view text);

  private:
    class DialogScope;
    // The file the operator chooses, the clock still while the dialog is open.
    std::filesystem::path WithDialog(FileChoice choice);
    void SendStarted();
    void Progressed();
    // One end for every send: a Set's and Send all's.
    void SendEnded();
    void ShowStatus();
    void ShowButtons();
    // The clock's timer runs exactly while the clock may tick.
    void FollowClock();
    bool AskQuestion(Question question);

    PanelView& view_;
    std::filesystem::path fonts_;
    std::unique_ptr<PanelModel> model_;
    bool clockTimer_ = false;
    bool progressShown_ = false;
    int dialogs_ = 0;  // dialogs and pop-ups open now
    int sendLanguage_ = kLanguageEnglish;
    bool closed_ = false;
};

}  // namespace screensetup
