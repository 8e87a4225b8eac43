// The Windows panel's window and its events: every change of a control goes into the
// model as it happens, and every command to the presenter.
#include "winapp/panel_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <system_error>

#include "winapp/message_edit.h"
#include "winapp/panel_controls.h"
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

std::string Text(HWND dialog, int id) {
    return Narrow(ControlText(GetDlgItem(dialog, id)));
}

}  // namespace

PanelDialog::PanelDialog(PanelStart start) : start_(std::move(start)) {}

PanelDialog::~PanelDialog() {
    // The send's worker and the simulator end before anything they report to goes.
    presenterOwned_.reset();
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

// Returns 1 when the panel cannot be made and 0 once the loop ends. GetMessageW gives 0 for
// WM_QUIT, which the WM_DESTROY case in Handle posts, and -1 for an error; testing for more than 0
// ends the loop on both, where a plain truth test would spin on -1.
int PanelDialog::Run() {
    if (!Open()) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        Dispatch(message);
    }
    return 0;
}

// The strip's window class is registered first, because a dialog whose template names an unknown
// class cannot be created. CreateDialogParamW carries this object to Procedure as the lParam of
// WM_INITDIALOG, so Initialise has already run when the call returns.
bool PanelDialog::Open() {
    RegisterTextStrip(GetModuleHandleW(nullptr));
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PANEL), nullptr,
                                 Procedure, reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) {
        return false;
    }
    ShowWindow(dialog_, SW_SHOW);
    return true;
}

// The order matters: input that a send must not see is dropped before any window can act on it,
// then the progress window and the panel get their dialog keys (Tab, Return, Escape).
// IsDialogMessageW translates and dispatches what it accepts, so going on after it would deliver
// the message twice. IsWindow guards the time after the panel is destroyed, when dialog_ still
// holds the old handle.
void PanelDialog::Dispatch(MSG& message) {
    if (DiscardsDuringSend(message)) {
        return;
    }
    if (progress_ && IsDialogMessageW(progress_->Handle(), &message)) {
        return;
    }
    if (IsWindow(dialog_) && IsDialogMessageW(dialog_, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Windows sends some messages before WM_INITDIALOG, when DWLP_USER is still null, and the controls
// send notifications while Initialise runs, before presenter_ is set. Both get FALSE, the default
// handling. dialog_ is set here because Initialise needs it before CreateDialogParamW has returned
// it to Open.
INT_PTR CALLBACK PanelDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<PanelDialog*>(lParam);
        self->dialog_ = dialog;
        self->Initialise();
        return TRUE;
    }
    auto* self = reinterpret_cast<PanelDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr && self->presenter_ != nullptr ? self->Handle(message, wParam, lParam)
                                                          : FALSE;
}

// The steps build on each other: the font and the menus need just the window, the presenter needs
// the finished setup, SetUpPictures follows once model_ is set, and Start comes last, when the
// view can draw everything it is asked for.
void PanelDialog::Initialise() {
    RefreshFont();
    SetWindowIcon(dialog_);
    // With FALSE, GetSystemMenu gives this window a copy of the system menu that may be changed.
    HMENU system = GetSystemMenu(dialog_, FALSE);
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, IDM_ABOUT, Widen(kAboutMenuText).c_str());
    KeepMessageKeys(GetDlgItem(dialog_, IDC_MESSAGE), &messageMenu_);
    // Detected ports' names are long: the list is wider than the selector.
    SendDlgItemMessageW(dialog_, IDC_PORT, CB_SETDROPPEDWIDTH, 320, 0);
    previewTip_.Attach(dialog_, GetDlgItem(dialog_, IDC_TEXT_PREVIEW_INFO));

    PanelPresenter::Setup setup;
    setup.model.makePort = start_.makePort ? start_.makePort : MakeWindowsPortFactory();
    setup.model.pause = start_.pause;
    setup.model.post = [this](std::function<void()> call) { Post(std::move(call)); };
    setup.fonts = start_.fonts;
    std::error_code error;
    // The overload with an error code does not throw; on failure the working folder is an empty
    // path.
    setup.workingFolder = std::filesystem::current_path(error);
    setup.programFolder = start_.programFolder;
    setup.language = start_.language;
    presenterOwned_ = std::make_unique<PanelPresenter>(std::move(setup), *this);
    presenter_ = presenterOwned_.get();
    // Until this line model_ is null, which DiscardsDuringSend takes as no send under way.
    model_ = &presenter_->Model();
    SetUpPictures();
    presenter_->Start();
}

