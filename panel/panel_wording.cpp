/*
 * Words the panel's results for the operator: sends, simulator runs, message previews and picture
 * imports. Each sentence is a pattern looked up by language, whose numbered places FillText fills
 * with figures, names or a nested phrase. DescribeSend and DescribeSimulation choose the pattern
 * by how the run ended and get the reason from RefusalText or PortFailureText. Those two return
 * English reasons unchanged unless the language is Chinese; then they recognise the English
 * wording and rebuild it. The exact English wording is therefore an input here, and a reason whose
 * wording changes elsewhere shows up in English inside a Chinese sentence.
 */
#include "panel/panel_wording.h"

#include <cstddef>
#include <optional>
#include <regex>
#include <vector>

#include "link/number_text.h"
#include "panel/refusal_wording.h"
#include "panel/ui_texts.h"
#include "port/port_name.h"

namespace screensetup {
namespace {

std::string Count(std::size_t count) {
    return FormatCount(count);
}

// The separator goes between parts only, so no parts give an empty string and a single part comes
// back unchanged.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

// What of a message is drawn blank, a phrase for each kind, line breaks apart. Empty when
// nothing is.
std::vector<std::string> BlankGlyphPhrases(int language, const TextFrameOutcome& built) {
    std::vector<std::string> phrases;
    // Units of line breaks are taken out of the missing glyphs because LineBreakNote tells of
    // them. With 5 missing and 2 from line breaks the phrase says 3; with 2 and 2 there is no
    // phrase. The comparison also keeps the unsigned subtraction from wrapping round.
    if (built.missingGlyphs > built.blankLineBreakUnits) {
        const std::size_t n = built.missingGlyphs - built.blankLineBreakUnits;
        phrases.push_back(
            FillText(UiText(language, n == 1 ? PanelText::MissingGlyph : PanelText::MissingGlyphs),
                     {std::to_string(n)}));
    }
    if (built.unusableGlyphs > 0) {
        const std::size_t n = built.unusableGlyphs;
        // However many glyphs are unusable, only the first one's file is named.
        phrases.push_back(FillText(
            UiText(language, n == 1 ? PanelText::UnusableGlyph : PanelText::UnusableGlyphs),
            {std::to_string(n), built.firstUnusable.FileName()}));
    }
    return phrases;
}

// The gap the message's line breaks leave, after the figures: "; the line break is sent as
// 16 blank columns". Empty when no line break is drawn blank.
std::string LineBreakNote(int language, const TextFrameOutcome& built) {
    const std::size_t breaks = built.blankLineBreaks;
    if (breaks == 0) {
        return {};
    }
    const std::string columns = Count(built.blankLineBreakColumns);
    // The two patterns number their places differently: for one break %1 is the columns, for
    // several %1 is the breaks and %2 the columns.
    const std::string phrase =
        breaks == 1
            ? FillText(UiText(language, PanelText::LineBreakBlank), {columns})
            : FillText(UiText(language, PanelText::LineBreaksBlank), {Count(breaks), columns});
    return FillText(UiText(language, PanelText::LineBreaksAfter), {phrase});
}

// The port layer's and the core's reasons are English; in another language a reason of a
// known form is said again in that language with its figures, and a detail of no known
// form is kept as written inside the language's own words.
std::string KnownPhrase(int language, std::string_view english) {
    for (const PanelText text :
         {PanelText::ConnectionRefused, PanelText::NotASerialDevice, PanelText::NoPortNumber,
          PanelText::NoPcBaud, PanelText::DateNeedsNumbers, PanelText::TimeNeedsNumbers}) {
        // The match is against the English entry of the same table, character for character, so
        // that entry has to stay equal to the reason as it is raised. Anything unmatched is
        // returned in English.
        if (english == PanelTextOf(kLanguageEnglish, text)) {
            return UiText(language, text);
        }
    }
    return std::string(english);
}

std::string FieldName(int language, const std::string& english) {
    for (const PanelText text :
         {PanelText::FieldYear, PanelText::FieldMonth, PanelText::FieldDay, PanelText::FieldHour,
          PanelText::FieldMinute, PanelText::FieldSecond, PanelText::FieldScrollSpeed,
          PanelText::FieldSpacing}) {
        // The same lookup as in KnownPhrase, for the field names that RefusalText's patterns
        // capture. An unknown name stays in English while the sentence around it is still
        // translated.
        if (english == PanelTextOf(kLanguageEnglish, text)) {
            return UiText(language, text);
        }
    }
    return english;
}

// text without prefix when it starts with it; none when it does not.
std::optional<std::string> After(std::string_view text, std::string_view prefix) {
    // substr shortens its result when text is shorter than prefix, so the comparison then simply
    // fails. A text equal to prefix gives an empty string, which is not the same as no match.
    if (text.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    return std::string(text.substr(prefix.size()));
}

}  // namespace

std::string RefusalText(int language, const std::string& refusal) {
    if (language != kLanguageChinese) {
        return refusal;
    }
    // The patterns are static so that they are compiled once, at the first Chinese refusal. The
    // figures stay text and are never converted, so their size does not matter. "spacing 300
    // exceeds 255" is split into "spacing", "300" and "255".
    static const std::regex exceeds(R"(^([a-z ]+) (-?\d+) exceeds (\d+)$)");
    static const std::regex notIn(R"(^([a-z ]+) (-?\d+) is not (\d+)-(\d+)$)");
    static const std::regex day(R"(^day (\d+) is not in month (\d+)(?: of (\d+))?$)");
    std::smatch m;
    // The third group is optional: "day 30 is not in month 2" leaves m[3] unmatched and takes the
    // wording without a year, while "day 29 is not in month 2 of 23" fills it. The three patterns
    // cannot match the same text, so their order decides nothing.
    if (std::regex_match(refusal, m, day)) {
        return m[3].matched ? FillText(UiText(language, PanelText::RefusalDayNotInMonthOfYear),
                                       {m[1].str(), m[2].str(), m[3].str()})
                            : FillText(UiText(language, PanelText::RefusalDayNotInMonth),
                                       {m[1].str(), m[2].str()});
    }
    if (std::regex_match(refusal, m, exceeds)) {
        // The str() temporaries live until the end of this statement, and FillText returns a
        // string of its own, so the views passed to it do not dangle.
        return FillText(UiText(language, PanelText::RefusalExceeds),
                        {FieldName(language, m[1].str()), m[2].str(), m[3].str()});
    }
    if (std::regex_match(refusal, m, notIn)) {
        return FillText(UiText(language, PanelText::RefusalNotInRange),
                        {FieldName(language, m[1].str()), m[2].str(), m[3].str(), m[4].str()});
    }
    // An empty optional means the refusal is not of a form known there, and the search goes on to
    // the fixed phrases.
    if (std::optional<std::string> reading = ReadingRefusalText(language, refusal)) {
        return *reading;
    }
    return KnownPhrase(language, refusal);
}

// Replaces %1 to %9 by the arguments, counted from 1, in any order and as often as they occur: "%2
// of %1" with "a" and "b" gives "b of a". The pattern is read once and inserted text is not
// scanned again, so a file name containing "%1" stays intact. Only one digit is read, so "%10" is
// the first argument followed by "0".
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string filled;
    filled.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A place with no argument falls through and is copied as it stands, as is a % at the
            // end of the pattern.
            if (n < arguments.size()) {
                filled += *(arguments.begin() + n);
                // Steps over the digit; the loop's own increment has stepped over only one of the
                // two characters.
                ++i;
                continue;
            }
        }
        filled += pattern[i];
    }
    return filled;
}

