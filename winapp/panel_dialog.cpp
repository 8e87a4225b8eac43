#include "winapp/panel_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "link/clock_format.h"
#include "panel/panel_captions.h"
#include "picture/picture_dots.h"
#include "text/message_file.h"
#include "winapp/message_edit.h"
#include "winapp/panel_font.h"
#include "winapp/picture_controls.h"
#include "winapp/port_list.h"
#include "winapp/resource.h"
#include "winapp/text_strip.h"
#include "winapp/wide_text.h"
#include "winapp/windows_port.h"

namespace screensetup {
namespace {

// A call the model or the simulator posts to this thread; lParam owns a std::function.
constexpr UINT kCallMessage = WM_APP + 1;

enum Timer : UINT_PTR {
    kClockTimer = 1,
    kProgressTimer = 2,
    kPreviewTimer = 3,
};
constexpr UINT kClockPeriodMs = 600;     // as the Qt panel
constexpr UINT kProgressDelayMs = 1000;  // a send still on its way shows its progress
constexpr UINT kTextPreviewDelayMs = 300;

struct SelectorControl {
    int id;
    SelectorId selector;
};

constexpr SelectorControl kSelectors[] = {
    {IDC_PORT, SelectorId::Port},
    {IDC_PC_BAUD, SelectorId::PcBaud},
    {IDC_PC_PARITY, SelectorId::PcParity},
    {IDC_SCREEN_BAUD, SelectorId::ScreenBaud},
    {IDC_SCREEN_PARITY, SelectorId::ScreenParity},
    {IDC_SCROLL_SPEED, SelectorId::ScrollSpeed},
    {IDC_STABLE_DELAY, SelectorId::StableDelay},
    {IDC_UNIT, SelectorId::Unit},
    {IDC_DIRECTION, SelectorId::Direction},
    {IDC_PROTOCOL, SelectorId::Protocol},
    {IDC_READING, SelectorId::Reading},
};

SelectorValue& ValueOf(PanelValues& values, SelectorId selector) {
    switch (selector) {
        case SelectorId::Port:
            return values.link.port;
        case SelectorId::PcBaud:
            return values.link.pcBaud;
        case SelectorId::PcParity:
            return values.link.pcParity;
        case SelectorId::ScreenBaud:
            return values.link.screenBaud;
        case SelectorId::ScreenParity:
            return values.link.screenParity;
        case SelectorId::ScrollSpeed:
            return values.displayMode.scrollSpeed;
        case SelectorId::StableDelay:
            return values.displayMode.stableDelay;
        case SelectorId::Unit:
            return values.displayMode.unit;
        case SelectorId::Direction:
            return values.displayMode.direction;
        case SelectorId::Protocol:
            return values.simulator.protocol;
        case SelectorId::Reading:
        case SelectorId::Language:
            break;
    }
    return values.simulator.reading;
}

// The radio buttons of the two mode groups, in the order of their modes.
constexpr std::array<int, 3> kLogoModes = {IDC_LOGO_MAKER, IDC_LOGO_NONE, IDC_LOGO_PICTURE};
constexpr std::array<int, 4> kNoSignalModes = {IDC_NO_SIGNAL_WELCOME, IDC_NO_SIGNAL_DASHES,
                                               IDC_NO_SIGNAL_ZERO_KG, IDC_NO_SIGNAL_PICTURE};

// The buttons a streaming simulator holds disabled: every Set button and the
// message-picture import.
constexpr int kButtonsIdleWhileStreaming[] = {
    IDC_SET_TEXT_MESSAGE, IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK,           IDC_SET_DISPLAY_MODE,
    IDC_SET_LOGO,         IDC_SET_NO_SIGNAL,     IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE};

template <std::size_t N>
int CheckedRadio(HWND dialog, const std::array<int, N>& radios) {
    for (std::size_t i = 0; i < N; ++i) {
        if (IsDlgButtonChecked(dialog, radios[i]) == BST_CHECKED) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

template <std::size_t N>
void CheckRadio(HWND dialog, const std::array<int, N>& radios, int mode) {
    CheckRadioButton(dialog, radios.front(), radios.back(), 0);
    for (std::size_t i = 0; i < N; ++i) {
        CheckDlgButton(dialog, radios[i],
                       static_cast<int>(i) == mode ? BST_CHECKED : BST_UNCHECKED);
    }
}

std::string Text(HWND dialog, int id) {
    return Narrow(ControlText(GetDlgItem(dialog, id)));
}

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

std::u16string MessageText(HWND edit) {
    const std::wstring text = ControlText(edit);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

PanelDialog::PanelDialog(PanelStart start) : start_(std::move(start)) {}

PanelDialog::~PanelDialog() {
    // The send's worker and the simulator end before anything they report to goes.
    model_.reset();
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

int PanelDialog::Run() {
    RegisterTextStrip(GetModuleHandleW(nullptr));
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PANEL), nullptr,
                                 Procedure, reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) {
        return 1;
    }
    ShowWindow(dialog_, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (DiscardsDuringSend(message)) {
            continue;
        }
        if (progress_ && IsDialogMessageW(progress_->Handle(), &message)) {
            continue;
        }
        if (IsWindow(dialog_) && IsDialogMessageW(dialog_, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

INT_PTR CALLBACK PanelDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<PanelDialog*>(lParam);
        self->dialog_ = dialog;
        self->Initialise();
        return TRUE;
    }
    auto* self = reinterpret_cast<PanelDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

void PanelDialog::Initialise() {
    RefreshFont();
    HMENU system = GetSystemMenu(dialog_, FALSE);
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, IDM_ABOUT, Widen(kAboutMenuText).c_str());
    KeepMessageKeys(GetDlgItem(dialog_, IDC_MESSAGE), &messageMenu_);
    // Detected ports' names are long: the list is wider than the selector.
    SendDlgItemMessageW(dialog_, IDC_PORT, CB_SETDROPPEDWIDTH, 320, 0);
    previewTip_.Attach(dialog_, GetDlgItem(dialog_, IDC_TEXT_PREVIEW_INFO));

    PanelModel::Setup setup;
    setup.makePort = MakeWindowsPortFactory();
    setup.post = [this](std::function<void()> call) { Post(std::move(call)); };
    setup.fonts = start_.fonts;
    model_ = std::make_unique<PanelModel>(std::move(setup));
    model_->Values() = StartupValues(start_.language);
    PanelModel::Listener listener;
    listener.sendStarted = [this] { OnSendStarted(); };
    listener.sendProgress = [this](std::size_t written, std::size_t total) {
        OnSendProgress(written, total);
    };
    listener.sendEnded = [this](PanelCommand command, const SendResult& result) {
        OnSendEnded(command, result);
    };
    listener.sendAllEnded = [this](const ScreenReport&) { OnSendAllEnded(); };
    listener.closeNow = [this] { DestroyWindow(dialog_); };
    listener.simulatorRunning = [this](bool running) { ShowRunning(running); };
    listener.simulatorEnded = [this] { SetStatus(model_->Status()); };
    model_->SetListener(std::move(listener));

    ApplyTexts();
    ShowValues();
    SetUpPictures();
    ShowPictureControls();
    ShowTextPreview();
    OnTick();
    SetTimer(dialog_, kClockTimer, kClockPeriodMs, nullptr);
}

INT_PTR PanelDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kCallMessage: {
            std::unique_ptr<std::function<void()>> call(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*call)();
            return TRUE;
        }
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_TIMER:
            if (wParam == kClockTimer) {
                OnTick();
            } else if (wParam == kPreviewTimer) {
                KillTimer(dialog_, kPreviewTimer);
                ShowTextPreview();
            } else if (wParam == kProgressTimer) {
                KillTimer(dialog_, kProgressTimer);
                if (model_->Sending()) {
                    progress_ =
                        std::make_unique<ProgressWindow>(dialog_, font_, [this] { OnCancel(); });
                    progress_->Update(model_->ProgressText(), progressWritten_, progressTotal_);
                    progress_->Show(UiText(model_->Language(), 1),
                                    UiText(model_->Language(), UI_TEXT_CANCEL_SEND));
                }
            }
            return TRUE;
        case WM_HELP:
            ShowAbout();
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == IDM_ABOUT) {
                ShowAbout();
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            TryClose();
            return TRUE;
        case WM_DPICHANGED: {
            RefreshFont();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(dialog_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        case WM_DESTROY:
            KillTimer(dialog_, kClockTimer);
            progress_.reset();
            model_->ShutdownSimulator();
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

void PanelDialog::OnCommand(int id, int notification) {
    if (SlotKind kind; notification == BN_CLICKED && IsImportCommand(id, kind)) {
        OnImportPicture(kind);
        return;
    }
    switch (id) {
        case IDOK:
            // Enter outside the message edit: nothing closes the panel but Escape and its
            // close button.
            return;
        case IDCANCEL:
            TryClose();
            return;
        case IDC_SET_LINK_SETTINGS:
            Press(PanelCommand::LinkSettings);
            return;
        case IDC_SET_CLOCK:
            Press(PanelCommand::Clock);
            return;
        case IDC_SET_DISPLAY_MODE:
            Press(PanelCommand::DisplayMode);
            return;
        case IDC_SET_TEXT_MESSAGE:
            Press(PanelCommand::TextMessage);
            return;
        case IDC_SET_PICTURE_MESSAGE:
            Press(PanelCommand::PictureMessage);
            return;
        case IDC_SET_LOGO:
            Press(PanelCommand::Logo);
            return;
        case IDC_SET_NO_SIGNAL:
            Press(PanelCommand::NoSignal);
            return;
        case IDC_LANGUAGE:
            if (notification == CBN_SELCHANGE) {
                const auto chosen = static_cast<int>(
                    SendDlgItemMessageW(dialog_, IDC_LANGUAGE, CB_GETCURSEL, 0, 0));
                Press(PanelCommand::Language, chosen);
            }
            return;
        case IDC_START_SIMULATION:
            // The model streams on the port and PC baud rate the link group shows now.
            ReadValues();
            model_->StartSimulator();
            return;
        case IDC_STOP_SIMULATION:
            model_->StopSimulator();
            return;
        case IDC_PROTOCOL:
        case IDC_READING:
            if (notification == CBN_SELCHANGE || notification == CBN_EDITCHANGE) {
                HWND combo = GetDlgItem(dialog_, id);
                const SelectorId selector =
                    id == IDC_PROTOCOL ? SelectorId::Protocol : SelectorId::Reading;
                const std::vector<std::string> items = SelectorItems(selector, shownLanguage_);
                if (notification == CBN_SELCHANGE) {
                    // The edit takes the item's text after this notification.
                    model_->Choose(selector, ChosenItem(items, static_cast<int>(SendMessageW(
                                                                   combo, CB_GETCURSEL, 0, 0))));
                } else {
                    model_->Choose(selector, TypedSelection(items, Narrow(ControlText(combo))));
                }
            }
            return;
        case IDC_PORT:
            OnPortNotification(notification);
            return;
        case IDC_OPEN_PROFILE:
            OnOpenProfile();
            return;
        case IDC_SAVE_PROFILE:
            OnSaveProfile();
            return;
        case IDC_SEND_ALL:
            OnSendAll();
            return;
        case ID_LOAD_MESSAGE_TEXT:
            OnLoadMessageText();
            return;
        case ID_SAVE_MESSAGE_TEXT:
            OnSaveMessageText();
            return;
        case IDC_MESSAGE:
            if (notification == EN_CHANGE) {
                SetTimer(dialog_, kPreviewTimer, kTextPreviewDelayMs, nullptr);
            }
            return;
        case IDC_TIME:
        case IDC_DATE:
            if (notification == EN_SETFOCUS || notification == EN_KILLFOCUS) {
                model_->SetClockEditing(notification == EN_SETFOCUS);
            }
            return;
        default:
            break;
    }
    if (notification == BN_CLICKED) {
        const auto logo = std::find(kLogoModes.begin(), kLogoModes.end(), id);
        if (logo != kLogoModes.end()) {
            model_->ChooseLogoMode(static_cast<int>(logo - kLogoModes.begin()));
            ShowPictureControls();
        }
        const auto noSignal = std::find(kNoSignalModes.begin(), kNoSignalModes.end(), id);
        if (noSignal != kNoSignalModes.end()) {
            model_->ChooseNoSignalMode(static_cast<int>(noSignal - kNoSignalModes.begin()));
            ShowPictureControls();
        }
    }
}

// ---- values and texts -------------------------------------------------------------------

void PanelDialog::ApplyTexts() {
    const int language = model_->Language();
    const UiTextTable table = LoadUiTextTable(language);
    SetWindowTextW(dialog_, Widen(table[1]).c_str());
    for (const Caption& caption : kCaptionTable) {
        SetControlText(dialog_, caption.id, table[static_cast<std::size_t>(caption.textIndex)]);
    }
    for (const TextCaption& caption : kProfileCaptions) {
        SetControlText(dialog_, caption.id, UiText(language, caption.text));
    }
    SetControlText(dialog_, IDC_LANGUAGE_LABEL, kLanguageLabelText);
    messageMenu_ = {Widen(table[UI_TEXT_IMPORT]) + L"\tCtrl+O",
                    Widen(table[UI_TEXT_SAVE]) + L"\tCtrl+S"};
}

void PanelDialog::ShowValues() {
    PanelValues& values = model_->Values();
    const int language = values.language;
    shownLanguage_ = language;
    for (const SelectorControl& control : kSelectors) {
        FillSelector(GetDlgItem(dialog_, control.id), SelectorItems(control.selector, language),
                     ValueOf(values, control.selector));
    }
    HWND languages = GetDlgItem(dialog_, IDC_LANGUAGE);
    SendMessageW(languages, CB_RESETCONTENT, 0, 0);
    for (const std::string_view item : kLanguageItems) {
        SendMessageW(languages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    SendMessageW(languages, CB_SETCURSEL, language == kLanguageChinese ? 0 : 1, 0);
    RelistDetectedPorts(GetDlgItem(dialog_, IDC_PORT));

    SetControlText(dialog_, IDC_TIME, values.clock.time);
    SetControlText(dialog_, IDC_DATE, values.clock.date);
    SetControlText(dialog_, IDC_SPACING, values.displayMode.spacing);
    CheckDlgButton(dialog_, IDC_SHOW_DATE, values.displayMode.showDate ? BST_CHECKED : 0);
    CheckDlgButton(dialog_, IDC_SHOW_TIME, values.displayMode.showTime ? BST_CHECKED : 0);
    CheckDlgButton(dialog_, IDC_SHOW_CALENDAR, values.displayMode.showCalendar ? BST_CHECKED : 0);
    const std::u16string& message = values.message.text;
    SetDlgItemTextW(dialog_, IDC_MESSAGE, std::wstring(message.begin(), message.end()).c_str());
    CheckRadio(dialog_, kLogoModes, values.logo.mode);
    CheckRadio(dialog_, kNoSignalModes, values.noSignal.mode);
    for (const PictureControls& picture : kPictureControls) {
        const PictureGroup& group = model_->Picture(picture.kind);
        SetControlText(dialog_, picture.contrast, group.contrast);
        SetControlText(dialog_, picture.fineness, group.fineness);
    }
}

void PanelDialog::ReadValues() {
    PanelValues& values = model_->Values();
    for (const SelectorControl& control : kSelectors) {
        ValueOf(values, control.selector) = TypedSelection(
            SelectorItems(control.selector, shownLanguage_), Text(dialog_, control.id));
    }
    values.clock.time = Text(dialog_, IDC_TIME);
    values.clock.date = Text(dialog_, IDC_DATE);
    values.displayMode.spacing = Text(dialog_, IDC_SPACING);
    values.displayMode.showDate = IsDlgButtonChecked(dialog_, IDC_SHOW_DATE) == BST_CHECKED;
    values.displayMode.showTime = IsDlgButtonChecked(dialog_, IDC_SHOW_TIME) == BST_CHECKED;
    values.displayMode.showCalendar = IsDlgButtonChecked(dialog_, IDC_SHOW_CALENDAR) == BST_CHECKED;
    values.message.text = MessageText(GetDlgItem(dialog_, IDC_MESSAGE));
    values.logo.mode = CheckedRadio(dialog_, kLogoModes);
    values.noSignal.mode = CheckedRadio(dialog_, kNoSignalModes);
    for (const PictureControls& picture : kPictureControls) {
        PictureGroup& group = model_->Picture(picture.kind);
        group.contrast = Text(dialog_, picture.contrast);
        group.fineness = Text(dialog_, picture.fineness);
    }
}

void PanelDialog::Relabel(int language) {
    // Every selector keeps its position, so what the next send says stays the same.
    ReadValues();
    model_->ShowLanguage(language);
    ApplyTexts();
    ShowValues();
    ShowTextPreview();
    ShowPictureControls();
    // Every control repaints in the new language, also where the language selector's
    // list has just closed.
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void PanelDialog::SetStatus(const std::string& status) {
    model_->SetStatus(status);
    SetControlText(dialog_, IDC_STATUS, status);
}

void PanelDialog::ShowTextPreview() {
    model_->Values().message.text = MessageText(GetDlgItem(dialog_, IDC_MESSAGE));
    const PanelModel::TextPreview preview = model_->BuildTextPreview();
    const CommandFrame& frame = preview.built.outcome.frame;
    HWND strip = GetDlgItem(dialog_, IDC_TEXT_PREVIEW);
    if (preview.built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        ShowTextStripColumns(strip, frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
    } else {
        ShowTextStripColumns(strip, nullptr, 0);
    }
    SetControlText(dialog_, IDC_TEXT_PREVIEW_INFO, preview.line);
    // The tooltip also says what is wrong with the first unusable glyph record.
    previewTip_.Set(preview.tooltip);
}

void PanelDialog::ShowPictureControls() {
    for (const PictureControls& picture : kPictureControls) {
        const bool streaming = simulatorRunning_ && picture.import == IDC_IMPORT_PICTURE;
        EnableWindow(GetDlgItem(dialog_, picture.import),
                     model_->ImportAllowed(picture.kind) && !streaming);
    }
    ShowPictures();
}

// ---- sending ------------------------------------------------------------------------------

void PanelDialog::Press(PanelCommand command, int languageChoice) {
    if (model_->Sending()) {
        return;
    }
    ReadValues();
    // The control pressed keeps the focus, so the next key does not land in an edit.
    sendFocus_ = GetFocus();
    model_->Press(command, languageChoice);
}

void PanelDialog::OnSendStarted() {
    progressWritten_ = 0;
    progressTotal_ = 0;
    // The send shows from its first moment: the status says what is on its way, and every
    // button waits for its end.
    SetControlText(dialog_, IDC_STATUS, model_->Status());
    HoldButtons(true);
    SetTimer(dialog_, kProgressTimer, kProgressDelayMs, nullptr);
}

void PanelDialog::OnSendProgress(std::size_t written, std::size_t total) {
    progressWritten_ = written;
    progressTotal_ = total;
    if (progress_) {
        progress_->Update(model_->ProgressText(), written, total);
    }
}

void PanelDialog::OnCancel() {
    model_->Cancel();
    ShowCancelling();
}

void PanelDialog::ShowCancelling() {
    // Until the port is closed the status and the progress line say it is being cancelled.
    SetControlText(dialog_, IDC_STATUS, model_->Status());
    if (progress_) {
        progress_->Update(model_->ProgressText(), progressWritten_, progressTotal_);
    }
}

void PanelDialog::HoldButtons(bool hold) {
    if (hold) {
        for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[16] = {};
            GetClassNameW(child, kind, 16);
            const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
            const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
            if (push && _wcsicmp(kind, L"Button") == 0 && IsWindowEnabled(child)) {
                EnableWindow(child, FALSE);
                heldButtons_.push_back(child);
            }
        }
        return;
    }
    for (HWND button : heldButtons_) {
        EnableWindow(button, TRUE);
    }
    heldButtons_.clear();
    ShowButtonStates();
}

void PanelDialog::ShowButtonStates() {
    // The buttons that the picture modes or the streaming simulator keep disabled.
    EnableWindow(GetDlgItem(dialog_, IDC_START_SIMULATION), !simulatorRunning_);
    EnableWindow(GetDlgItem(dialog_, IDC_STOP_SIMULATION), simulatorRunning_);
    for (const int id : kButtonsIdleWhileStreaming) {
        EnableWindow(GetDlgItem(dialog_, id), !simulatorRunning_);
    }
    ShowPictureControls();
}

void PanelDialog::EndSend() {
    KillTimer(dialog_, kProgressTimer);
    progress_.reset();
    HoldButtons(false);
    if (sendFocus_ != nullptr && IsWindowEnabled(sendFocus_)) {
        SetFocus(sendFocus_);
    }
    sendFocus_ = nullptr;
}

void PanelDialog::OnSendEnded(PanelCommand command, const SendResult& result) {
    EndSend();
    switch (command) {
        case PanelCommand::LinkSettings:
            // The next session talks at the rate the screen now listens at.
            if (result.portSetUp) {
                FillSelector(GetDlgItem(dialog_, IDC_PC_BAUD),
                             SelectorItems(SelectorId::PcBaud, model_->Language()),
                             model_->Values().link.pcBaud);
            }
            break;
        case PanelCommand::Language:
            if (result.portSetUp) {
                Relabel(model_->Language());
            } else {
                // The screen did not hear it: the selector shows the panel's language.
                SendDlgItemMessageW(dialog_, IDC_LANGUAGE, CB_SETCURSEL,
                                    model_->Language() == kLanguageChinese ? 0 : 1, 0);
            }
            break;
        case PanelCommand::PictureMessage:
        case PanelCommand::Logo:
        case PanelCommand::NoSignal:
            ShowPictureControls();
            break;
        default:
            break;
    }
    SetStatus(model_->Status());
}

bool PanelDialog::DiscardsDuringSend(const MSG& message) const {
    // Clicks and keys meant for the panel during a send are dropped, so none of them runs
    // a command later with values gone stale. The title bar's close button still works.
    if (!model_ || !model_->Sending()) {
        return false;
    }
    const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
    const bool click = message.message > WM_MOUSEMOVE && message.message <= WM_MOUSELAST;
    if (!key && !click) {
        return false;
    }
    return message.hwnd == dialog_ || IsChild(dialog_, message.hwnd);
}

void PanelDialog::Post(std::function<void()> call) {
    auto* posted = new std::function<void()>(std::move(call));
    if (!PostMessageW(dialog_, kCallMessage, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;  // the panel has closed
    }
}

void PanelDialog::OnPortNotification(int notification) {
    HWND ports = GetDlgItem(dialog_, IDC_PORT);
    if (notification == CBN_DROPDOWN) {
        RelistDetectedPorts(ports);
    } else if (notification == CBN_SELCHANGE) {
        const auto chosen = static_cast<int>(SendMessageW(ports, CB_GETCURSEL, 0, 0));
        if (chosen >= kComPortCount) {
            // After the combo box has put the whole item into its edit.
            Post(
                [ports, name = PortOfItem(ports, chosen)] { SetWindowTextW(ports, name.c_str()); });
        }
    }
}

// ---- message files --------------------------------------------------------------------------

std::filesystem::path PanelDialog::ChooseFile(bool save, const std::wstring& filter,
                                              const wchar_t* extension, const std::wstring& title) {
    std::wstring file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = dialog_;
    choice.lpstrFilter = filter.c_str();
    choice.lpstrFile = file.data();
    choice.nMaxFile = static_cast<DWORD>(file.size());
    choice.lpstrDefExt = extension;
    choice.lpstrTitle = title.empty() ? nullptr : title.c_str();
    choice.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    model_->SetDialogOpen(true);
    const BOOL chosen = save ? GetSaveFileNameW(&choice) : GetOpenFileNameW(&choice);
    model_->SetDialogOpen(false);
    if (!chosen) {
        return {};
    }
    file.resize(wcslen(file.c_str()));
    return std::filesystem::path(file);  // UTF-16 as Windows gave it
}

std::filesystem::path PanelDialog::ChooseMessageFile(bool save) {
    return ChooseFile(save, std::wstring(L"*.txt\0*.txt\0*.*\0*.*\0", 20), L"txt");
}

void PanelDialog::OnLoadMessageText() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = ChooseMessageFile(false);
    if (file.empty()) {
        return;
    }
    const int language = model_->Language();
    const std::string name = Narrow(file.filename().wstring());
    const std::optional<std::u16string> text = LoadMessageText(file);
    if (!text) {
        SetStatus(FillText(UiText(language, UI_TEXT_FILE_UNUSABLE), {name}));
        return;
    }
    model_->Values().message.text = *text;
    SetDlgItemTextW(dialog_, IDC_MESSAGE, std::wstring(text->begin(), text->end()).c_str());
    // A multi-line edit given its text says nothing of the change: the preview follows here.
    ShowTextPreview();
    model_->MessageSettled();
    SetStatus(FillText(UiText(language, UI_TEXT_LOADED), {name}));
}

void PanelDialog::OnSaveMessageText() {
    if (model_->Sending()) {
        return;
    }
    const std::filesystem::path file = ChooseMessageFile(true);
    if (file.empty()) {
        return;
    }
    const int language = model_->Language();
    const std::string name = Narrow(file.filename().wstring());
    model_->Values().message.text = MessageText(GetDlgItem(dialog_, IDC_MESSAGE));
    std::string why;
    if (!SaveMessageText(file, model_->Values().message.text, &why)) {
        // The reason (a read-only file, say) comes from the file layer.
        SetStatus(FillText(UiText(language, UI_TEXT_FILE_UNUSABLE), {name}) + ": " + why);
        return;
    }
    model_->MessageSettled();
    SetStatus(FillText(UiText(language, UI_TEXT_SAVED), {name}));
}

// ---- the clock, closing, the About box ------------------------------------------------------

void PanelDialog::OnTick() {
    if (!model_->ClockMayTick()) {
        return;
    }
    // What the fields show now: a field the operator edited keeps its text.
    model_->Values().clock.time = Text(dialog_, IDC_TIME);
    model_->Values().clock.date = Text(dialog_, IDC_DATE);
    if (model_->Tick(FormatClockTextsNow())) {
        SetControlText(dialog_, IDC_TIME, model_->Values().clock.time);
        SetControlText(dialog_, IDC_DATE, model_->Values().clock.date);
    }
}

void PanelDialog::TryClose() {
    model_->Values().message.text = MessageText(GetDlgItem(dialog_, IDC_MESSAGE));
    const int language = model_->Language();
    switch (model_->WhenClosing()) {
        case Closing::Close:
            DestroyWindow(dialog_);
            return;
        case Closing::AskDuringSend: {
            const bool cancel =
                Ask(UiText(language, UI_TEXT_CLOSE_DURING_SEND),
                    UiText(language, UI_TEXT_CANCEL_SEND), UiText(language, UI_TEXT_WAIT));
            model_->AnswerCloseDuringSend(cancel);
            if (model_->Cancelling()) {
                ShowCancelling();
            }
            return;
        }
        case Closing::AskUnsavedMessage:
            if (Ask(UiText(language, UI_TEXT_CLOSE_UNSAVED), {}, {})) {
                DestroyWindow(dialog_);
            }
            return;
        case Closing::AlreadyAsked:
            return;
    }
}

bool PanelDialog::Ask(const std::string& question, const std::string& yes, const std::string& no) {
    const std::wstring title = Widen(UiText(model_->Language(), 1));
    const std::wstring text = Widen(question);
    const std::wstring first = Widen(yes);
    const std::wstring second = Widen(no);
    const TASKDIALOG_BUTTON buttons[] = {{IDYES, first.c_str()}, {IDNO, second.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = dialog_;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    if (yes.empty()) {
        // Windows' own Yes and No, in Windows' language.
        config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    } else {
        config.pButtons = buttons;
        config.cButtons = 2;
    }
    config.nDefaultButton = IDNO;
    int pressed = IDNO;
    model_->SetDialogOpen(true);
    const HRESULT shown = TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
    model_->SetDialogOpen(false);
    return SUCCEEDED(shown) && pressed == IDYES;
}

namespace {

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
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(texts->font), FALSE);
        }
        return TRUE;
    }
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
    model_->SetDialogOpen(true);
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), dialog_, AboutProcedure,
                    reinterpret_cast<LPARAM>(&texts));
    model_->SetDialogOpen(false);
}

void PanelDialog::RefreshFont() {
    HDC dc = GetDC(dialog_);
    HFONT font = CreatePanelFont(dc, GetDpiForWindow(dialog_));
    ReleaseDC(dialog_, dc);
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    font_ = font;
    for (const std::unique_ptr<DotMatrixView>& preview : previews_) {
        if (preview) {
            preview->SetFont(font_);
        }
    }
}

// ---- the weight simulator -------------------------------------------------------------------

void PanelDialog::ShowRunning(bool running) {
    simulatorRunning_ = running;
    // While it streams the status line says so, in the model's words.
    if (running) {
        SetStatus(model_->Status());
    }
    if (model_->Sending()) {
        return;  // every button waits for the send's end, which sets them by these rules
    }
    HWND start = GetDlgItem(dialog_, IDC_START_SIMULATION);
    HWND stop = GetDlgItem(dialog_, IDC_STOP_SIMULATION);
    HWND leaving = running ? start : stop;
    HWND taking = running ? stop : start;
    // The button about to be disabled hands the focus to its partner rather than to the
    // next edit, where the next keystroke would overwrite a value.
    const bool handOver = GetFocus() == leaving;
    EnableWindow(taking, TRUE);
    if (handOver) {
        SetFocus(taking);
    }
    ShowButtonStates();
}

}  // namespace screensetup
