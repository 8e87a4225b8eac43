#include "panel/panel_wording.h"

#include <cstddef>
#include <vector>

#include "link/number_text.h"
#include "panel/ui_texts.h"
#include "port/port_name.h"

namespace screensetup {
namespace {

std::string Count(std::size_t count) {
    return FormatCount(count);
}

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

// What of a message is drawn blank, a phrase for each kind. Empty when nothing is.
std::vector<std::string> BlankGlyphPhrases(int language, const TextFrameOutcome& built) {
    std::vector<std::string> phrases;
    if (built.missingGlyphs > 0) {
        const std::size_t n = built.missingGlyphs;
        phrases.push_back(
            FillText(UiText(language, n == 1 ? PanelText::MissingGlyph : PanelText::MissingGlyphs),
                     {std::to_string(n)}));
    }
    if (built.unusableGlyphs > 0) {
        const std::size_t n = built.unusableGlyphs;
        phrases.push_back(FillText(
            UiText(language, n == 1 ? PanelText::UnusableGlyph : PanelText::UnusableGlyphs),
            {std::to_string(n), built.firstUnusable.FileName()}));
    }
    return phrases;
}

}  // namespace

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string filled;
    filled.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < arguments.size()) {
                filled += *(arguments.begin() + n);
                ++i;
                continue;
            }
        }
        filled += pattern[i];
    }
    return filled;
}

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
    if (sent.cancelled) {
        return FillText(UiText(language, UI_TEXT_CANCELLED_AFTER),
                        {command, Count(outcome.bytesWritten), Count(outcome.frameLength)});
    }
    switch (outcome.stage) {
        case SessionOutcome::Stage::Sent:
            return FillText(UiText(language, UI_TEXT_COMMAND_SENT),
                            {command, Count(outcome.bytesWritten), portName});
        case SessionOutcome::Stage::Refused:
            return FillText(UiText(language, UI_TEXT_NOT_SENT), {command, outcome.refusal});
        case SessionOutcome::Stage::WriteFailed:
            return FillText(UiText(language, UI_TEXT_FAILED_AFTER),
                            {command, Count(outcome.bytesWritten), Count(outcome.frameLength),
                             outcome.error.message});
        case SessionOutcome::Stage::Cancelled:  // told above
        case SessionOutcome::Stage::NotOpened:
        case SessionOutcome::Stage::NotConfigured:
            break;
    }
    // A name that names no port is the operator's slip, said as it is.
    const std::string failure = outcome.error.kind == PortErrorKind::BadName
                                    ? outcome.error.message
                                    : PortFailureText(language, outcome.error, portName);
    return FillText(UiText(language, UI_TEXT_NOT_SENT), {command, failure});
}

std::string ProgressLine(int language, std::size_t written, std::size_t total) {
    return FillText(UiText(language, UI_TEXT_PROGRESS), {Count(written), Count(total)});
}

std::string PortFailureText(int language, const PortError& error, const std::string& portName) {
    // The port layer words its errors in English; in Chinese the kind of error is told.
    if (language != kLanguageChinese) {
        return error.message;
    }
    std::string failure =
        FillText(UiText(language, error.kind == PortErrorKind::Busy ? UI_TEXT_PORT_BUSY
                                                                    : UI_TEXT_PORT_NOT_OPENED),
                 {portName});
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
    const bool one = frames == 1;
    switch (outcome.end) {
        case SimulationOutcome::End::Stopped:
            return FillText(
                UiText(language, one ? PanelText::SimulatorSentOne : PanelText::SimulatorSent),
                {Count(frames), portName});
        case SimulationOutcome::End::WriteFailed:
            return FillText(
                UiText(language, one ? PanelText::SimulatorFailedOne : PanelText::SimulatorFailed),
                {Count(frames), outcome.error.message});
        case SimulationOutcome::End::Refused:
            return FillText(UiText(language, PanelText::SimulatorNotStarted), {outcome.refusal});
        case SimulationOutcome::End::NotOpened:
        case SimulationOutcome::End::NotConfigured:
            break;
    }
    if (outcome.error.kind == PortErrorKind::BadName) {
        return outcome.error.message;
    }
    return FillText(UiText(language, PanelText::SimulatorNotStarted),
                    {PortFailureText(language, outcome.error, portName)});
}

std::string TextPreviewLine(int language, const TextFrameOutcome& built) {
    const CommandFrame& frame = built.outcome.frame;
    if (!built.outcome.built()) {
        return FillText(UiText(language, PanelText::NotSendable), {built.outcome.refusal});
    }
    std::vector<std::string> parts = {
        FillText(UiText(language, PanelText::FrameOfBytes), {std::to_string(frame.size())})};
    for (std::string& phrase : BlankGlyphPhrases(language, built)) {
        parts.push_back(std::move(phrase));
    }
    return Join(parts, UiText(language, PanelText::ListSeparator));
}

std::string SentBlankNote(int language, const TextFrameOutcome& built) {
    const std::vector<std::string> phrases = BlankGlyphPhrases(language, built);
    if (phrases.empty()) {
        return {};
    }
    return FillText(UiText(language, PanelText::SentBlank),
                    {Join(phrases, UiText(language, PanelText::ListSeparator))});
}

std::string ImportRefusal(int language, std::string_view refusal) {
    return FillText(UiText(language, PanelText::NotImported), {refusal});
}

}  // namespace screensetup