// Takes a position in the language's text table, which the caller must keep within the table; the
// overload below takes a PanelText instead.
std::string UiText(int language, int index) {
    return std::string(LoadUiTextTable(language)[static_cast<std::size_t>(index)]);
}

std::string UiText(int language, PanelText text) {
    return std::string(PanelTextOf(language, text));
}

std::string DescribeSend(int language, int commandName, const SendResult& sent,
                         const std::string& portName) {
    // Every outcome starts with the command it tells of.
    const SessionOutcome& outcome = sent.outcome;
    const std::string command = UiText(language, commandName);
    // Cancellation is tested before the stage, so a cancelled send is told as such whatever stage
    // it carries, with the bytes that had gone out of the frame's length.
    if (sent.cancelled) {
        return FillText(UiText(language, UI_TEXT_CANCELLED_AFTER),
                        {command, Count(outcome.bytesWritten), Count(outcome.frameLength)});
    }
    switch (outcome.stage) {
        case SessionOutcome::Stage::Sent:
            return FillText(UiText(language, UI_TEXT_COMMAND_SENT),
                            {command, Count(outcome.bytesWritten), portName});
        // A refusal carries its reason as text in outcome.refusal; the failures of the port carry
        // theirs in outcome.error.
        case SessionOutcome::Stage::Refused:
            return FillText(UiText(language, UI_TEXT_NOT_SENT),
                            {command, RefusalText(language, outcome.refusal)});
        case SessionOutcome::Stage::WriteFailed:
            return FillText(UiText(language, UI_TEXT_FAILED_AFTER),
                            {command, Count(outcome.bytesWritten), Count(outcome.frameLength),
                             PortFailureText(language, outcome.error, portName)});
        // These cases leave the switch for the shared "not sent" sentence below, which gives the
        // port's error as the reason.
        case SessionOutcome::Stage::Cancelled:  // told above
        case SessionOutcome::Stage::NotOpened:
        case SessionOutcome::Stage::NotConfigured:
            break;
    }
    return FillText(UiText(language, UI_TEXT_NOT_SENT),
                    {command, PortFailureText(language, outcome.error, portName)});
}

