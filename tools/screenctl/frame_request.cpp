/*
 * Turns command-line options into frames in two stages that share one FrameRequest.
 * AddFrameOptions binds the options of a FrameKind to fields of the request, and once CLI11 has
 * parsed the arguments BuildRequestedFrame reads those fields back and gives either frame bytes or
 * a refusal text. Both switch on the kind, so a request must be built with the kind whose options
 * were registered. Remarks that do not stop a frame are appended to notes, apart from the refusal.
 */
#include "tools/screenctl/frame_request.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "files/path_text.h"
#include "files/program_folder.h"
#include "files/regular_file.h"
#include "link/clock_format.h"
#include "link/number_text.h"
#include "link/settings_frames.h"
#include "picture/picture_slots.h"
#include "simulator/indicator_frames.h"
#include "text/font_folder.h"
#include "text/text_frame.h"
#include "tools/screenctl/picture_import.h"
#include "tools/screenctl/utf8.h"

namespace screensetup::screenctl {
namespace {

// Index options accept -1, a selector showing typed text instead of an item.
CLI::Range IndexRange(int last) {
    // Both ends are included: IndexRange(7) takes -1 to 7 and turns away 8.
    return CLI::Range(-1, last);
}

// Shared by the picture, logo and no-signal commands. No range check is attached to contrast or
// fineness: they stay text until BuildPictureFrame hands them to CheckImportParameters, so a value
// turned down there is a refused frame, not a usage error.
void AddPictureOptions(CLI::App& command, FrameRequest& request) {
    command.add_option("--picture,--bmp", request.picture,
                       "picture file to import: BMP of any kind, PNG, GIF, JPEG, ... (64 x 16 is "
                       "shown as drawn; a larger one needs --fit)");
    command.add_flag("--fit", request.fit,
                     "scale the picture to 64 x 16 first, keeping its shape, centred on white");
    command.add_option("--contrast", request.contrast, "effect level, 1-250")
        ->capture_default_str()
        ->check(WholeNumberCheck());
    command.add_option("--fineness", request.fineness, "picture area, 1-5")
        ->capture_default_str()
        ->check(WholeNumberCheck());
}

// Reads the picture of request into slot; refusal text when it cannot be used.
std::string ImportInto(PictureSlot& slot, const FrameRequest& request) {
    if (auto why = NotRegularFileReason(PathFromUtf8(*request.picture))) {
        return *why;
    }
    PictureOptions options;
    // Nothing is checked at this point; BuildPictureFrame must have put both texts through
    // CheckImportParameters before calling.
    options.contrast = static_cast<int>(LeadingInteger(request.contrast));
    options.fineness = static_cast<int>(LeadingInteger(request.fineness));
    options.fit = request.fit;
    const PictureImport import = ImportPicture(*request.picture, options);
    if (import.result != PICTURE_READ_OK) {
        return PictureRefusal(*request.picture, import.fault);
    }
    // The slot is touched only after a successful import, so a refusal leaves it as it was
    // constructed. The empty string returned below means success.
    slot.picture = PackPicture(import.image);
    slot.ready = true;
    return {};
}

}  // namespace

std::string PictureRefusal(const std::string& file, const PictureFault& fault) {
    std::string why = file + ": " + DescribePictureFault(fault);
    // Only the size fault gets the hint, since scaling cures no other kind.
    if (fault.kind == PictureFaultKind::TooLarge) {
        why += " (--fit scales it down)";
    }
    return why;
}

namespace {

FrameOutcome BuildPictureFrame(FrameKind kind, const FrameRequest& request, std::string& notes) {
    // Checked with or without a picture, so a mistyped value never passes unnoticed.
    if (std::string why = CheckImportParameters(request.contrast, request.fineness); !why.empty()) {
        return FrameOutcome::Refused(why);
    }
    // Without --picture this slot goes to the frame builder just as constructed, with ready not
    // set here.
    PictureSlot slot;
    if (request.picture) {
        // An import failure refuses the frame whatever the mode: logo --mode 0 with an unreadable
        // --picture is refused, although that mode would not send the picture.
        if (std::string why = ImportInto(slot, request); !why.empty()) {
            return FrameOutcome::Refused(why);
        }
    }
    switch (kind) {
        case FrameKind::Picture:
            return FrameOutcome::Built(TakePictureMessageFrame(slot));
        case FrameKind::Logo:
            // A picture the mode leaves out is no reason to refuse: logo --mode 1 --picture a.png
            // still yields a frame, with this note beside it.
            if (request.picture && request.pictureMode != LOGO_PICTURE) {
                notes += "note: the picture is sent only with --mode 2\n";
            }
            return FrameOutcome::Built(TakeLogoFrame(request.pictureMode, slot));
        // Stands for NoSignal, the only other kind BuildRequestedFrame passes to this function.
        default:
            if (request.picture && request.pictureMode != NO_SIGNAL_PICTURE) {
                notes += "note: the picture is sent only with --mode 3\n";
            }
            return FrameOutcome::Built(TakeNoSignalFrame(request.pictureMode, slot));
    }
}

FrameOutcome BuildTextFrame(const FrameRequest& request, std::string& notes) {
    const auto text = Utf8ToUtf16(request.text);
    if (!text) {
        return FrameOutcome::Refused("--text is not valid UTF-8");
    }
    // Left empty without --fonts, which leaves the choice to ChooseFontFolder among the working
    // directory and the installed folders.
    std::optional<std::filesystem::path> given;
    if (request.fonts) {
        given = PathFromUtf8(*request.fonts);
    }
    const auto folder = ChooseFontFolder(given, std::filesystem::current_path(),
                                         InstalledFontFolders(ProgramFolder()));
    TextFrameOutcome built = BuildTextMessageFrame(*text, folder);
    // Glyph problems are reported only for a frame that was built; after a refusal the refusal
    // text stands alone. Missing and unusable glyphs are counted apart, so one message can produce
    // both notes.
    if (built.outcome.built() && built.missingGlyphs > 0) {
        notes += "note: " + std::to_string(built.missingGlyphs) +
                 " character(s) are in no font file in " + PathToUtf8(folder) +
                 " and are drawn blank\n";
    }
    // However many records are unusable, only the first is described, which keeps this to one
    // line.
    if (built.outcome.built() && built.unusableGlyphs > 0) {
        notes += "note: " + std::to_string(built.unusableGlyphs) +
                 " character(s) have a glyph record that cannot be used and are drawn blank, "
                 "first " +
                 built.firstUnusable.Describe() + "\n";
    }
    // A member of a local is not moved implicitly on return, so std::move spares copying the
    // frame. It has to come last, because the notes above still read built.
    return std::move(built.outcome);
}

FrameOutcome BuildClockFrame(const FrameRequest& request) {
    std::optional<ClockTexts> now;
    // The clock is read once, and only if an option is missing. When both are missing, date and
    // time therefore come from the same reading and cannot straddle midnight; when both are given,
    // an unreadable clock does not matter.
    if (!request.date || !request.time) {
        now = FormatClockTextsNow();
        if (!now) {
            return FrameOutcome::Refused("the system clock cannot be read as local time");
        }
    }
    // now is dereferenced only for a missing option, and in that case the block above has filled
    // it or returned. With --date alone, the typed date goes out with the current time. Typed
    // texts are passed on unchanged.
    return BuildSetClockFrame(request.date ? *request.date : now->date,
                              request.time ? *request.time : now->time);
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can point out a FrameKind
// added without a text.
const char* FrameDescription(FrameKind kind) {
    switch (kind) {
        case FrameKind::Link:
            return "the screen's own baud rate and parity (CMD_LINK_SETTINGS)";
        case FrameKind::Clock:
            return "the screen's clock (CMD_SET_CLOCK)";
        case FrameKind::Mode:
            return "the display mode (CMD_DISPLAY_MODE)";
        case FrameKind::Language:
            return "the screen's language (CMD_LANGUAGE)";
        case FrameKind::Text:
            return "a scrolling text message drawn from the font files";
        case FrameKind::Picture:
            return "the message picture (CMD_PICTURE_MESSAGE)";
        case FrameKind::Logo:
            return "the start-up logo (CMD_LOGO)";
        case FrameKind::NoSignal:
            return "the no-signal screen (CMD_NO_SIGNAL)";
        case FrameKind::Indicator:
            return "one weighing-indicator frame of the weight simulator";
    }
    return "";
}

// These texts become the subcommand names under both frame and send, so changing one changes what
// users type, and no two may be the same.
const char* FrameKindName(FrameKind kind) {
    switch (kind) {
        case FrameKind::Link:
            return "link";
        case FrameKind::Clock:
            return "clock";
        case FrameKind::Mode:
            return "mode";
        case FrameKind::Language:
            return "language";
        case FrameKind::Text:
            return "text";
        case FrameKind::Picture:
            return "picture";
        case FrameKind::Logo:
            return "logo";
        case FrameKind::NoSignal:
            return "no-signal";
        case FrameKind::Indicator:
            return "indicator";
    }
    return "";
}

// Follows the CLI11 convention for validators: an empty string accepts the value, and any other
// string is the error shown to the user.
CLI::Validator ExistingFolderCheck() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::error_code error;
            // The overload with an error code reports trouble through the status instead of
            // throwing. A path whose status cannot be determined counts as not existing in the
            // test below, so it gets the same message as a missing one. Symbolic links are
            // followed.
            const auto status = std::filesystem::status(PathFromUtf8(text), error);
            if (!std::filesystem::exists(status)) {
                return "Directory does not exist: " + text;
            }
            if (!std::filesystem::is_directory(status)) {
                return "Directory is actually a file: " + text;
            }
            return {};
        },
        "DIR");
}

