#include "panel/panel_presenter.h"

#include <utility>

#include "files/path_text.h"
#include "link/clock_format.h"
#include "panel/control_ids.h"
#include "panel/panel_wording.h"
#include "panel/refusal_wording.h"
#include "text/font_folder.h"
#include "text/message_file.h"

namespace screensetup {

bool ButtonStates::Enabled(int id) const {
    if (model_.Sending()) {
        return false;  // every button waits for the send's end
    }
    const bool streaming = model_.SimulatorRunning();
    switch (id) {
        case IDC_START_SIMULATION:
            return !streaming;
        case IDC_STOP_SIMULATION:
            return streaming;
        // A streaming simulator holds the port: every Set button and the import of the
        // picture message, whose frame it would interrupt, wait until it stops.
        case IDC_SET_TEXT_MESSAGE:
        case IDC_SET_LINK_SETTINGS:
        case IDC_SET_CLOCK:
        case IDC_SET_DISPLAY_MODE:
        case IDC_SET_LOGO:
        case IDC_SET_NO_SIGNAL:
        case IDC_SET_PICTURE_MESSAGE:
        case IDC_IMPORT_PICTURE:
            return !streaming;
        case IDC_IMPORT_LOGO:
            return model_.ImportAllowed(SlotKind::Logo);
        case IDC_IMPORT_NO_SIGNAL:
            return model_.ImportAllowed(SlotKind::NoSignal);
        default:
            return true;
    }
}

// Keeps the clock still while a dialog of the panel is open.
class PanelPresenter::DialogScope {
  public:
    explicit DialogScope(PanelPresenter& presenter) : presenter_(presenter) {
        presenter_.PopUp(true);
    }
    ~DialogScope() { presenter_.PopUp(false); }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

  private:
    PanelPresenter& presenter_;
};

PanelPresenter::PanelPresenter(Setup setup, PanelView& view)
    : view_(view),
      fonts_(ChooseFontFolder(setup.fonts, setup.workingFolder,
                              InstalledFontFolders(setup.programFolder))) {
    setup.model.fonts = fonts_;
    model_ = std::make_unique<PanelModel>(std::move(setup.model));
    model_->Values() = StartupValues(setup.language);
    PanelModel::Listener listener;
    listener.sendStarted = [this] { SendStarted(); };
    listener.sendProgress = [this](std::size_t, std::size_t) { Progressed(); };
    listener.sendEnded = [this](PanelCommand, const SendResult&) { SendEnded(); };
    listener.sendAllEnded = [this](const ScreenReport&) { SendEnded(); };
    listener.closeNow = [this] {
        Closing();
        view_.Close();
    };
    listener.simulatorRunning = [this](bool running) {
        if (running) {
            ShowStatus();  // streaming, and to which port
        }
        ShowButtons();
        view_.Show(kShowPictures);  // the picture message is held while it streams
    };
    listener.simulatorEnded = [this] { ShowStatus(); };
    model_->SetListener(std::move(listener));
}

PanelPresenter::~PanelPresenter() {
    // The send's worker and the simulator end before the view they report to goes.
    model_.reset();
}

void PanelPresenter::Start() {
    model_->Tick(FormatClockTextsNow());
    view_.Show(kShowAll);
    ShowButtons();
    FollowClock();
}

std::u16string PanelPresenter::WithPanelLineBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// ---- changes as they happen ------------------------------------------------------------

void PanelPresenter::MessageEdited(std::u16string text) {
    model_->Values().message.text = WithPanelLineBreaks(text);
    view_.StartTimer(PanelTimer::TextPreview, kTextPreviewDelayMs);
}

void PanelPresenter::ClockEditing(bool editing) {
    model_->SetClockEditing(editing);
    FollowClock();
}

void PanelPresenter::ChooseLogoMode(int mode) {
    model_->ChooseLogoMode(mode);
    ShowButtons();
    view_.Show(kShowPictures);
}

void PanelPresenter::ChooseNoSignalMode(int mode) {
    model_->ChooseNoSignalMode(mode);
    ShowButtons();
    view_.Show(kShowPictures);
}

void PanelPresenter::DrawPicture(SlotKind kind, const MonoPicture& picture) {
    model_->DrawPicture(kind, picture);
    view_.Show(kShowPictures);
}

void PanelPresenter::OnTimer(PanelTimer timer) {
    switch (timer) {
        case PanelTimer::Clock:
            // A clock that cannot be read leaves the texts as they are; a field the
            // operator edited keeps its text.
            if (model_->Tick(FormatClockTextsNow())) {
                view_.Show(kShowClock);
            }
            FollowClock();
            return;
        case PanelTimer::TextPreview:
            view_.Show(kShowTextPreview);
            return;
        case PanelTimer::Progress:
            progressShown_ = model_->Sending();
            Progressed();
            return;
    }
}

// ---- sending -----------------------------------------------------------------------------

void PanelPresenter::Press(PanelCommand command, int languageChoice) {
    if (!model_->Sending()) {
        model_->Press(command, languageChoice);
    }
}

void PanelPresenter::SendAll() {
    if (!model_->Sending() && !model_->SendAll()) {
        ShowStatus();  // refused before anything went out
    }
}

void PanelPresenter::Cancel() {
    model_->Cancel();
    ShowStatus();
    Progressed();
}

void PanelPresenter::SendStarted() {
    sendLanguage_ = model_->Language();
    progressShown_ = false;
    view_.HoldInput(true);
    ShowButtons();
    FollowClock();  // no tick may change the values while they are on their way
    ShowStatus();
    Progressed();  // ready, not yet shown
    view_.StartTimer(PanelTimer::Progress, kProgressDelayMs);
}

void PanelPresenter::Progressed() {
    if (!model_->Sending()) {
        return;
    }
    ProgressShown progress;
    const int language = model_->Language();
    progress.title = UiText(language, UI_TEXT_TITLE);
    progress.line = model_->ProgressText();
    progress.cancel = UiText(language, UI_TEXT_CANCEL_SEND);
    progress.cancelling = model_->Cancelling();
    const auto [written, total] = model_->ProgressFigures();
    progress.written = written;
    progress.total = total;
    progress.visible = progressShown_;
    view_.ShowProgress(progress);
}

void PanelPresenter::SendEnded() {
    view_.StopTimer(PanelTimer::Progress);
    view_.HideProgress();
    progressShown_ = false;
    // What a send may change: the PC's rate after the link settings, the pictures that
    // went out, the language the screen now speaks (then every text).
    const bool relabel = model_->Language() != sendLanguage_;
    view_.Show(relabel ? kShowAll : kShowValues | kShowPictures);
    ShowButtons();
    view_.HoldInput(false);  // the control pressed has its focus back, enabled again
    FollowClock();
    ShowStatus();
}

// ---- the message -------------------------------------------------------------------------

void PanelPresenter::LoadMessage() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = WithDialog(FileChoice::OpenMessage);
    if (file.empty()) {
        return;
    }
    const int language = model_->Language();
    const std::string name = PathToUtf8(file.filename());
    const std::optional<std::u16string> text = LoadMessageText(file);
    if (!text) {
        model_->SetStatus(FillText(UiText(language, UI_TEXT_FILE_UNUSABLE), {name}));
        ShowStatus();
        return;
    }
    // Only the message changes: the other groups keep what the operator set.
    model_->Values().message.text = WithPanelLineBreaks(*text);
    model_->MessageSettled();
    view_.StopTimer(PanelTimer::TextPreview);
    view_.Show(kShowMessage | kShowTextPreview);
    model_->SetStatus(FillText(UiText(language, UI_TEXT_LOADED), {name}));
    ShowStatus();
}