std::string ProgressLine(int language, std::size_t written, std::size_t total) {
    return FillText(UiText(language, UI_TEXT_PROGRESS), {Count(written), Count(total)});
}

std::string PortFailureText(int language, const PortError& error, const std::string& portName) {
    // The port layer words its errors in English: "NAME: no such device", "NAME is busy",
    // "not a port name: NAME (problem)". In Chinese the kind of error is told, with the
    // detail the port layer gave when it is more than the kind's own words.
    if (language != kLanguageChinese) {
        return error.message;
    }
    const std::string& message = error.message;
    // A bad name is handled apart because its reason stands in brackets after the name, not after
    // a colon.
    if (error.kind == PortErrorKind::BadName) {
        // From "not a port name: X1 (reason)" with portName "X1", After leaves "reason)"; the
        // closing bracket is dropped and the rest goes to KnownPhrase. The name must be spelt as
        // in the message, otherwise the whole message is used as the detail.
        std::optional<std::string> problem = After(message, "not a port name: " + portName + " (");
        if (problem && !problem->empty() && problem->back() == ')') {
            problem->pop_back();
            return FillText(UiText(language, PanelText::NotAPortName),
                            {portName, KnownPhrase(language, *problem)});
        }
        return FillText(UiText(language, PanelText::NotAPortName), {portName, message});
    }
    // Count serves as the mark for "no PanelText chosen"; the sentence then comes from tableText.
    // Kinds without a case of their own keep these starting values. generic holds the English
    // words that say no more than the kind itself, so that they are not repeated as a detail.
    PanelText phrase = PanelText::Count;
    int tableText = UI_TEXT_PORT_NOT_OPENED;
    std::string_view generic = "cannot be used";
    switch (error.kind) {
        case PortErrorKind::NotFound:
            phrase = PanelText::PortNoSuchDevice;
            generic = "no such device";
            break;
        case PortErrorKind::Busy:
            tableText = UI_TEXT_PORT_BUSY;
            // The detail of a busy port is cut after " is busy: " further down, which already
            // removes the kind's own words, so there is nothing generic left to compare.
            generic = "";
            break;
        case PortErrorKind::PermissionDenied:
            phrase = PanelText::PortPermissionDenied;
            generic = "permission denied: add your user to the group that owns the device";
            break;
        case PortErrorKind::Unsupported:
            phrase = PanelText::PortUnsupported;
            generic = "the device refuses the line settings";
            break;
        case PortErrorKind::WriteFailed:
            phrase = PanelText::PortWriteFailed;
            generic = "write failed";
            break;
        case PortErrorKind::DeviceLost:
            phrase = PanelText::PortDeviceLost;
            generic = "the device was disconnected";
            break;
        default:
            break;
    }
    std::string failure = FillText(
        phrase == PanelText::Count ? UiText(language, tableText) : UiText(language, phrase),
        {portName});
    // The detail: what follows the port's name, less the network name's hint told below.
    std::string detail = After(message, portName + ": ").value_or("");
    // A busy message has words between the name and the colon, so the general cut finds nothing in
    // it. A plain "COM3 is busy" gives an empty detail.
    if (error.kind == PortErrorKind::Busy) {
        detail = After(message, portName + " is busy: ").value_or("");
    }
    // The hint has to go before the comparison with generic: "no such device; a network port is
    // written ..." becomes "no such device", which then counts as no extra detail.
    if (const std::size_t hint = detail.find("; a network port is written ");
        hint != std::string::npos) {
        detail.erase(hint);
    }
    // "COM3: no such device" ends with the translated sentence alone; a tail that says more is
    // added to it, translated when KnownPhrase has it.
    if (!detail.empty() && detail != generic) {
        failure = FillText(UiText(language, PanelText::WithDetail),
                           {failure, KnownPhrase(language, detail)});
    }
    // Tells the hint removed above in the panel's language, with the name MeantNetworkName
    // returns; an empty name adds nothing. The full-width semicolon fits because only Chinese gets
    // this far.
    if (const std::string meant = MeantNetworkName(portName); !meant.empty()) {
        failure +=
            "；" + FillText(std::string(ExtraUiText(language, EXTRA_TEXT_NETWORK_PORT)), {meant});
    }
    return failure;
}