CLI::Validator ExistingFileCheck() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::error_code error;
            const auto status = std::filesystem::status(PathFromUtf8(text), error);
            if (!std::filesystem::exists(status)) {
                return "File does not exist: " + text;
            }
            // Only folders are turned away, so a device or a named pipe passes this check.
            if (std::filesystem::is_directory(status)) {
                return "File is actually a directory: " + text;
            }
            return {};
        },
        "FILE");
}

// CLI11 keeps references to the fields, so request must outlive the parse. Defaults shown in the
// help are captured from the field values at registration, which makes the initialisers in
// FrameRequest the single place to change them.
void AddFrameOptions(CLI::App& command, FrameKind kind, FrameRequest& request) {
    switch (kind) {
        case FrameKind::Link:
            command
                .add_option("--screen-baud", request.screenBaud,
                            "screen baud index: 0=600 1=1200 2=2400 3=4800 4=9600 5=14400 "
                            "6=19200 7=38400; -1 = no selection")
                ->check(WholeNumberCheck())
                ->check(IndexRange(7))
                ->capture_default_str();
            command
                .add_option("--screen-parity", request.screenParity,
                            "screen parity index 0-2 (the items even, odd, none); -1 = none chosen")
                ->check(WholeNumberCheck())
                ->check(IndexRange(2))
                ->capture_default_str();
            break;
        case FrameKind::Clock:
            // Neither option gets a default value: the field staying empty is how BuildClockFrame
            // knows to use the current date or time.
            command.add_option("--date", request.date, "date text yy-mm-dd (default: today)");
            command.add_option("--time", request.time, "time text hh:mm:ss (default: now)");
            break;
        case FrameKind::Mode:
            // Speed and spacing are kept as text with no range check here, so
            // BuildDisplayModeFrame has the say on their values. The indexes are limited during
            // parsing instead: --delay 6 is a usage error.
            command
                .add_option("--speed", request.speed, "scroll speed text, seconds per screen 2-6")
                ->capture_default_str()
                ->check(WholeNumberCheck());
            command
                .add_option("--delay", request.delay,
                            "weight-stable delay index: 0=10s 1=30s 2=60s 3=3min 4=5min 5=always")
                ->check(WholeNumberCheck())
                ->check(IndexRange(5))
                ->capture_default_str();
            command.add_option("--unit", request.unit, "unit index: 0=t 1=kg 2=none")
                ->check(WholeNumberCheck())
                ->check(IndexRange(2))
                ->capture_default_str();
            command.add_option("--spacing", request.spacing, "dots between looped items, 0-64")
                ->capture_default_str()
                ->check(WholeNumberCheck());
            command
                .add_option("--direction", request.direction,
                            "scroll direction index: 0=right to left 1=left to right")
                ->check(WholeNumberCheck())
                ->check(IndexRange(1))
                ->capture_default_str();
            command.add_flag("--show-date", request.showDate, "show the date line");
            command.add_flag("--show-time", request.showTime, "show the time line");
            command.add_flag("--show-calendar", request.showCalendar, "show the calendar line");
            break;
        case FrameKind::Language:
            // A positional argument, written without dashes. The plain range leaves out the -1
            // that IndexRange would let through.
            command.add_option("language", request.language, "0 = Chinese, 1 = English")
                ->required()
                ->check(WholeNumberCheck())
                ->check(CLI::Range(0, 1));
            break;
        case FrameKind::Text:
            command.add_option("--text", request.text, "the message, UTF-8")->required();
            command
                .add_option("--fonts", request.fonts,
                            "folder of TrueType01.txt ... TrueType10.txt (default: the working "
                            "directory when it holds any, else the installed set)")
                ->check(ExistingFolderCheck());
            break;
        case FrameKind::Picture:
            AddPictureOptions(command, request);
            break;
        case FrameKind::Logo:
            // Logo and no-signal store into the same pictureMode field but number their modes
            // differently: 2 is the picture here and 0kg there. The value therefore means
            // something only together with the kind.
            command
                .add_option("--mode", request.pictureMode,
                            "0 = maker's logo, 1 = no logo, 2 = the picture")
                ->required()
                ->check(WholeNumberCheck())
                ->check(CLI::Range(0, 2));
            AddPictureOptions(command, request);
            break;
        case FrameKind::NoSignal:
            command
                .add_option("--mode", request.pictureMode,
                            "0 = welcome, 1 = dashes, 2 = 0kg, 3 = the picture")
                ->required()
                ->check(WholeNumberCheck())
                ->check(CLI::Range(0, 3));
            AddPictureOptions(command, request);
            break;
        case FrameKind::Indicator:
            // Protocol and reading carry no range check; BuildIndicatorFrame decides whether the
            // pair has a frame, and a pair without one ends as a refusal.
            command.add_option("--protocol", request.protocol, "indicator protocol index 0-2")
                ->required()
                ->check(WholeNumberCheck());
            command
                .add_option("--reading", request.reading,
                            "reading index: 0=0.000 1=123 2=+1.23 3=-123 4=100000")
                ->required()
                ->check(WholeNumberCheck());
            break;
    }
}

