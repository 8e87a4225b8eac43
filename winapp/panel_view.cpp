// The Windows panel as the presenter's view: the model's values and texts in the
// controls, the buttons' states, the send's progress, the questions, the file dialogs,
// the timers and the About box.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include "link/command_frame.h"
#include "panel/panel_captions.h"
#include "panel/panel_wording.h"
#include "picture/wic/picture_file.h"
#include "winapp/com_scope.h"
#include "winapp/panel_controls.h"
#include "winapp/panel_dialog.h"
#include "winapp/picture_controls.h"
#include "winapp/port_list.h"
#include "winapp/text_strip.h"
#include "winapp/wide_text.h"

namespace screensetup {
namespace {

// Sets each radio by itself, so the ids need not be consecutive. A mode outside the array leaves
// every radio of the group unchecked.
template <std::size_t N>
void CheckRadio(HWND dialog, const std::array<int, N>& radios, int mode) {
    for (std::size_t i = 0; i < N; ++i) {
        CheckDlgButton(dialog, radios[i],
                       static_cast<int>(i) == mode ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Empties and refills the list, since the items' wording depends on the language, then restores
// the value. An index within the items selects that item; any other, such as -1, means the value
// is free text for the edit.
void FillSelector(HWND combo, const std::vector<std::string>& items, const SelectorValue& value) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    if (value.index >= 0 && static_cast<std::size_t>(value.index) < items.size()) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(value.index), 0);
    } else {
        // Typed text stays as typed.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(combo, Widen(value.text).c_str());
    }
}

// Gives an edit the text unless it holds it already, which would move its caret.
void ShowText(HWND dialog, int id, const std::string& text) {
    if (Narrow(ControlText(GetDlgItem(dialog, id))) != text) {
        SetControlText(dialog, id, text);
    }
}

// Check boxes, radios and group boxes are of the class Button too, so the type bits of the style
// must tell them apart. The class is tested as well because those bits mean something else in
// other classes. A class name too long for the buffer is cut to 15 characters and cannot match.
bool IsPushButton(HWND child) {
    wchar_t kind[16] = {};
    GetClassNameW(child, kind, 16);
    const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
    return _wcsicmp(kind, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

// ---- values and texts -------------------------------------------------------------------

void PanelDialog::Show(unsigned parts) {
    // Setting a control's text sends its change notification at once, within the call. While this
    // flag is set OnCommand drops them, otherwise drawing the model's values would write them back
    // as the user's edits.
    showing_ = true;
    if ((parts & kShowTexts) != 0) {
        ApplyTexts();
    }
    // New texts bring new values with them, because the selectors' items are worded in the panel's
    // language.
    if ((parts & (kShowTexts | kShowValues)) != 0) {
        ShowValues();
    }
    if ((parts & kShowClock) != 0) {
        ShowClock();
    }
    if ((parts & kShowMessage) != 0) {
        ShowMessage();
    }
    if ((parts & kShowTextPreview) != 0) {
        ShowTextPreview();
    }
    if ((parts & kShowPictures) != 0) {
        ShowPictures();
    }
    showing_ = false;
    if ((parts & kShowTexts) != 0) {
        // Every control repaints in the new language, also where the language selector's
        // list has just closed.
        RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

// Captions come from two sources: the numbered text table, where each caption names its index, and
// the texts looked up one by one for the profile controls. The language label has the same text in
// either language.
void PanelDialog::ApplyTexts() {
    const int language = model_->Language();
    const UiTextTable table = LoadUiTextTable(language);
    SetWindowTextW(dialog_, Widen(table[UI_TEXT_TITLE]).c_str());
    for (const Caption& caption : kCaptionTable) {
        SetControlText(dialog_, caption.id, table[static_cast<std::size_t>(caption.textIndex)]);
    }
    for (const TextCaption& caption : kProfileCaptions) {
        SetControlText(dialog_, caption.id, UiText(language, caption.text));
    }
    SetControlText(dialog_, IDC_LANGUAGE_LABEL, kLanguageLabelText);
    // KeepMessageKeys was given a pointer to messageMenu_ in Initialise, so the member is
    // overwritten in place. The tab puts the shortcut in the menu's right-hand column.
    messageMenu_ = {Widen(table[UI_TEXT_IMPORT]) + L"\tCtrl+O",
                    Widen(table[UI_TEXT_SAVE]) + L"\tCtrl+S"};
}

// Brings every value control in line with the model. It runs under the flag that Show sets, and a
// new caller must set it too, or the changes come back as edits.
void PanelDialog::ShowValues() {
    const PanelValues& values = model_->Values();
    const int language = values.language;
    for (const SelectorControl& control : kSelectors) {
        FillSelector(GetDlgItem(dialog_, control.id), SelectorItems(control.selector, language),
                     model_->Selection(control.selector));
    }
    HWND ports = GetDlgItem(dialog_, IDC_PORT);
    FillSelector(ports, SelectorItems(SelectorId::Port, language), values.link.port);
    // FillSelector has just emptied the list, detected ports included, so they are added again
    // after the fixed items.
    RelistDetectedPorts(ports);
    ShowLanguageSelector();

    ShowClock();
    ShowText(dialog_, IDC_SPACING, values.displayMode.spacing);
    CheckDlgButton(dialog_, IDC_SHOW_DATE, values.displayMode.showDate ? BST_CHECKED : 0);
    CheckDlgButton(dialog_, IDC_SHOW_TIME, values.displayMode.showTime ? BST_CHECKED : 0);
    CheckDlgButton(dialog_, IDC_SHOW_CALENDAR, values.displayMode.showCalendar ? BST_CHECKED : 0);
    CheckRadio(dialog_, kLogoModes, values.logo.mode);
    CheckRadio(dialog_, kNoSignalModes, values.noSignal.mode);
    // Each picture group has its own contrast and fineness edits, found through the table by the
    // kind of picture.
    for (const PictureControls& picture : kPictureControls) {
        const PictureGroup& group = model_->Picture(picture.kind);
        ShowText(dialog_, picture.contrast, group.contrast);
        ShowText(dialog_, picture.fineness, group.fineness);
    }
}

void PanelDialog::ShowLanguageSelector() {
    HWND languages = GetDlgItem(dialog_, IDC_LANGUAGE);
    // Filled just once: the language names do not change with the panel's language, so later calls
    // merely select.
    if (SendMessageW(languages, CB_GETCOUNT, 0, 0) == 0) {
        for (const std::string_view item : kLanguageItems) {
            SendMessageW(languages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        }
    }
    // An open list closes: the selector shows the language the panel speaks.
    if (SendMessageW(languages, CB_GETDROPPEDSTATE, 0, 0) != 0) {
        SendMessageW(languages, CB_SHOWDROPDOWN, FALSE, 0);
    }
    // Chinese is item 0 and English item 1. The selection follows the model's language, not the
    // item last clicked.
    SendMessageW(languages, CB_SETCURSEL, model_->Language() == kLanguageChinese ? 0 : 1, 0);
}

void PanelDialog::ShowClock() {
    ShowText(dialog_, IDC_TIME, model_->Values().clock.time);
    ShowText(dialog_, IDC_DATE, model_->Values().clock.date);
}

// The edit may hold other line breaks than the model, so its text is converted before comparing.
// Without that a message of several lines would look changed each time, and setting it again would
// move the caret while the user types. On Windows wchar_t has 16 bits, so the UTF-16 units are
// copied one for one both ways.
void PanelDialog::ShowMessage() {
    const std::u16string& message = model_->Values().message.text;
    const std::wstring shown = ControlText(GetDlgItem(dialog_, IDC_MESSAGE));
    if (PanelPresenter::WithPanelLineBreaks(std::u16string(shown.begin(), shown.end())) !=
        message) {
        SetDlgItemTextW(dialog_, IDC_MESSAGE, std::wstring(message.begin(), message.end()).c_str());
    }
}

// Draws the columns out of the very frame the model builds for the text, so the preview shows what
// that frame holds.
void PanelDialog::ShowTextPreview() {
    const PanelModel::TextPreview preview = model_->BuildTextPreview();
    const CommandFrame& frame = preview.built.outcome.frame;
    HWND strip = GetDlgItem(dialog_, IDC_TEXT_PREVIEW);
    // The size test keeps the unsigned subtraction below from wrapping round to a huge length when
    // a frame is shorter than its overhead.
    if (preview.built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        ShowTextStripColumns(strip, frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
    } else {
        // Without a usable frame the strip gets no columns, rather than keeping those of an
        // earlier text.
        ShowTextStripColumns(strip, nullptr, 0);
    }
    SetControlText(dialog_, IDC_TEXT_PREVIEW_INFO, preview.line);
    // The tooltip also says what is wrong with the first unusable glyph record.
    previewTip_.Set(preview.tooltip);
}

void PanelDialog::ShowStatus(const std::string& status) {
    SetControlText(dialog_, IDC_STATUS, status);
}

// ---- buttons and the send under way ------------------------------------------------------

void PanelDialog::EnableButtons(const ButtonStates& states) {
    // Works in three passes: enable, move the focus, disable. The button that is to take the focus
    // must be enabled before it can, and the one that loses it must not be disabled while it still
    // has it, or the keyboard would be left on a dead control. The focus is read first, before
    // anything changes.
    HWND focused = GetFocus();
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsPushButton(child) && states.Enabled(GetDlgCtrlID(child))) {
            EnableWindow(child, TRUE);
        }
    }
    // Start and Stop hand the focus to each other rather than to the next edit, where the
    // next keystroke would overwrite a value.
    HWND start = GetDlgItem(dialog_, IDC_START_SIMULATION);
    HWND stop = GetDlgItem(dialog_, IDC_STOP_SIMULATION);
    // While HoldInput keeps a control for the end of a send, the focus is not moved here;
    // HoldInput gives it back.
    if (sendFocus_ == nullptr && (focused == start || focused == stop) &&
        !states.Enabled(GetDlgCtrlID(focused))) {
        SetFocus(focused == start ? stop : start);
    }
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsPushButton(child) && !states.Enabled(GetDlgCtrlID(child))) {
            EnableWindow(child, FALSE);
        }
    }
    ShowPictures();  // a preview takes dots by hand as its group's import would
}

void PanelDialog::HoldInput(bool hold) {
    if (hold) {
        // The control pressed keeps the focus, so the next key does not land in an edit.
        sendFocus_ = GetFocus();
        return;
    }
    // The control gets the focus back only if it is enabled by now, so buttons that a send
    // disabled have to be enabled before the hold ends. The member is cleared in any case, which
    // lets EnableButtons move the focus again.
    HWND focus = sendFocus_;
    sendFocus_ = nullptr;
    if (focus != nullptr && IsWindowEnabled(focus)) {
        SetFocus(focus);
    }
}

// The window is made at the first report that asks to be visible; reports before that are dropped,
// so a short send need not flash a window. Once it exists, each report updates it, whatever its
// visible flag says.
void PanelDialog::ShowProgress(const ProgressShown& shown) {
    if (!progress_ && !shown.visible) {
        return;  // made when it shows
    }
    if (!progress_) {
        progress_ =
            std::make_unique<ProgressWindow>(dialog_, font_, [this] { presenter_->Cancel(); });
        // Filled before it is shown, so it never appears empty. Its cancel button goes straight to
        // the presenter.
        progress_->Update(shown.line, shown.written, shown.total);
        progress_->Show(shown.title, shown.cancel);
        return;
    }
    progress_->Update(shown.line, shown.written, shown.total);
}

void PanelDialog::HideProgress() {
    progress_.reset();
}

// The id is the timer's value plus one, which the WM_TIMER case takes off again. Starting a timer
// that already runs replaces it, so its wait begins anew.
void PanelDialog::StartTimer(PanelTimer timer, int milliseconds) {
    timers_[static_cast<std::size_t>(timer)] = true;
    SetTimer(dialog_, static_cast<UINT_PTR>(timer) + 1, static_cast<UINT>(milliseconds), nullptr);
}

// Harmless for a timer that is not running, as when WM_DESTROY stops all of them.
void PanelDialog::StopTimer(PanelTimer timer) {
    timers_[static_cast<std::size_t>(timer)] = false;
    KillTimer(dialog_, static_cast<UINT_PTR>(timer) + 1);
}

// ---- questions, files, the About box ------------------------------------------------------

bool PanelDialog::Ask(const QuestionShown& question) {
    if (start_.ask) {
        return start_.ask(question);
    }
    // The dialog's structure holds bare pointers to these strings, so they must live until
    // TaskDialogIndirect returns.
    const std::wstring title = Widen(question.title);
    const std::wstring text = Widen(question.text);
    const std::wstring yes = Widen(question.yes);
    const std::wstring no = Widen(question.no);
    // The safe answer is the dialog's Cancel: Escape, the close button and Enter on the
    // default give it.
    const TASKDIALOG_BUTTON buttons[] = {{IDYES, yes.c_str()}, {IDCANCEL, no.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = dialog_;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pButtons = buttons;
    config.cButtons = 2;
    config.nDefaultButton = IDCANCEL;
    int pressed = IDCANCEL;
    const HRESULT shown = TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
    // A dialog that could not be shown counts as the safe answer, no.
    return SUCCEEDED(shown) && pressed == IDYES;
}

// Returns the chosen path, or an empty one when the user cancels or the dialog fails; the two are
// not told apart.
std::filesystem::path PanelDialog::ChooseFile(FileChoice choice) {
    if (start_.chooseFile) {
        return start_.chooseFile(choice);
    }
    const int language = model_->Language();
    const bool save = choice == FileChoice::SaveMessage || choice == FileChoice::SavePicture ||
                      choice == FileChoice::SaveProfile;
    std::wstring filter;
    const wchar_t* extension = nullptr;
    std::wstring title;
    switch (choice) {
        case FileChoice::OpenMessage:
        case FileChoice::SaveMessage:
            // The length is given because the text contains NULs, at which the plain constructor
            // would stop: 6 + 6 + 4 + 4 = 20 characters. The string's own terminator is the second
            // NUL that ends the list.
            filter = std::wstring(L"*.txt\0*.txt\0*.*\0*.*\0", 20);
            extension = L"txt";
            break;
        case FileChoice::OpenPicture:
            filter = PictureFileFilter(UiText(language, UI_TEXT_PICTURES),
                                       ExtraUiText(language, EXTRA_TEXT_ALL_FILES));
            break;
        case FileChoice::SavePicture:
            filter = std::wstring(L"BMP (*.bmp)\0*.bmp\0", 18);
            extension = L"bmp";
            break;
        case FileChoice::OpenProfile:
        case FileChoice::SaveProfile:
            // "Profiles (*.toml)", then every file; the list ends with a second NUL.
            filter = Widen(UiText(language, PanelText::ProfileFiles)) + L" (*.toml)";
            // Sixteen characters are written here and the seventeenth is the literal's own
            // terminator. Appending a string object keeps the NULs inside.
            filter += std::wstring(L"\0*.toml\0*.*\0*.*\0", 17);
            extension = L"toml";
            title = Widen(UiText(language, save ? PanelText::SaveProfile : PanelText::OpenProfile));
            break;
    }
    // Keeps COM set up for as long as the file dialog runs, so it must stay in scope past the
    // call.
    const ApartmentScope com;
    // Room for 1040 characters, all zero, so the dialog opens without a suggested name.
    std::wstring file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = dialog_;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = extension;
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // OFN_NOCHANGEDIR keeps the process's current folder as it was, whichever folder the user
    // browses to.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) {
        return {};
    }
    // Cuts the buffer at the first NUL; otherwise the path would carry the unused zeros up to 1040
    // characters.
    file.resize(wcslen(file.c_str()));
    return std::filesystem::path(file);  // UTF-16 as Windows gave it
}

namespace {

// Lent to the About box while it is open. The font stays the panel's, and the box does not delete
// it.
struct AboutTexts {
    std::wstring title;
    std::wstring text;
    std::wstring ok;
    HFONT font;
};

INT_PTR CALLBACK AboutProcedure(HWND about, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* texts = reinterpret_cast<const AboutTexts*>(lParam);
        SetWindowTextW(about, texts->title.c_str());
        SetDlgItemTextW(about, IDC_ABOUT_TEXT, texts->text.c_str());
        SetDlgItemTextW(about, IDOK, texts->ok.c_str());
        for (HWND child = GetWindow(about, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            // FALSE asks for no repaint, since the box is not on screen yet during WM_INITDIALOG.
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(texts->font), FALSE);
        }
        SetWindowIcon(about);
        return TRUE;
    }
    // The OK button and Return send IDOK, Escape and the close button IDCANCEL; each ends the box
    // in the same way.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(about, IDOK);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void PanelDialog::ShowAbout() {
    const int language = model_->Language();
    AboutTexts texts{Widen(PanelTextOf(language, PanelText::AboutTitle)),
                     Widen(PanelTextOf(language, PanelText::AboutText)),
                     Widen(PanelTextOf(language, PanelText::AboutOk)), font_};
    // The box is modal: the call returns after EndDialog, so a pointer to the local texts stays
    // valid throughout.
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), dialog_, AboutProcedure,
                    reinterpret_cast<LPARAM>(&texts));
}

}  // namespace screensetup
