/*
 * Builds the item lists of the panel's selectors and turns an index or a typed text into a
 * selector's value. SelectorItems makes a fresh list on every call, from fixed strings or from the
 * text table of the language given. ChosenItem looks such a list up by index and TypedSelection by
 * text, and StartupValues passes its start indexes through the first two, so the stored index and
 * text agree.
 */
#include "panel/panel_values.h"

#include <cstddef>

#include "simulator/indicator_frames.h"

namespace screensetup {
namespace {

template <std::size_t N>
std::vector<std::string> Texts(const std::array<std::string_view, N>& items) {
    return {items.begin(), items.end()};
}

// The order of indexes is the order of the items: kUnitTexts {48, 47, 49} makes text 48 item 0 and
// text 47 item 1. The strings are copies, so the list outlives the table loaded here.
template <std::size_t N>
std::vector<std::string> TableTexts(const std::array<int, N>& indexes, int language) {
    const UiTextTable table = LoadUiTextTable(language);
    std::vector<std::string> items;
    for (const int index : indexes) {
        items.emplace_back(table[static_cast<std::size_t>(index)]);
    }
    return items;
}

}  // namespace

bool PictureShown(const PictureGroup& group, bool pictureMode) {
    // A slot that is no longer ready still shows its picture once a Set took it, whether the send
    // succeeded or not.
    return pictureMode && (group.slot.ready || group.fate != PictureFate::None);
}

SelectorValue TypedSelection(const std::vector<std::string>& items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The match is exact: among the baud items "9600" gives index 4, while "9600 " with a
        // trailing space gives -1 and keeps its text.
        if (items[i] == text) {
            return {static_cast<int>(i), std::string(text)};
        }
    }
    return {-1, std::string(text)};
}

SelectorValue ChosenItem(const std::vector<std::string>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return {};
    }
    return {index, items[static_cast<std::size_t>(index)]};
}

int ListedItem(const SelectorValue& value, SelectorId selector, int language) {
    // A stored index is returned as it is, without a look at the list. Only a typed text is
    // searched for, and only among the items of the language passed in.
    if (value.index >= 0) {
        return value.index;
    }
    return TypedSelection(SelectorItems(selector, language), value.text).index;
}

std::vector<std::string> SelectorItems(SelectorId selector, int language) {
    switch (selector) {
        case SelectorId::Language:
            return Texts(kLanguageItems);
        case SelectorId::Port: {
            std::vector<std::string> ports;
            // Items count from 0 and ports from 1, so index 0 is COM1 and index 29 is COM30.
            for (int i = 1; i <= kComPortCount; ++i) {
                ports.push_back("COM" + std::to_string(i));
            }
            return ports;
        }
        case SelectorId::PcBaud:
        case SelectorId::ScreenBaud:
            return Texts(kBaudItems);
        case SelectorId::PcParity:
        case SelectorId::ScreenParity:
            return TableTexts(kParityTexts, language);
        case SelectorId::ScrollSpeed:
            return Texts(kScrollSpeedItems);
        case SelectorId::StableDelay:
            return TableTexts(kStableDelayTexts, language);
        case SelectorId::Unit:
            return TableTexts(kUnitTexts, language);
        case SelectorId::Direction:
            return TableTexts(kDirectionTexts, language);
        case SelectorId::Protocol:
            return TableTexts(kProtocolTexts, language);
        case SelectorId::Reading:
            return Texts(IndicatorReadingTable);
    }
    return {};
}

PanelValues StartupValues(int language) {
    const auto start = [language](SelectorId selector, int index) {
        return ChosenItem(SelectorItems(selector, language), index);
    };
    PanelValues values;
    // Any value other than kLanguageChinese is stored as English.
    values.language = language == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
    values.link.port = start(SelectorId::Port, kStartPort);
    values.link.pcBaud = start(SelectorId::PcBaud, kStartPcBaud);
    values.link.pcParity = start(SelectorId::PcParity, kStartPcParity);
    values.link.screenBaud = start(SelectorId::ScreenBaud, kStartScreenBaud);
    values.link.screenParity = start(SelectorId::ScreenParity, kStartScreenParity);
    values.displayMode.scrollSpeed = start(SelectorId::ScrollSpeed, kStartScrollSpeed);
    values.displayMode.stableDelay = start(SelectorId::StableDelay, kStartStableDelay);
    values.displayMode.unit = start(SelectorId::Unit, kStartUnit);
    values.displayMode.direction = start(SelectorId::Direction, kStartDirection);
    values.simulator.protocol = start(SelectorId::Protocol, kStartProtocol);
    values.simulator.reading = start(SelectorId::Reading, kStartReading);
    return values;
}

}  // namespace screensetup