// Builders that can refuse return a FrameOutcome, which is passed through as it is; those that
// return bare bytes are wrapped with Built. The send command has this called during a session on
// its worker thread and prints notes only after joining it.
FrameOutcome BuildRequestedFrame(FrameKind kind, const FrameRequest& request, std::string& notes) {
    switch (kind) {
        case FrameKind::Link:
            return FrameOutcome::Built(
                BuildLinkSettingsFrame(request.screenBaud, request.screenParity));
        case FrameKind::Clock:
            return BuildClockFrame(request);
        case FrameKind::Mode: {
            DisplayModeValues values;
            values.scrollSpeedText = request.speed;
            values.stableDelayIndex = request.delay;
            values.unitIndex = request.unit;
            values.spacingText = request.spacing;
            values.showDate = request.showDate;
            values.showTime = request.showTime;
            values.showCalendar = request.showCalendar;
            values.directionIndex = request.direction;
            return BuildDisplayModeFrame(values);
        }
        case FrameKind::Language:
            return FrameOutcome::Built(BuildLanguageFrame(request.language));
        case FrameKind::Text:
            return BuildTextFrame(request, notes);
        case FrameKind::Picture:
        case FrameKind::Logo:
        case FrameKind::NoSignal:
            return BuildPictureFrame(kind, request, notes);
        case FrameKind::Indicator: {
            auto frame = BuildIndicatorFrame(request.protocol, request.reading);
            // An empty result means the pair has no frame, so both numbers are named in the
            // refusal.
            if (!frame) {
                return FrameOutcome::Refused("no indicator frame for protocol " +
                                             std::to_string(request.protocol) + ", reading " +
                                             std::to_string(request.reading));
            }
            return FrameOutcome::Built(std::move(*frame));
        }
    }
    // Each listed kind returns above, so only a value outside the enumeration gets here.
    return FrameOutcome::Refused("unknown frame");
}

}  // namespace screensetup::screenctl