void PanelPresenter::SaveMessage() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = WithDialog(FileChoice::SaveMessage);
    if (file.empty()) {
        return;
    }
    const int language = model_->Language();
    const std::string name = PathToUtf8(file.filename());
    SaveFailure why;
    if (!SaveMessageText(file, model_->Values().message.text, &why)) {
        // The reason (a read-only file, a planted link) comes from the file layer.
        model_->SetStatus(FillText(UiText(language, UI_TEXT_FILE_UNUSABLE), {name}) + ": " +
                          SaveFailureWords(language, why));
    } else {
        model_->MessageSettled();
        model_->SetStatus(FillText(UiText(language, UI_TEXT_SAVED), {name}));
    }
    ShowStatus();
}

// ---- pictures ----------------------------------------------------------------------------

void PanelPresenter::ImportPicture(SlotKind kind) {
    if (!model_->PictureEditable(kind)) {
        return;
    }
    std::string refusal;
    const std::optional<PictureOptions> options = model_->ImportOptions(kind, &refusal);
    if (!options) {
        model_->SetStatus(refusal);
        ShowStatus();
        return;
    }
    std::string name;
    PictureImport import;
    std::optional<PictureOptions> chosen;
    std::optional<PictureFault> declined;
    {
        const DialogScope dialog(*this);
        const std::filesystem::path file = view_.ChooseFile(FileChoice::OpenPicture);
        if (file.empty()) {
            return;
        }
        name = PathToUtf8(file.filename());
        const std::unique_ptr<OpenedPicture> picture = view_.ReadPicture(file);
        if (picture->Fault() || picture->FitsAsItIs()) {
            // A fault is the import's to report.
            import = picture->Import(*options);
        } else {
            // Too large as it is: the import window offers fitting, with the group's
            // contrast and fineness.
            PictureOptions fit = *options;
            fit.fit = true;
            if (std::optional<FittingChosen> fitted = view_.OfferFitting(*picture, fit)) {
                chosen = fitted->options;
                import = std::move(fitted->import);
            } else {
                declined = TooLargeFault(picture->Width(), picture->Height());
            }
        }
    }
    const int language = model_->Language();
    if (declined) {
        model_->SetStatus(PictureRefusal(language, name, *declined));
        ShowStatus();
        return;
    }
    if (chosen) {
        // The import window's contrast and fineness go back to the group's fields.
        model_->KeepImportOptions(kind, *chosen);
        view_.Show(kShowValues);
    }
    model_->SetStatus(model_->TakeImport(kind, name, import));
    view_.Show(kShowPictures);
    ShowStatus();
}

