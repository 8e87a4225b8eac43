// Every text the panel shows, in Chinese and English, held as UTF-8: the interface text
// table (100 texts per language, index 0 to 99), the texts the panel adds to it
// (PanelText), and the few that read the same in both languages.
#pragma once

#include <array>
#include <string_view>

namespace screensetup {

inline constexpr int kUiTextCount = 100;
inline constexpr int kLanguageChinese = 0;
inline constexpr int kLanguageEnglish = 1;

using UiTextTable = std::array<std::string_view, kUiTextCount>;

// Where the texts of the panel's commands stand in the table.
enum UiTextIndex : int {
    UI_TEXT_TITLE = 1,  // the panel's title: its window and every box it opens
    UI_TEXT_IMPORT = 12,
    UI_TEXT_SAVE = 13,
    UI_TEXT_IMPORT_PICTURE = 43,
    UI_TEXT_COMMAND_SENT = 63,  // "%1 sent (%2 bytes) to %3"
    UI_TEXT_NAME_LINK_SETTINGS = 64,
    UI_TEXT_NAME_CLOCK = 65,
    UI_TEXT_NAME_DISPLAY_MODE = 66,
    UI_TEXT_NAME_TEXT_MESSAGE = 67,
    UI_TEXT_NAME_PICTURE_MESSAGE = 68,
    UI_TEXT_NAME_LOGO = 69,
    UI_TEXT_NAME_NO_SIGNAL = 70,
    UI_TEXT_NAME_LANGUAGE = 71,
    UI_TEXT_NOT_SENT = 72,           // "%1 not sent: %2"
    UI_TEXT_CANCELLED_AFTER = 73,    // "%1 cancelled after %2 of %3 bytes"
    UI_TEXT_PROGRESS = 74,           // "sent %1 of %2 bytes"
    UI_TEXT_FAILED_AFTER = 75,       // "%1 failed after %2 of %3 bytes: %4"
    UI_TEXT_PORT_BUSY = 76,          // "%1 is busy"
    UI_TEXT_PORT_NOT_OPENED = 77,    // "cannot open %1"
    UI_TEXT_CLOSE_DURING_SEND = 78,  // cancel the send, or wait and then close?
    UI_TEXT_CANCEL_SEND = 79,
    UI_TEXT_WAIT = 80,
    UI_TEXT_CLOSE_UNSAVED = 81,        // the message changed; close anyway?
    UI_TEXT_LOADED = 82,               // "loaded %1"
    UI_TEXT_SAVED = 83,                // "saved %1"
    UI_TEXT_FILE_UNUSABLE = 84,        // "cannot read or write %1"
    UI_TEXT_PICTURE_IMPORTED = 85,     // "imported %1"
    UI_TEXT_PICTURE_UNREADABLE = 86,   // "not imported: %1 is missing or unreadable"
    UI_TEXT_PICTURE_NOT_PICTURE = 87,  // "not imported: %1 is not a picture file"
    UI_TEXT_PICTURE_CUT_SHORT = 88,    // "... %1 is cut short (at byte %2)"
    UI_TEXT_PICTURE_TOO_LARGE = 89,    // "... %1 is %2 × %3, larger than 64 × 16 (use Fit)"
    UI_TEXT_PICTURE_UNSUPPORTED = 90,  // "... %1 is of an unsupported kind (%2)"
    UI_TEXT_PICTURE_DAMAGED = 91,      // "... %1 is damaged (%2)"
    UI_TEXT_PICTURES = 92,             // the file dialog's filter
    UI_TEXT_IMPORT_WINDOW = 93,        // the import window's title
    UI_TEXT_FIT = 94,
    UI_TEXT_INVERT = 95,
    UI_TEXT_CLEAR = 96,
    UI_TEXT_SAVE_AS_BMP = 97,
    UI_TEXT_PICTURE_SAVED = 98,      // "saved %1"
    UI_TEXT_PICTURE_NOT_SAVED = 99,  // "not saved: %1 cannot be written"
};

// The texts of one language: index 0 selects Chinese, any other value English.
UiTextTable LoadUiTextTable(int languageIndex);

// Texts beyond the table's hundred: words of Qt's file dialog that Qt's own translations
// lack or take from the system's language, and a port name's hint.
enum ExtraTextIndex : int {
    EXTRA_TEXT_TEXT_FILES,    // the message files' filter
    EXTRA_TEXT_ALL_FILES,     // the filter of any file
    EXTRA_TEXT_FOLDER,        // a folder's type
    EXTRA_TEXT_BYTES,         // "%1 bytes"
    EXTRA_TEXT_KIB,           // "%1 KiB"
    EXTRA_TEXT_MIB,           // "%1 MiB"
    EXTRA_TEXT_GIB,           // "%1 GiB"
    EXTRA_TEXT_NETWORK_PORT,  // "a network port is written %1"
    kExtraTextCount
};

// An extra text of one language (index 0 Chinese, any other value English).
std::string_view ExtraUiText(int languageIndex, ExtraTextIndex index);

// The texts beyond the table: the previews, the simulator's outcomes, refusals worded for
// the panel, the About box. %1, %2 ... are filled in where the text is shown.
enum class PanelText : int {
    NoPicture,            // a picture preview with nothing ready to send
    FrameOfBytes,         // "frame of %1 bytes"
    MissingGlyph,         // "%1 character in no font file"
    MissingGlyphs,        // "%1 characters in no font file"
    UnusableGlyph,        // "%1 character with an unusable glyph in %2"
    UnusableGlyphs,       // "%1 characters with an unusable glyph in %2"
    ListSeparator,        // between the phrases of one line
    SentBlank,            // after a sent message's status: " (%1, sent blank)"
    NotSendable,          // the text preview's refusal: "not sendable: %1"
    NotImported,          // an import's refused contrast or fineness: "not imported: %1"
    SimulatorSentOne,     // "sent %1 frame to %2"
    SimulatorSent,        // "sent %1 frames to %2"
    SimulatorFailedOne,   // "failed after %1 frame: %2"
    SimulatorFailed,      // "failed after %1 frames: %2"
    SimulatorNotStarted,  // "not started: %1"
    AboutTitle,
    AboutText,
    AboutOk,
    DemoPortTip,            // the tooltip of the demo's virtual screen in the port list
    ScreenBaudNotListed,    // "the screen's baud rate %1 is not one of its list"
    ScreenParityNotListed,  // "the screen's parity %1 is not one of its list"
    // Why a port could not be used, by the port layer's kind of failure; %1 the port.
    PortNoSuchDevice,
    PortPermissionDenied,
    PortUnsupported,
    PortWriteFailed,
    PortDeviceLost,
    WithDetail,    // a reason and the English detail it came with: "%1 (%2)"
    NotAPortName,  // "not a port name: %1 (%2)"
    // The port layer's fixed details and the core's refusals, said again in a language.
    ConnectionRefused,
    NotASerialDevice,
    NoPortNumber,
    NoPcBaud,
    DateNeedsNumbers,
    TimeNeedsNumbers,
    RefusalExceeds,              // "%1 %2 exceeds %3"
    RefusalNotInRange,           // "%1 %2 is not %3-%4"
    RefusalDayNotInMonth,        // "day %1 is not in month %2"
    RefusalDayNotInMonthOfYear,  // "day %1 is not in month %2 of %3"
    FieldYear,
    FieldMonth,
    FieldDay,
    FieldHour,
    FieldMinute,
    FieldSecond,
    FieldScrollSpeed,
    FieldSpacing,
    SimulatorStreaming,       // "weight simulator streaming to %1"
    SimulatorHoldsPort,       // "the weight simulator is using %1"
    RunningVirtualScreenTip,  // the tooltip of a running virtual screen in the port list
    // Profiles: the buttons, the file filter, and how opening and Send all ended.
    OpenProfile,         // "Open profile..."
    SaveProfile,         // "Save profile..."
    SendAll,             // "Send all"
    ProfileFiles,        // the profile files' filter
    ProfileRefused,      // "profile %1 refused: %2"
    ProfileMessageDots,  // a profile whose message is held as dots only
    AllGroups,           // what a refusal before Send all names: "all groups"
    SendAllSent,         // "all sent (%1 parts, %2 bytes) to %3"
    SendAllStopped,      // "%1; sent: %2; not sent: %3"
    NothingSent,         // the empty list of sent parts
    DialogOk,            // the import window's buttons
    DialogCancel,
    // The message's line breaks, drawn as a gap, told apart from characters no font file
    // holds; a message a profile cannot hold.
    LineBreakBlank,        // "the line break is sent as %1 blank columns"
    LineBreaksBlank,       // "%1 line breaks are sent as %2 blank columns"
    LineBreaksAfter,       // after the figures or the status: "; %1"
    ProfileLoneSurrogate,  // "%1 not saved: line %2, character %3 of the message (U+%4) ..."
    // A picture group's Set without an import, and the preview's note on a picture that
    // is not an import waiting to go out.
    SentWithoutPicture,   // "%1 sent without a picture: import one ... (%2 bytes to %3)"
    LogoPictureMode,      // what a logo Set in picture mode sends: "logo mode picture"
    NoSignalPictureMode,  // the same for the no-signal screen
    PictureSentNote,      // "sent"
    PictureNotSentNote,   // "not sent": the Set that took it was cancelled or failed
    // The send under way, from its first moment until the port is closed.
    Sending,             // the status line: "sending %1 to %2…"
    Cancelling,          // the status line: "cancelling %1…"
    ProgressOpening,     // the progress line before the frame is built: "opening %1…"
    ProgressCancelling,  // the progress line once Cancel was pressed: "cancelling…"
    // The questions' answers that give something up, and the profile's question.
    AnswerClose,             // close, the changed message unsaved
    AnswerOpen,              // open the profile over the changed message
    ProfileReplacesMessage,  // the message changed; open the profile anyway?
    Count
};

// A PanelText in a language: index 0 selects Chinese, any other value English.
std::string_view PanelTextOf(int languageIndex, PanelText text);

// The panel program's command line: its help and the errors it prints before any window
// opens, in English. %1, %2 ... are filled in where the text is printed.
enum class CommandLineText : int {
    Description,
    FontsOption,
    DemoOption,
    VirtualScreenOption,
    ScreenshotOption,
    LanguageOption,
    UnexpectedArgument,        // "unexpected argument: %1"
    ScreenshotNeedsFile,       // --screenshot with an empty name
    ScreenshotNotRegular,      // "--screenshot: %1", why the file is no regular file
    VirtualScreenNeedsDemo,    // --virtual-screen without --demo
    DemoWithScreenshot,        // --demo and --screenshot together
    LanguageNotKnown,          // "--language takes zh or en, not %1"
    LanguageNeedsScreenshot,   // --language without --screenshot
    ScreenshotNotWritten,      // "cannot write %1"
    NoDemo,                    // "no demo: %1"
    NoVirtualScreenProgram,    // none beside the panel or on PATH
    ProgramNotStarted,         // "cannot start %1: %2"
    NoDeviceAnnounced,         // "%1 announced no device"
    NoDeviceAnnouncedBecause,  // "%1 announced no device: %2"
    Count
};

std::string_view CommandLineTextOf(CommandLineText text);

// Texts that are not part of the table and read the same in both languages.
inline constexpr std::string_view kAboutMenuText = "关于 VORANT(&A)...";
inline constexpr std::string_view kLanguageLabelText = "语言项( Language )：";

}  // namespace screensetup
