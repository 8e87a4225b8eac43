// PanelDialog: the panel on Windows, a native dialog drawn from its template and the
// presenter's view (panel/panel_presenter.h). It forwards every change of a control to
// the model as it happens and every command to the presenter, and draws what the
// presenter tells it to; the model sends on its worker and its results come back to
// this thread as posted messages.
#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/panel_presenter.h"
#include "winapp/dot_matrix_view.h"
#include "winapp/message_menu.h"
#include "winapp/progress_window.h"
#include "winapp/tooltip.h"

namespace screensetup {

struct PanelStart {
    int language = kLanguageEnglish;             // shown at start, not sent to the screen
    std::optional<std::filesystem::path> fonts;  // --fonts
    std::filesystem::path programFolder;         // where the default font set is installed

    // Stand-ins for a program that drives the panel in its own process (a test); the
    // program leaves them empty: the Windows ports, waits as long as they are, the
    // system's file dialogs and question boxes.
    PortFactory makePort;
    Pause* pause = nullptr;
    std::function<std::filesystem::path(FileChoice)> chooseFile;
    std::function<bool(const QuestionShown&)> ask;
};

class PanelDialog final : public PanelView {
  public:
    explicit PanelDialog(PanelStart start);
    ~PanelDialog() override;
    PanelDialog(const PanelDialog&) = delete;
    PanelDialog& operator=(const PanelDialog&) = delete;

    // Shows the panel and runs its messages until it closes; the process's exit code.
    int Run();
    // Shows the panel without running its messages: false when it cannot be made. Each
    // message of the thread then goes through Dispatch, as Run does it.
    bool Open();
    void Dispatch(MSG& message);

    HWND Window() const { return dialog_; }
    PanelPresenter& Presenter() { return *presenter_; }
    // Whether the clock's timer runs.
    bool ClockRunning() const { return timers_[static_cast<std::size_t>(PanelTimer::Clock)]; }
    const DotMatrixView& Preview(SlotKind kind) const {
        return *previews_[static_cast<std::size_t>(kind)];
    }

    // PanelView (panel_view.cpp, picture_groups.cpp).
    void Show(unsigned parts) override;
    void ShowStatus(const std::string& status) override;
    void EnableButtons(const ButtonStates& states) override;
    void HoldInput(bool hold) override;
    void ShowProgress(const ProgressShown& progress) override;
    void HideProgress() override;
    bool Ask(const QuestionShown& question) override;
    std::filesystem::path ChooseFile(FileChoice choice) override;
    std::unique_ptr<OpenedPicture> ReadPicture(const std::filesystem::path& file) override;
    std::optional<FittingChosen> OfferFitting(const OpenedPicture& picture,
                                              const PictureOptions& options) override;
    void ShowAbout() override;
    void StartTimer(PanelTimer timer, int milliseconds) override;
    void StopTimer(PanelTimer timer) override;
    void Close() override;

  private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void OnCommand(int id, int notification);
    // A change of a control, forwarded as it happens; false when id is no such control.
    bool OnChange(int id, int notification);
    void OnLanguageNotification(int notification);
    void OnPortNotification(int notification);
    bool DiscardsDuringSend(const MSG& message) const;
    void TryClose();
    void RefreshFont();
    void Post(std::function<void()> call);

    // Drawing (panel_view.cpp).
    void ApplyTexts();
    void ShowValues();
    void ShowClock();
    void ShowMessage();
    void ShowTextPreview();
    void ShowLanguageSelector();

    // The picture groups (picture_groups.cpp): the previews and each preview's menu.
    static bool IsImportCommand(int id, SlotKind& kind);
    // A command of a preview's menu (picture_controls.h); false for any other.
    bool OnPictureMenu(int id);
    void SetUpPictures();
    void ShowPictures();
    void ShowPictureMenu(SlotKind kind, POINT at);

    PanelStart start_;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    PanelPresenter* presenter_ = nullptr;  // presenterOwned_, once the dialog exists
    std::unique_ptr<PanelPresenter> presenterOwned_;
    PanelModel* model_ = nullptr;
    std::unique_ptr<ProgressWindow> progress_;
    std::array<std::unique_ptr<DotMatrixView>, 3> previews_;  // by SlotKind
    std::vector<HWND> heldButtons_;                           // the buttons a send disabled
    HWND sendFocus_ = nullptr;
    std::array<bool, 3> timers_{};  // by PanelTimer: which run
    bool showing_ = false;          // the controls are being given the model's values
    MessageMenuTexts messageMenu_;  // the message edit's Load and Save, as ApplyTexts words them
    Tooltip previewTip_;            // the text preview's figures, and what is wrong with a glyph
};

}  // namespace screensetup
