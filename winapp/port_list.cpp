/*
 * Rebuilds the part of a port combo box that follows the fixed items, and turns an item back into
 * a port name; an index below kComPortCount means a fixed item in both.
 */
#include "winapp/port_list.h"

#include "panel/panel_values.h"
#include "port/detected_ports.h"
#include "winapp/wide_text.h"

namespace screensetup {

void RelistDetectedPorts(HWND combo) {
    const std::wstring shown = ControlText(combo);
    const auto chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // Each deletion moves the next item to the same index: with 30 fixed items, a list of 33 takes
    // three rounds.
    while (SendMessageW(combo, CB_GETCOUNT, 0, 0) > kComPortCount) {
        SendMessageW(combo, CB_DELETESTRING, kComPortCount, 0);
    }
    for (const DetectedPort& port : ListDetectedPorts()) {
        std::string item = port.devicePath;
        if (!port.description.empty()) {
            item += ": " + port.description;
        }
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    if (chosen < 0 || chosen >= kComPortCount) {
        // A typed name, or a detected port: its name as it was.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // Comes after the selection is cleared, because clearing it empties the edit field.
        SetWindowTextW(combo, shown.c_str());
    }
}

std::wstring PortOfItem(HWND combo, int index) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length));
    if (index < kComPortCount) {
        return item;
    }
    // A port listed without a description has no separator; find then gives npos and the whole
    // item is returned.
    return item.substr(0, item.find(L": "));
}

}  // namespace screensetup
