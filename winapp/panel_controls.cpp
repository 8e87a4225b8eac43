/*
 * Translates dialog control identifiers into what they stand for in the panel: a selector, a text
 * or check value, or a command to send. The four lookups answer null or an empty optional for an
 * identifier they do not know, so a caller can tell that a control belongs to another group.
 * TextOf and CheckOf return pointers into the PanelValues passed in, so writing through them
 * changes it directly, and they are valid only as long as it lives. SetWindowIcon stands apart and
 * gives a window its two icons.
 */
#include "winapp/panel_controls.h"

#include "winapp/picture_controls.h"

namespace screensetup {

std::optional<SelectorId> SelectorOf(int id) {
    for (const SelectorControl& control : kSelectors) {
        if (control.id == id) {
            return control.selector;
        }
    }
    return std::nullopt;
}

std::string* TextOf(PanelValues& values, int id) {
    switch (id) {
        case IDC_TIME:
            return &values.clock.time;
        case IDC_DATE:
            return &values.clock.date;
        case IDC_SPACING:
            return &values.displayMode.spacing;
        default:
            break;
    }
    // Indexed by the numeric value of picture.kind, so the order here must follow that
    // enumeration: 0 picks the logo, 1 the no-signal picture, 2 the picture message. A new kind
    // needs an entry here as well.
    PictureGroup* groups[] = {&values.logo.picture, &values.noSignal.picture,
                              &values.pictureMessage};
    for (const PictureControls& picture : kPictureControls) {
        PictureGroup& group = *groups[static_cast<std::size_t>(picture.kind)];
        if (picture.contrast == id) {
            return &group.contrast;
        }
        if (picture.fineness == id) {
            return &group.fineness;
        }
    }
    return nullptr;
}

bool* CheckOf(PanelValues& values, int id) {
    switch (id) {
        case IDC_SHOW_DATE:
            return &values.displayMode.showDate;
        case IDC_SHOW_TIME:
            return &values.displayMode.showTime;
        case IDC_SHOW_CALENDAR:
            return &values.displayMode.showCalendar;
        default:
            return nullptr;
    }
}

std::optional<PanelCommand> SetCommandOf(int id) {
    switch (id) {
        case IDC_SET_LINK_SETTINGS:
            return PanelCommand::LinkSettings;
        case IDC_SET_CLOCK:
            return PanelCommand::Clock;
        case IDC_SET_DISPLAY_MODE:
            return PanelCommand::DisplayMode;
        case IDC_SET_TEXT_MESSAGE:
            return PanelCommand::TextMessage;
        case IDC_SET_PICTURE_MESSAGE:
            return PanelCommand::PictureMessage;
        case IDC_SET_LOGO:
            return PanelCommand::Logo;
        case IDC_SET_NO_SIGNAL:
            return PanelCommand::NoSignal;
        default:
            return std::nullopt;
    }
}

void SetWindowIcon(HWND window) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    // The title bar's small icon and the task bar's large one, each at its system size.
    const auto load = [program](int metricX, int metricY) {
        // LR_SHARED leaves the icons owned by the system, so they must not be destroyed here, and
        // repeated calls do not pile up handles. An icon that fails to load is skipped, and the
        // window keeps the one it had.
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                             LR_DEFAULTCOLOR | LR_SHARED));
    };
    if (HICON smallIcon = load(SM_CXSMICON, SM_CYSMICON)) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    }
    if (HICON largeIcon = load(SM_CXICON, SM_CYICON)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon));
    }
}

}  // namespace screensetup
