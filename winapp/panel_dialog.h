// CScreenSetupDlg on Windows: the panel as a native dialog drawn from its template, a view
// of the panel model. It shows the model's values and texts, hands back what the operator
// changed before each command, and forwards the buttons; the model sends on its worker and
// its results come back to this thread as posted messages.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/panel_model.h"
#include "winapp/dot_matrix_view.h"
#include "winapp/message_edit.h"
#include "winapp/progress_window.h"
#include "winapp/tooltip.h"

namespace screensetup {

struct PanelStart {
    int language = kLanguageEnglish;  // shown at start, not sent to the screen
    std::filesystem::path fonts;      // the folder text messages are drawn from
};

class PanelDialog final {
  public:
    explicit PanelDialog(PanelStart start);
    ~PanelDialog();
    PanelDialog(const PanelDialog&) = delete;
    PanelDialog& operator=(const PanelDialog&) = delete;

    // Shows the panel and runs its messages until it closes; the process's exit code.
    int Run();

  private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void OnCommand(int id, int notification);

    // Values and texts between the controls and the model.
    void ApplyTexts();
    void ShowValues();
    void ReadValues();
    void Relabel(int language);
    void SetStatus(const std::string& status);
    void ShowTextPreview();
    void ShowPictureControls();

    // The picture groups (picture_groups.cpp): the previews, importing, dots by hand and
    // each preview's menu.
    static bool IsImportCommand(int id, SlotKind& kind);
    void SetUpPictures();
    void ShowPictures();
    bool PictureEditable(SlotKind kind) const;
    void OnPictureDrawn(SlotKind kind);
    void OnImportPicture(SlotKind kind);
    void ShowPictureMenu(SlotKind kind, POINT at);
    void OnSavePicture(SlotKind kind);
    // The file the operator picks; empty when none was.
    std::filesystem::path ChoosePictureFile(bool save);

    // Sending.
    void Press(PanelCommand command, int languageChoice = -1);
    void OnSendStarted();
    void OnSendProgress(std::size_t written, std::size_t total);
    // The progress window's Cancel: the send stops after the piece on the line.
    void OnCancel();
    void ShowCancelling();
    // Every push button disabled for a send, or given back its own state after it.
    void HoldButtons(bool hold);
    // Start, Stop, the Set buttons and the imports as the simulator and the picture modes
    // allow them.
    void ShowButtonStates();
    void OnSendEnded(PanelCommand command, const SendResult& result);
    // A send has ended: the progress window goes and the pressed control gets the focus back.
    void EndSend();
    bool DiscardsDuringSend(const MSG& message) const;

    // The message edit's Ctrl+O and Ctrl+S: the message from a text file and into one.
    void OnLoadMessageText();
    void OnSaveMessageText();
    // The file the operator picks; empty when none was.
    std::filesystem::path ChooseMessageFile(bool save);
    // The open or save dialog with the panel's clock rule held while it is open; empty
    // when cancelled. filter is the dialog's double-NUL-ended list; an empty title leaves
    // Windows' own.
    std::filesystem::path ChooseFile(bool save, const std::wstring& filter,
                                     const wchar_t* extension, const std::wstring& title = {});

    // Profiles (profile_commands.cpp): every control from a profile file and into one,
    // and every group sent in one run.
    std::filesystem::path ChooseProfileFile(bool save);
    void OnOpenProfile();
    void OnSaveProfile();
    void OnSendAll();
    void OnSendAllEnded();

    // The port selector: detected ports listed when it opens, a chosen one named.
    void OnPortNotification(int notification);

    void OnTick();
    void TryClose();
    void ShowAbout();
    // A question with two buttons worded by the model; true for the first.
    bool Ask(const std::string& question, const std::string& yes, const std::string& no);
    void RefreshFont();

    // The model's simulator started or stopped streaming.
    void ShowRunning(bool running);

    void Post(std::function<void()> call);

    PanelStart start_;
    HWND dialog_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<PanelModel> model_;
    std::unique_ptr<ProgressWindow> progress_;
    std::array<std::unique_ptr<DotMatrixView>, 3> previews_;  // by SlotKind
    std::size_t progressWritten_ = 0;
    std::size_t progressTotal_ = 0;
    std::vector<HWND> heldButtons_;  // the buttons a send disabled
    bool simulatorRunning_ = false;
    HWND sendFocus_ = nullptr;
    // The language of the selectors' items as the controls hold them: a language change
    // reads the controls in this language before the model's new one is shown.
    int shownLanguage_ = kLanguageEnglish;
    MessageMenuTexts messageMenu_;  // the message edit's Load and Save, as ApplyTexts words them
    Tooltip previewTip_;            // the text preview's figures, and what is wrong with a glyph
};

}  // namespace screensetup