INT_PTR PanelDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kCallMessage: {
            // Takes back the ownership that Post gave to the message, so the function is freed
            // after the call, also when the call throws.
            std::unique_ptr<std::function<void()>> call(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*call)();
            return TRUE;
        }
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_TIMER:
            // Timer ids are the PanelTimer values plus one, as StartTimer sets them: id 3 stands
            // for the value 2. Other ids are ignored.
            if (wParam >= 1 && wParam <= 3) {
                const auto timer = static_cast<PanelTimer>(wParam - 1);
                // The clock goes on ticking; the other timers fire once. They are stopped before
                // OnTimer, so that a timer the presenter starts again in there is not killed
                // afterwards.
                if (timer != PanelTimer::Clock) {
                    StopTimer(timer);  // once
                }
                presenter_->OnTimer(timer);
            }
            return TRUE;
        case WM_HELP:
            presenter_->About();
            return TRUE;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a WM_SYSCOMMAND's wParam itself, so they are
            // masked off before comparing. IDM_ABOUT must therefore have those bits clear.
            if ((wParam & 0xFFF0) == IDM_ABOUT) {
                presenter_->About();
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            TryClose();
            return TRUE;
        case WM_DPICHANGED: {
            // The controls get a font for the new DPI first, then the window takes the rectangle
            // Windows suggests for it.
            RefreshFont();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(dialog_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        // Reached however the window goes, through TryClose or Close. The timers and the progress
        // window end before the presenter is told, and the quit message then ends the loop in Run.
        case WM_DESTROY:
            for (const PanelTimer timer :
                 {PanelTimer::Clock, PanelTimer::TextPreview, PanelTimer::Progress}) {
                StopTimer(timer);
            }
            progress_.reset();
            presenter_->Closing();
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

// Tries the kinds of command in turn: picture imports, changes of a control, a preview's menu, the
// Set buttons, then the rest. A menu command has notification 0, the same value as BN_CLICKED, so
// ids and not notifications tell menus and buttons apart.
void PanelDialog::OnCommand(int id, int notification) {
    if (showing_) {
        return;  // the controls are taking the model's values
    }
    if (SlotKind kind; notification == BN_CLICKED && IsImportCommand(id, kind)) {
        presenter_->ImportPicture(kind);
        return;
    }
    if (OnChange(id, notification) || (notification == 0 && OnPictureMenu(id))) {
        return;
    }
    if (const std::optional<PanelCommand> command = SetCommandOf(id)) {
        presenter_->Press(*command);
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
        case IDC_LANGUAGE:
            OnLanguageNotification(notification);
            return;
        case IDC_START_SIMULATION:
            presenter_->StartSimulator();
            return;
        case IDC_STOP_SIMULATION:
            presenter_->StopSimulator();
            return;
        case IDC_OPEN_PROFILE:
            presenter_->OpenProfile();
            return;
        case IDC_SAVE_PROFILE:
            presenter_->SaveProfile();
            return;
        case IDC_SEND_ALL:
            presenter_->SendAll();
            return;
        case ID_LOAD_MESSAGE_TEXT:
            presenter_->LoadMessage();
            return;
        case ID_SAVE_MESSAGE_TEXT:
            presenter_->SaveMessage();
            return;
        default:
            return;
    }
}

// Returns true for a notification it has no use for as well, as long as the id is one of its value
// controls, so OnCommand does not go on to look for a command with that id.
bool PanelDialog::OnChange(int id, int notification) {
    PanelValues& values = model_->Values();
    if (id == IDC_PORT) {
        OnPortNotification(notification);
        return true;
    }
    if (const std::optional<SelectorId> selector = SelectorOf(id)) {
        const std::vector<std::string> items = SelectorItems(*selector, model_->Language());
        HWND combo = GetDlgItem(dialog_, id);
        if (notification == CBN_SELCHANGE) {
            // The edit takes the item's text after this notification.
            const auto chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
            presenter_->Choose(*selector, ChosenItem(items, chosen));
        } else if (notification == CBN_EDITCHANGE) {
            presenter_->Choose(*selector, TypedSelection(items, Narrow(ControlText(combo))));
        }
        return true;
    }
    if (std::string* text = TextOf(values, id)) {
        if (notification == EN_CHANGE) {
            *text = Text(dialog_, id);
        }
        // Tells the presenter when the user enters and leaves the time or the date, besides the
        // change of the text itself.
        if ((id == IDC_TIME || id == IDC_DATE) &&
            (notification == EN_SETFOCUS || notification == EN_KILLFOCUS)) {
            presenter_->ClockEditing(notification == EN_SETFOCUS);
        }
        return true;
    }
    if (id == IDC_MESSAGE) {
        if (notification == EN_CHANGE) {
            const std::wstring text = ControlText(GetDlgItem(dialog_, id));
            presenter_->MessageEdited(std::u16string(text.begin(), text.end()));
        }
        return true;
    }
    // The state is read back from the check box rather than toggled, so a repeated notification
    // does no harm.
    if (bool* check = CheckOf(values, id)) {
        *check = IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
        return true;
    }
    if (notification != BN_CLICKED) {
        return false;
    }
    // The position in the array is the mode: a click on IDC_LOGO_PICTURE, the third entry, chooses
    // logo mode 2. Reordering the array would change what the radios mean.
    const auto logo = std::find(kLogoModes.begin(), kLogoModes.end(), id);
    if (logo != kLogoModes.end()) {
        presenter_->ChooseLogoMode(static_cast<int>(logo - kLogoModes.begin()));
        return true;
    }
    const auto noSignal = std::find(kNoSignalModes.begin(), kNoSignalModes.end(), id);
    if (noSignal != kNoSignalModes.end()) {
        presenter_->ChooseNoSignalMode(static_cast<int>(noSignal - kNoSignalModes.begin()));
        return true;
    }
    return false;
}

void PanelDialog::OnLanguageNotification(int notification) {
    HWND languages = GetDlgItem(dialog_, IDC_LANGUAGE);
    const auto chosen = static_cast<int>(SendMessageW(languages, CB_GETCURSEL, 0, 0));
    // The choice is made when the list closes on it (Return or a click), or at once when
    // the arrow keys move it in the closed selector; moving through the open list with
    // the keys chooses nothing yet. A second notice of the same choice finds the send on
    // its way and starts nothing.
    const bool dropped = SendMessageW(languages, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (notification == CBN_SELENDOK || (notification == CBN_SELCHANGE && !dropped)) {
        presenter_->Press(PanelCommand::Language, chosen);
    } else if (notification == CBN_SELENDCANCEL || notification == CBN_CLOSEUP) {
        // CBN_CLOSEUP comes when the list closes for whatever reason, so this also runs after an
        // accepted choice. Setting the selection by message sends no CBN_SELCHANGE, so it does not
        // press the command again.
        ShowLanguageSelector();  // dismissed: it shows the panel's language again
    }
}

void PanelDialog::OnPortNotification(int notification) {
    HWND ports = GetDlgItem(dialog_, IDC_PORT);
    const std::vector<std::string> items = SelectorItems(SelectorId::Port, model_->Language());
    // Listed anew at each opening, so that a port plugged in meanwhile appears.
    if (notification == CBN_DROPDOWN) {
        RelistDetectedPorts(ports);
    } else if (notification == CBN_SELCHANGE) {
        const auto chosen = static_cast<int>(SendMessageW(ports, CB_GETCURSEL, 0, 0));
        // The list starts with the kComPortCount fixed items, and the detected ports follow.
        // CB_GETCURSEL gives -1 when nothing is selected, which takes this branch too.
        if (chosen < kComPortCount) {
            presenter_->Choose(SelectorId::Port, ChosenItem(items, chosen));
            return;
        }
        // A detected port: its name, without the description the list shows with it.
        const std::wstring name = PortOfItem(ports, chosen);
        // The detected name goes in as if it had been typed. The posted call below runs after this
        // handler has returned, so it captures the name by value.
        presenter_->Choose(SelectorId::Port, TypedSelection(items, Narrow(name)));
        // After the combo box has put the whole item into its edit.
        Post([ports, name] { SetWindowTextW(ports, name.c_str()); });
    } else if (notification == CBN_EDITCHANGE) {
        presenter_->Choose(SelectorId::Port, TypedSelection(items, Narrow(ControlText(ports))));
    }
}

bool PanelDialog::DiscardsDuringSend(const MSG& message) const {
    // Clicks and keys meant for the panel during a send are dropped, so none of them runs
    // a command later with values gone stale. The title bar's close button still works.
    if (model_ == nullptr || !model_->Sending()) {
        return false;
    }
    // The key range covers characters and system keys as well as plain key presses.
    const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
    // Mouse moves themselves pass. The title bar's mouse messages have numbers outside this range,
    // which is why its close button still works.
    const bool click = message.message > WM_MOUSEMOVE && message.message <= WM_MOUSELAST;
    if (!key && !click) {
        return false;
    }
    // Limited to the panel and its child controls, so a separate top-level window keeps its input
    // during the send.
    return message.hwnd == dialog_ || IsChild(dialog_, message.hwnd);
}

// Serves both the close button and Escape, and does nothing when the presenter refuses.
// DestroyWindow sends WM_DESTROY before it returns, whose case calls Closing again, so Closing
// must bear a second call.
void PanelDialog::TryClose() {
    if (presenter_->MayClose()) {
        presenter_->Closing();
        DestroyWindow(dialog_);
    }
}

// The presenter's own way to close the panel: unlike TryClose it does not ask MayClose.
void PanelDialog::Close() {
    DestroyWindow(dialog_);
}

// The controls keep the font's handle, not a copy of the font. So the new one is made and handed
// to every child before the old one is deleted, and font_ stays the owner of the one in use.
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
        // On the first call, from Initialise, the previews do not exist yet.
        if (preview) {
            preview->SetFont(font_);
        }
    }
}

// Puts the call in the thread's message queue, from whichever thread this runs on, so the call
// runs later on the panel's thread and not inside Post. A message carries just numbers, hence the
// function on the heap, which the kCallMessage case frees. When posting fails it is freed here and
// never runs.
void PanelDialog::Post(std::function<void()> call) {
    auto* posted = new std::function<void()>(std::move(call));
    if (!PostMessageW(dialog_, kCallMessage, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;  // the panel has closed
    }
}

}  // namespace screensetup