void PanelPresenter::ChangePicture(SlotKind kind, PanelModel::PictureChange change) {
    if (model_->ChangePicture(kind, change)) {
        view_.Show(kShowPictures);
    }
}

void PanelPresenter::SavePicture(SlotKind kind) {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = WithDialog(FileChoice::SavePicture);
    if (!file.empty()) {
        model_->SetStatus(model_->SavePicture(kind, file));
        ShowStatus();
    }
}

// ---- profiles ----------------------------------------------------------------------------

void PanelPresenter::OpenProfile() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = WithDialog(FileChoice::OpenProfile);
    if (file.empty()) {
        return;
    }
    const std::optional<ScreenProfile> profile = model_->ProfileToOpen(file);
    if (!profile) {
        ShowStatus();  // refused: the panel stays as it was, and the status says why
        return;
    }
    // A message the operator changed is not replaced unasked.
    if (model_->MessageChanged() && profile->messageText != model_->Values().message.text &&
        !AskQuestion(Question::ProfileReplacesMessage)) {
        return;
    }
    model_->TakeProfile(*profile, PathToUtf8(file.filename()));
    // Every group shows the profile's values, in the profile's language; the port, the
    // PC's rate and parity stay as the operator set them.
    view_.StopTimer(PanelTimer::TextPreview);
    view_.Show(kShowAll);
    ShowButtons();
    FollowClock();
    ShowStatus();
}

void PanelPresenter::SaveProfile() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = WithDialog(FileChoice::SaveProfile);
    if (!file.empty()) {
        model_->SaveProfile(file);
        ShowStatus();
    }
}

// ---- the simulator, dialogs, closing -----------------------------------------------------

void PanelPresenter::StartSimulator() {
    // The simulator streams on the port and PC baud rate the link group shows now.
    if (!model_->Sending()) {
        model_->StartSimulator();
    }
}

void PanelPresenter::StopSimulator() {
    model_->StopSimulator();
}

void PanelPresenter::About() {
    const DialogScope dialog(*this);
    view_.ShowAbout();
}

void PanelPresenter::PopUp(bool open) {
    dialogs_ += open ? 1 : -1;
    model_->SetDialogOpen(dialogs_ > 0);
    FollowClock();
}

std::filesystem::path PanelPresenter::WithDialog(FileChoice choice) {
    const DialogScope dialog(*this);
    return view_.ChooseFile(choice);
}

bool PanelPresenter::AskQuestion(Question question) {
    const int language = model_->Language();
    QuestionShown shown{question, UiText(language, UI_TEXT_TITLE), {}, {}, {}};
    switch (question) {
        case Question::CloseDuringSend:
            shown.text = UiText(language, UI_TEXT_CLOSE_DURING_SEND);
            shown.yes = UiText(language, UI_TEXT_CANCEL_SEND);
            shown.no = UiText(language, UI_TEXT_WAIT);
            break;
        case Question::CloseUnsavedMessage:
            shown.text = UiText(language, UI_TEXT_CLOSE_UNSAVED);
            shown.yes = UiText(language, PanelText::AnswerClose);
            shown.no = UiText(language, PanelText::DialogCancel);
            break;
        case Question::ProfileReplacesMessage:
            shown.text = UiText(language, PanelText::ProfileReplacesMessage);
            shown.yes = UiText(language, PanelText::AnswerOpen);
            shown.no = UiText(language, PanelText::DialogCancel);
            break;
    }
    const DialogScope dialog(*this);
    return view_.Ask(shown);
}

bool PanelPresenter::MayClose() {
    switch (model_->WhenClosing()) {
        case Closing::Close:
            return true;
        case Closing::AlreadyAsked:
            return false;  // the panel closes when the send ends
        case Closing::AskDuringSend:
            model_->AnswerCloseDuringSend(AskQuestion(Question::CloseDuringSend));
            if (model_->Sending()) {
                ShowStatus();  // cancelling, when that was the answer
                Progressed();
            }
            return !model_->Sending();  // the send may have ended while the question was up
        case Closing::AskUnsavedMessage:
            break;
    }
    return AskQuestion(Question::CloseUnsavedMessage);
}

void PanelPresenter::Closing() {
    closed_ = true;
    // The simulator's worker must not outlive the panel it reports to.
    model_->ShutdownSimulator();
    FollowClock();
}

// ---- what the view shows -----------------------------------------------------------------

void PanelPresenter::ShowStatus() {
    view_.ShowStatus(model_->Status());
}

void PanelPresenter::ShowButtons() {
    view_.EnableButtons(ButtonStates(*model_));
}

void PanelPresenter::FollowClock() {
    const bool run = !closed_ && model_->ClockMayTick();
    if (run && !clockTimer_) {
        view_.StartTimer(PanelTimer::Clock, kClockPeriodMs);  // a full period until the next tick
    } else if (!run && clockTimer_) {
        view_.StopTimer(PanelTimer::Clock);
    }
    clockTimer_ = run;
}

}  // namespace screensetup