std::string DescribeSimulation(int language, const SimulationOutcome& outcome,
                               const std::string& portName) {
    // As with the commands, the port layer's English reasons are kept where they explain
    // a refusal or a failed write.
    const std::size_t frames = outcome.framesSent;
    // Zero frames take the plural wording, as any count other than one does.
    const bool one = frames == 1;
    switch (outcome.end) {
        case SimulationOutcome::End::Stopped:
            return FillText(
                UiText(language, one ? PanelText::SimulatorSentOne : PanelText::SimulatorSent),
                {Count(frames), portName});
        // A failed write still tells how many frames had gone out, followed by the port's reason.
        case SimulationOutcome::End::WriteFailed:
            return FillText(
                UiText(language, one ? PanelText::SimulatorFailedOne : PanelText::SimulatorFailed),
                {Count(frames), PortFailureText(language, outcome.error, portName)});
        case SimulationOutcome::End::Refused:
            return FillText(UiText(language, PanelText::SimulatorNotStarted),
                            {RefusalText(language, outcome.refusal)});
        // A port that did not open or take its settings shares the "not started" pattern with a
        // refusal, but its reason comes from outcome.error.
        case SimulationOutcome::End::NotOpened:
        case SimulationOutcome::End::NotConfigured:
            break;
    }
    return FillText(UiText(language, PanelText::SimulatorNotStarted),
                    {PortFailureText(language, outcome.error, portName)});
}

std::string TextPreviewLine(int language, const TextFrameOutcome& built) {
    const CommandFrame& frame = built.outcome.frame;
    // A message that could not be built has no frame to measure, so the line holds the refusal
    // alone.
    if (!built.outcome.built()) {
        return FillText(UiText(language, PanelText::NotSendable), {built.outcome.refusal});
    }
    std::vector<std::string> parts = {
        FillText(UiText(language, PanelText::FrameOfBytes), {std::to_string(frame.size())})};
    // The phrases are moved out of a temporary list that lives until the loop ends, which is why
    // the reference is not const.
    for (std::string& phrase : BlankGlyphPhrases(language, built)) {
        parts.push_back(std::move(phrase));
    }
    // The line break note is added after the joined parts, not as one of them, because its pattern
    // brings its own lead-in.
    return Join(parts, UiText(language, PanelText::ListSeparator)) + LineBreakNote(language, built);
}

// Tells after a send what TextPreviewLine tells before it, without the frame size. The result is
// empty when nothing was drawn blank, and the line break note can stand in it alone.
std::string SentBlankNote(int language, const TextFrameOutcome& built) {
    const std::vector<std::string> phrases = BlankGlyphPhrases(language, built);
    std::string note;
    if (!phrases.empty()) {
        note = FillText(UiText(language, PanelText::SentBlank),
                        {Join(phrases, UiText(language, PanelText::ListSeparator))});
    }
    return note + LineBreakNote(language, built);
}

std::string ImportRefusal(int language, std::string_view refusal) {
    return FillText(UiText(language, PanelText::NotImported), {refusal});
}

// Which fields of fault are read depends on its kind: the sizes for CutShort, width and height for
// TooLarge, and the detail for Unsupported and for the damaged wording at the end.
std::string PictureRefusal(int language, std::string_view fileName, const PictureFault& fault) {
    switch (fault.kind) {
        case PictureFaultKind::Unreadable:
            return FillText(UiText(language, UI_TEXT_PICTURE_UNREADABLE), {fileName});
        case PictureFaultKind::NotPicture:
            return FillText(UiText(language, UI_TEXT_PICTURE_NOT_PICTURE), {fileName});
        case PictureFaultKind::CutShort: {
            std::string where = std::to_string(fault.fileSize);
            // A needed size of 0 is left out: a file of 120 bytes gives "120", or "120/512" when
            // 512 are needed.
            if (fault.needed > 0) {
                where.append("/").append(std::to_string(fault.needed));
            }
            return FillText(UiText(language, UI_TEXT_PICTURE_CUT_SHORT), {fileName, where});
        }
        case PictureFaultKind::TooLarge:
            return FillText(UiText(language, UI_TEXT_PICTURE_TOO_LARGE),
                            {fileName, std::to_string(fault.width), std::to_string(fault.height)});
        case PictureFaultKind::Unsupported:
            return FillText(UiText(language, UI_TEXT_PICTURE_UNSUPPORTED),
                            {fileName, fault.detail});
        // Both kinds leave the switch for the damaged wording, so a fault of kind None would be
        // told as damage too.
        case PictureFaultKind::Corrupt:
        case PictureFaultKind::None:
            break;
    }
    return FillText(UiText(language, UI_TEXT_PICTURE_DAMAGED), {fileName, fault.detail});
}

}  // namespace screensetup
