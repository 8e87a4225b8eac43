#include "panel/panel_model.h"

#include <utility>

#include "link/settings_frames.h"
#include "picture/picture_slots.h"

namespace screensetup {
namespace {

FrameBuilder Built(CommandFrame frame) {
    return [frame = std::move(frame)] { return FrameOutcome::Built(frame); };
}

}  // namespace

int CommandNameText(PanelCommand command) {
    switch (command) {
        case PanelCommand::LinkSettings:
            return UI_TEXT_NAME_LINK_SETTINGS;
        case PanelCommand::Clock:
            return UI_TEXT_NAME_CLOCK;
        case PanelCommand::DisplayMode:
            return UI_TEXT_NAME_DISPLAY_MODE;
        case PanelCommand::TextMessage:
            return UI_TEXT_NAME_TEXT_MESSAGE;
        case PanelCommand::PictureMessage:
            return UI_TEXT_NAME_PICTURE_MESSAGE;
        case PanelCommand::Logo:
            return UI_TEXT_NAME_LOGO;
        case PanelCommand::NoSignal:
            return UI_TEXT_NAME_NO_SIGNAL;
        case PanelCommand::Language:
            return UI_TEXT_NAME_LANGUAGE;
    }
    return UI_TEXT_NAME_LANGUAGE;
}

CommandPlan PlanCommand(PanelCommand command, const PanelValues& values,
                        const std::filesystem::path& fontFolder, int languageChoice) {
    CommandPlan plan;
    plan.request.portName = values.link.port.text;
    plan.request.pcBaudIndex = values.link.pcBaud.index;
    switch (command) {
        case PanelCommand::LinkSettings:
            plan.build = Built(BuildLinkSettingsFrame(values.link.screenBaud.index,
                                                      values.link.screenParity.index));
            break;
        case PanelCommand::Clock:
            plan.build = [date = values.clock.date, time = values.clock.time] {
                return BuildSetClockFrame(date, time);
            };
            break;
        case PanelCommand::DisplayMode: {
            const DisplayModeGroup& group = values.displayMode;
            DisplayModeValues mode;
            mode.scrollSpeedText = group.scrollSpeed.text;
            mode.stableDelayIndex = group.stableDelay.index;
            mode.unitIndex = group.unit.index;
            mode.spacingText = group.spacing;
            mode.showDate = group.showDate;
            mode.showTime = group.showTime;
            mode.showCalendar = group.showCalendar;
            mode.directionIndex = group.direction.index;
            plan.build = [mode] { return BuildDisplayModeFrame(mode); };
            break;
        }
        case PanelCommand::TextMessage:
            plan.request.modemLinesOff = true;  // the text message holds DTR and RTS off
            plan.build = [text = values.message.text, fontFolder] {
                return BuildTextMessageFrame(text, fontFolder).outcome;
            };
            break;
        case PanelCommand::PictureMessage:
            plan.build = Built(BuildPictureMessageFrame(values.pictureMessage.slot));
            break;
        case PanelCommand::Logo:
            plan.build = Built(BuildLogoFrame(values.logo.mode, values.logo.picture.slot));
            break;
        case PanelCommand::NoSignal:
            plan.build =
                Built(BuildNoSignalFrame(values.noSignal.mode, values.noSignal.picture.slot));
            break;
        case PanelCommand::Language:
            plan.build = Built(BuildLanguageFrame(languageChoice));
            break;
    }
    return plan;
}

PanelModel::PanelModel(Setup setup)
    : setup_(std::move(setup)),
      values_(StartupValues()),
      self_(std::make_shared<PanelModel*>(this)) {
    if (setup_.pause == nullptr) {
        ownPause_ = std::make_unique<SleepPause>();
        setup_.pause = ownPause_.get();
    }
}

PanelModel::~PanelModel() {
    stop_.request_stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool PanelModel::Press(PanelCommand command, int languageChoice) {
    if (sending_) {
        return false;
    }
    CommandPlan plan = PlanCommand(command, values_, setup_.fonts, languageChoice);
    // The builders that change the panel once the port is set up keep what they built
    // where Finish reads it: the slot the Set takes its picture from, the text's figures.
    sentSlot_.reset();
    sentText_.reset();
    if (command == PanelCommand::PictureMessage || command == PanelCommand::Logo ||
        command == PanelCommand::NoSignal) {
        const SlotKind kind = command == PanelCommand::Logo       ? SlotKind::Logo
                              : command == PanelCommand::NoSignal ? SlotKind::NoSignal
                                                                  : SlotKind::Message;
        sentSlot_ = std::make_shared<PictureSlot>(Picture(kind).slot);
        const int mode = kind == SlotKind::Logo       ? values_.logo.mode
                         : kind == SlotKind::NoSignal ? values_.noSignal.mode
                                                      : 0;
        plan.build = [kind, mode, slot = sentSlot_] {
            switch (kind) {
                case SlotKind::Logo:
                    return FrameOutcome::Built(TakeLogoFrame(mode, *slot));
                case SlotKind::NoSignal:
                    return FrameOutcome::Built(TakeNoSignalFrame(mode, *slot));
                case SlotKind::Message:
                    break;
            }
            return FrameOutcome::Built(TakePictureMessageFrame(*slot));
        };
    } else if (command == PanelCommand::TextMessage) {
        sentText_ = std::make_shared<TextFrameOutcome>();
        plan.build = [text = values_.message.text, fonts = setup_.fonts, built = sentText_] {
            *built = BuildTextMessageFrame(text, fonts);
            return built->outcome;
        };
    }
    languageChoice_ = languageChoice;
    sentPort_ = plan.request.portName;
    sending_ = true;
    stop_ = std::stop_source();
    if (listener_.sendStarted) {
        listener_.sendStarted();
    }
    const std::weak_ptr<PanelModel*> model = self_;
    worker_ = std::thread([this, model, command, plan = std::move(plan), stop = stop_.get_token(),
                           makePort = setup_.makePort, pause = setup_.pause, post = setup_.post] {
        SendResult result;
        bool portSetUp = false;
        // The port lives and dies on this thread, the one that uses it.
        if (std::unique_ptr<SerialPort> port = makePort ? makePort() : nullptr) {
            SerialSession session(*port, *pause);
            const auto builder = [&] {
                portSetUp = true;
                return plan.build();
            };
            const auto progressed = [&](std::size_t written, std::size_t total) {
                post([model, written, total] {
                    if (const auto alive = model.lock()) {
                        PanelModel& self = **alive;
                        if (self.sending_ && self.listener_.sendProgress) {
                            self.listener_.sendProgress(written, total);
                        }
                    }
                });
            };
            result.outcome = session.Run(plan.request, builder, progressed, stop);
        } else {
            result.outcome.stage = SessionOutcome::Stage::NotOpened;
            result.outcome.error =
                MakePortError(PortErrorKind::Other, plan.request.portName, "no port to open");
        }
        result.portSetUp = portSetUp;
        result.cancelled = result.outcome.cancelled();
        post([model, command, result] {
            if (const auto alive = model.lock()) {
                (**alive).Finish(command, result);
            }
        });
    });
    return true;
}

void PanelModel::Cancel() {
    if (sending_) {
        stop_.request_stop();
    }
}

std::string PanelModel::ProgressText(std::size_t written, std::size_t total) const {
    return ProgressLine(values_.language, written, total);
}

void PanelModel::Finish(PanelCommand command, const SendResult& result) {
    if (worker_.joinable()) {
        worker_.join();
    }
    sending_ = false;
    if (result.portSetUp) {
        switch (command) {
            case PanelCommand::LinkSettings:
                // The next session talks at the rate the screen now listens at.
                values_.link.pcBaud = ChosenItem(SelectorItems(SelectorId::PcBaud, Language()),
                                                 values_.link.screenBaud.index);
                break;
            case PanelCommand::PictureMessage:
            case PanelCommand::Logo:
            case PanelCommand::NoSignal: {
                // An import goes out once.
                const SlotKind kind = command == PanelCommand::Logo       ? SlotKind::Logo
                                      : command == PanelCommand::NoSignal ? SlotKind::NoSignal
                                                                          : SlotKind::Message;
                Picture(kind).slot = *sentSlot_;
                break;
            }
            case PanelCommand::Language:
                ShowLanguage(languageChoice_);
                break;
            default:
                break;
        }
    }
    status_ = DescribeSend(Language(), CommandNameText(command), result, sentPort_);
    if (command == PanelCommand::TextMessage && result.outcome.sent()) {
        settledMessage_ = values_.message.text;
        status_ += SentBlankNote(Language(), *sentText_);
    }
    if (listener_.sendEnded) {
        listener_.sendEnded(command, result);
    }
    if (closePending_) {
        closePending_ = false;
        if (listener_.closeNow) {
            listener_.closeNow();
        }
    }
}

void PanelModel::ShowLanguage(int language) {
    const int shown = language == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
    values_.language = shown;
    // The language selectors keep their positions; what was typed stays as typed.
    const auto relabel = [shown](SelectorValue& value, SelectorId selector) {
        if (value.index >= 0) {
            value = ChosenItem(SelectorItems(selector, shown), value.index);
        }
    };
    relabel(values_.link.pcParity, SelectorId::PcParity);
    relabel(values_.link.screenParity, SelectorId::ScreenParity);
    relabel(values_.displayMode.stableDelay, SelectorId::StableDelay);
    relabel(values_.displayMode.unit, SelectorId::Unit);
    relabel(values_.displayMode.direction, SelectorId::Direction);
    relabel(values_.simulator.protocol, SelectorId::Protocol);
}

bool PanelModel::Tick(const std::optional<ClockTexts>& now) {
    if (!ClockMayTick() || !now) {
        return false;  // a clock that cannot be read leaves the texts as they are
    }
    values_.clock.date = now->date;
    values_.clock.time = now->time;
    return true;
}

PictureGroup& PanelModel::Picture(SlotKind kind) {
    switch (kind) {
        case SlotKind::Logo:
            return values_.logo.picture;
        case SlotKind::NoSignal:
            return values_.noSignal.picture;
        case SlotKind::Message:
            break;
    }
    return values_.pictureMessage;
}

void PanelModel::ChooseLogoMode(int mode) {
    values_.logo.mode = mode;
    if (mode != LOGO_PICTURE) {
        values_.logo.picture.slot.ready = false;
    }
}

void PanelModel::ChooseNoSignalMode(int mode) {
    values_.noSignal.mode = mode;
    if (mode != NO_SIGNAL_PICTURE) {
        values_.noSignal.picture.slot.ready = false;
    }
}

bool PanelModel::ImportAllowed(SlotKind kind) const {
    switch (kind) {
        case SlotKind::Logo:
            return values_.logo.mode == LOGO_PICTURE;
        case SlotKind::NoSignal:
            return values_.noSignal.mode == NO_SIGNAL_PICTURE;
        case SlotKind::Message:
            break;
    }
    return true;
}

std::string PanelModel::PreviewCaption(SlotKind kind) {
    // A slot's bytes mean nothing once its flag is down: after a Set, or a radio that
    // dropped the import.
    return Picture(kind).slot.ready ? std::string() : UiText(Language(), PanelText::NoPicture);
}

PanelModel::TextPreview PanelModel::BuildTextPreview() const {
    TextPreview preview;
    preview.built = BuildTextMessageFrame(values_.message.text, setup_.fonts);
    preview.line = TextPreviewLine(Language(), preview.built);
    preview.tooltip = preview.line;
    if (preview.built.unusableGlyphs > 0) {
        preview.tooltip += '\n' + preview.built.firstUnusable.Describe();
    }
    return preview;
}

Closing PanelModel::WhenClosing() const {
    if (closePending_) {
        return Closing::AlreadyAsked;
    }
    if (sending_) {
        return Closing::AskDuringSend;
    }
    return MessageChanged() ? Closing::AskUnsavedMessage : Closing::Close;
}

void PanelModel::AnswerCloseDuringSend(bool cancel) {
    if (!sending_) {
        return;
    }
    if (cancel) {
        Cancel();
    }
    closePending_ = true;
}

}  // namespace screensetup
