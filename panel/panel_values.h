// What each group of the panel holds, and what it holds when the panel starts. Pure
// values: a front end shows them and hands back what the operator changed; the panel
// model (panel_model.h) builds every frame from them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "panel/ui_texts.h"
#include "picture/picture_slots.h"

namespace screensetup {

// An editable drop-down list. index: the item it shows, chosen from the list or typed
// with exactly that item's text; -1 when the text names no item. text: what it shows.
struct SelectorValue {
    int index = -1;
    std::string text;

    bool operator==(const SelectorValue&) const = default;
};

// The selector's value once text has been typed into it: the first item with exactly
// that text, else the text alone (index -1).
SelectorValue TypedSelection(const std::vector<std::string>& items, std::string_view text);
// The value of choosing item index from the list; index -1 (or past the end) for none.
SelectorValue ChosenItem(const std::vector<std::string>& items, int index);

// The items of every selector, in the order the commands read them.
inline constexpr int kComPortCount = 30;  // "COM1" ... "COM30", then the detected ports
inline constexpr std::array<std::string_view, 7> kBaudItems = {"600",  "1200",  "2400", "4800",
                                                               "9600", "14400", "19200"};
inline constexpr std::array<std::string_view, 5> kScrollSpeedItems = {"2", "3", "4", "5", "6"};
inline constexpr std::array<std::string_view, 2> kLanguageItems = {"中文", "English"};
// The selectors whose items follow the panel's language, each a list of text indexes.
inline constexpr std::array<int, 3> kParityTexts = {44, 45, 46};  // even, odd, none
inline constexpr std::array<int, 3> kUnitTexts = {48, 47, 49};    // t, kg, none
inline constexpr std::array<int, 6> kStableDelayTexts = {50, 51, 52, 53, 54, 55};
inline constexpr std::array<int, 3> kProtocolTexts = {56, 57, 58};
inline constexpr std::array<int, 2> kDirectionTexts = {60, 59};  // right to left first

// The selectors of the panel.
enum class SelectorId {
    Language,      // 1113
    Port,          // 1001
    PcBaud,        // 1002
    PcParity,      // 1004
    ScreenBaud,    // 1003
    ScreenParity,  // 1011
    ScrollSpeed,   // 1010
    StableDelay,   // 1031
    Unit,          // 1025
    Direction,     // 1030
    Protocol,      // 1026
    Reading,       // 1029
};

// The items of a selector in a language (the port selector: COM1 ... COM30 only).
std::vector<std::string> SelectorItems(SelectorId selector, int language);
// The item a selector names: the one chosen, or the one whose text was typed; -1 for none.
int ListedItem(const SelectorValue& value, SelectorId selector, int language);

// The link settings: the port, the rate and parity the PC talks at (group 1047), and
// the rate and parity the screen is to listen at (group 1048).
struct LinkGroup {
    SelectorValue port;          // "COM1"
    SelectorValue pcBaud;        // "600"
    SelectorValue pcParity;      // none
    SelectorValue screenBaud;    // "600": the rate the screen is to listen at
    SelectorValue screenParity;  // the first parity item
};

// The screen's clock: the texts the clock fills in, or the operator typed.
struct ClockGroup {
    std::string date;  // "yy-mm-dd"
    std::string time;  // "hh:mm:ss"
};

struct DisplayModeGroup {
    SelectorValue scrollSpeed;   // "2" seconds a screen
    SelectorValue stableDelay;   // 60 seconds
    SelectorValue unit;          // kg
    std::string spacing = "64";  // dots between looped items
    bool showDate = false;
    bool showTime = false;
    bool showCalendar = false;
    SelectorValue direction;  // right to left
};

struct MessageGroup {
    std::u16string text;  // a line break as CR LF
};

// What the last Set of a picture group did with the picture its slot holds.
enum class PictureFate {
    None,     // no Set took it: nothing imported, or the import was dropped
    Sent,     // it went out whole
    NotSent,  // the Set took it, but the send was cancelled or failed
};

// A picture group: the import's contrast (1-250) and fineness (1-5), and its slot.
struct PictureGroup {
    std::string contrast = "100";
    std::string fineness = "3";
    PictureSlot slot;  // not ready: nothing imported since the last send
    // While the slot is not ready, what became of its picture: a sent picture stays
    // in the preview, so the operator sees what the screen received.
    PictureFate fate = PictureFate::None;
};

// Whether a picture group's preview shows a picture: in the group's picture mode (the
// message picture has no other), an import waiting for its Set or the picture the last Set
// took. What a group shows is what a profile of the panel keeps and Send all sends.
bool PictureShown(const PictureGroup& group, bool pictureMode);

struct LogoGroup {
    int mode = LOGO_MAKER;  // LogoMode
    PictureGroup picture;
};

struct NoSignalGroup {
    int mode = NO_SIGNAL_WELCOME;  // NoSignalMode
    PictureGroup picture;
};

struct SimulatorGroup {
    SelectorValue protocol;  // protocol 1
    SelectorValue reading;   // "0.000"
};

// Everything the panel holds, with the start-up values of StartupValues.
struct PanelValues {
    int language = kLanguageEnglish;
    LinkGroup link;
    ClockGroup clock;
    DisplayModeGroup displayMode;
    MessageGroup message;
    PictureGroup pictureMessage;
    LogoGroup logo;
    NoSignalGroup noSignal;
    SimulatorGroup simulator;
};

// The item each selector shows at start-up.
inline constexpr int kStartPort = 0;          // COM1
inline constexpr int kStartPcBaud = 0;        // 600
inline constexpr int kStartPcParity = 2;      // none
inline constexpr int kStartScreenBaud = 0;    // 600
inline constexpr int kStartScreenParity = 0;  // the first parity item
inline constexpr int kStartScrollSpeed = 0;   // 2 seconds a screen
inline constexpr int kStartStableDelay = 2;   // 60 seconds
inline constexpr int kStartUnit = 1;          // kg
inline constexpr int kStartDirection = 0;     // right to left
inline constexpr int kStartProtocol = 0;      // protocol 1
inline constexpr int kStartReading = 0;       // 0.000

// The panel as it starts, in a language (English unless told), the clock texts empty
// until the clock is read.
PanelValues StartupValues(int language = kLanguageEnglish);

}  // namespace screensetup
