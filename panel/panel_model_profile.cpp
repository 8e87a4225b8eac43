// The panel model's profiles: Open profile… fills every group from a profile, Save
// profile… writes the groups as one, and Send all sends them all in one run.
#include <string>
#include <utility>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "link/hex.h"
#include "link/number_text.h"
#include "panel/panel_model.h"
#include "panel/panel_profile.h"
#include "panel/refusal_wording.h"
#include "profile/profile_file.h"
#include "profile/utf16_text.h"

namespace screensetup {
namespace {

// Link settings are handled after the switch, so a part without a case of its own would also come
// out as LinkSettings. The mapping lets Send all name its parts and word their failures with the
// texts of the Set button commands.
PanelCommand PartCommand(ProfilePart part) {
    switch (part) {
        case ProfilePart::Clock:
            return PanelCommand::Clock;
        case ProfilePart::DisplayMode:
            return PanelCommand::DisplayMode;
        case ProfilePart::TextMessage:
            return PanelCommand::TextMessage;
        case ProfilePart::PictureMessage:
            return PanelCommand::PictureMessage;
        case ProfilePart::Logo:
            return PanelCommand::Logo;
        case ProfilePart::NoSignal:
            return PanelCommand::NoSignal;
        case ProfilePart::Language:
            return PanelCommand::Language;
        case ProfilePart::LinkSettings:
            break;
    }
    return PanelCommand::LinkSettings;
}

// Whether a part's session got as far as building its frame.
bool PortSetUp(const SessionOutcome& outcome) {
    // Decided by exclusion: every stage except these two counts as set up. FinishAll relies on it
    // to tell a picture part that used up its import from one that never reached the screen.
    return outcome.stage != SessionOutcome::Stage::NotOpened &&
           outcome.stage != SessionOutcome::Stage::NotConfigured;
}

std::string PartName(int language, ProfilePart part) {
    return UiText(language, CommandNameText(PartCommand(part)));
}

// The parts from first to last of the send order, named in a list, or "nothing".
std::string PartList(int language, std::size_t first, std::size_t last) {
    // The range is half open: with first 0 and last 3 it names parts 0, 1 and 2. FinishAll passes
    // the same boundary as the end of the sent list and the start of the unsent one, so no part
    // appears in both.
    if (first >= last) {
        return UiText(language, PanelText::NothingSent);
    }
    std::string list;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            list += UiText(language, PanelText::ListSeparator);
        }
        list += PartName(language, kProfileSendOrder[i]);
    }
    return list;
}

// A profile without a picture for the group leaves the slot not ready and overwrites the old dots,
// so an import made before the profile was opened cannot go out with the next Set.
void FillPicture(PictureGroup& group, const ProfilePicture& picture) {
    group.contrast = std::to_string(picture.contrast);
    group.fineness = std::to_string(picture.fineness);
    group.slot.ready = picture.picture.has_value();
    group.slot.picture = picture.picture.value_or(MonoPicture{});
    group.fate = PictureFate::None;  // what an earlier Set took is no longer in the slot
}

}  // namespace

// Starts from the panel's groups and replaces only the clock part, and only when a field was
// edited. A refused outcome goes back untouched, with its refusal for the caller to word.
ProfileReadOutcome PanelModel::CurrentProfile() const {
    ProfileReadOutcome outcome = ProfileFromPanel(values_);
    if (outcome.read() && (ClockDateEdited() || ClockTimeEdited())) {
        // What the clock's Set button would send: the typed field as typed, the other
        // one from the clock.
        ScreenProfile& profile = outcome.profile;
        const std::optional<ClockTexts> now = setup_.now();
        profile.clockRule = ClockRule::Fixed;
        // The condition groups as (edited or no clock) ? field : clock, so now is read only when
        // it holds a value. With the date typed and the time left alone, the date is the field's
        // text and the time is now->time; if the clock cannot be read, both come from the fields.
        profile.date = ClockDateEdited() || !now ? values_.clock.date : now->date;
        profile.time = ClockTimeEdited() || !now ? values_.clock.time : now->time;
    }
    return outcome;
}

// The language goes first because the items chosen below are taken from that language's lists.
// Nothing is validated here: the profile must already have been accepted, as PanelProfile does.
void PanelModel::FillFromProfile(const ScreenProfile& profile) {
    ShowLanguage(profile.languageIndex);
    const int language = Language();
    PanelValues& v = values_;
    v.link.screenBaud =
        ChosenItem(SelectorItems(SelectorId::ScreenBaud, language), profile.screenBaudIndex);
    v.link.screenParity =
        ChosenItem(SelectorItems(SelectorId::ScreenParity, language), profile.screenParityIndex);
    // A field counts as edited when it differs from lastTick_. The fixed branch therefore leaves
    // lastTick_ as it is, while the other branch copies it into the fields so that neither looks
    // edited.
    if (profile.clockRule == ClockRule::Fixed) {
        // Typed texts: the clock leaves them alone and the clock command sends them.
        v.clock.date = profile.date;
        v.clock.time = profile.time;
    } else {
        // The fields follow the clock again from the next tick.
        v.clock.date = lastTick_.date;
        v.clock.time = lastTick_.time;
    }
    DisplayModeGroup& mode = v.displayMode;
    // The profile holds the scroll speed as a number of seconds, not as a list position, so it
    // goes in as text, where the other selectors are set by index.
    mode.scrollSpeed = TypedSelection(SelectorItems(SelectorId::ScrollSpeed, language),
                                      std::to_string(profile.scrollSeconds));
    mode.stableDelay =
        ChosenItem(SelectorItems(SelectorId::StableDelay, language), profile.stableDelayIndex);
    mode.unit = ChosenItem(SelectorItems(SelectorId::Unit, language), profile.unitIndex);
    mode.spacing = std::to_string(profile.spacing);
    mode.showDate = profile.showDate;
    mode.showTime = profile.showTime;
    mode.showCalendar = profile.showCalendar;
    mode.direction =
        ChosenItem(SelectorItems(SelectorId::Direction, language), profile.directionIndex);
    v.message.text = profile.messageText;
    // Makes MessageChanged() false straight after loading, so closing the panel does not ask about
    // a message that came from the file.
    settledMessage_ = v.message.text;
    FillPicture(v.pictureMessage, profile.pictureMessage);
    // The mode is assigned directly, not through ChooseLogoMode; FillPicture then sets the slot's
    // readiness from the profile's picture alone.
    v.logo.mode = profile.logo.mode;
    FillPicture(v.logo.picture, profile.logo);
    v.noSignal.mode = profile.noSignal.mode;
    FillPicture(v.noSignal.picture, profile.noSignal);
}

namespace {

// The profile of text, or why the panel cannot take it.
std::optional<ScreenProfile> PanelProfile(int language, std::string_view text,
                                          std::string& refusal) {
    // An empty refusal is the only sign of acceptance: it is cleared on a good read and filled by
    // either of the two checks. A failed read must therefore always yield a non-empty wording.
    ProfileReadOutcome read = ReadProfileText(text);
    refusal = read.read() ? std::string() : ProfileRefusalText(language, read.why);
    if (read.read() && read.profile.messageColumns) {
        refusal = UiText(language, PanelText::ProfileMessageDots);
    }
    if (!refusal.empty()) {
        return std::nullopt;
    }
    // The explicit move is needed because a member of a local is not moved implicitly on return;
    // without it the whole profile would be copied.
    return std::move(read.profile);
}

}  // namespace

// The status is worded after the groups are filled, so it appears in the profile's language. This
// method does not look at sending_; ProfileToOpen and OpenProfileText make that check.
void PanelModel::TakeProfile(const ScreenProfile& profile, const std::string& fileName) {
    FillFromProfile(profile);
    status_ = FillText(UiText(Language(), UI_TEXT_LOADED), {fileName});
}

// During a send it returns without touching the status, which then describes the send. A refusal
// is worded in the current language, since the groups have not changed.
bool PanelModel::OpenProfileText(std::string_view text, const std::string& fileName) {
    if (sending_) {
        return false;
    }
    std::string refusal;
    const std::optional<ScreenProfile> profile = PanelProfile(Language(), text, refusal);
    if (!profile) {
        status_ = FillText(UiText(Language(), PanelText::ProfileRefused), {fileName, refusal});
        return false;
    }
    TakeProfile(*profile, fileName);
    return true;
}

// Changes nothing but the status, and that only on a refusal, so a front end can ask about an
// unsaved message between this call and TakeProfile.
std::optional<ScreenProfile> PanelModel::ProfileToOpen(const std::filesystem::path& file) {
    if (sending_) {
        return std::nullopt;
    }
    const std::string name = PathToUtf8(file.filename());
    std::string why;
    const std::optional<std::string> text = ReadProfileFile(file, why);
    std::optional<ScreenProfile> profile;
    if (text) {
        profile = PanelProfile(Language(), *text, why);
    } else {
        // On a failed read, why arrives as the file reader's reason and is replaced by the panel's
        // wording; on a readable file PanelProfile fills it instead. Either way it completes the
        // one refusal line below.
        why = ProfileFileText(Language(), name, why);
    }
    if (!profile) {
        status_ = FillText(UiText(Language(), PanelText::ProfileRefused), {name, why});
    }
    return profile;
}

bool PanelModel::OpenProfile(const std::filesystem::path& file) {
    const std::optional<ScreenProfile> profile = ProfileToOpen(file);
    if (profile) {
        TakeProfile(*profile, PathToUtf8(file.filename()));
    }
    return profile.has_value();
}

// The values, then the message's encoding, then the write can each end the save. The message
// counts as settled only after the file is written, so a failed save still leaves it marked as
// changed.
bool PanelModel::SaveProfile(const std::filesystem::path& file) {
    const std::string name = PathToUtf8(file.filename());
    const ProfileReadOutcome profile = CurrentProfile();
    if (!profile.read()) {
        status_ = FillText(UiText(Language(), UI_TEXT_FILE_UNUSABLE), {name}) + ": " +
                  RefusalText(Language(), profile.refusal);
        return false;
    }
    // A profile holds the message as UTF-8, which has no place for half a surrogate pair:
    // saving it would change the message without a word.
    const std::u16string& message = values_.message.text;
    // The index of the lone half is turned into a line and character so the operator can find it,
    // and the code unit itself is shown in hexadecimal because it has no printable form.
    if (const std::optional<std::size_t> lone = FirstLoneSurrogate(message)) {
        const TextPosition at = PositionInText(message, *lone);
        status_ = FillText(UiText(Language(), PanelText::ProfileLoneSurrogate),
                           {name, std::to_string(at.line), std::to_string(at.character),
                            FormatHexNumber(message[*lone], 4)});
        return false;
    }
    if (SaveFailure failure;
        !WriteFileAtomically(file, WriteProfileText(profile.profile), failure)) {
        status_ = FillText(UiText(Language(), UI_TEXT_FILE_UNUSABLE), {name}) + ": " +
                  SaveFailureWords(Language(), failure);
        return false;
    }
    settledMessage_ = values_.message.text;
    status_ = FillText(UiText(Language(), UI_TEXT_SAVED), {name});
    return true;
}

// Everything that can be refused is checked here, on the caller's thread, before BeginSend. A
// refusal therefore starts no worker and leaves only a status line.
bool PanelModel::SendAll() {
    if (sending_) {
        return false;
    }
    const auto refuse = [this](const std::string& why) {
        status_ =
            FillText(UiText(Language(), UI_TEXT_NOT_SENT),
                     {UiText(Language(), PanelText::AllGroups), RefusalText(Language(), why)});
        return false;
    };
    ProfileReadOutcome read = CurrentProfile();
    if (!read.read()) {
        return refuse(read.refusal);
    }
    // Shared by the worker's job and by sentProfile_, so FinishAll settles the groups against what
    // was really sent, even if the operator has changed them since.
    auto prepared = std::make_shared<PreparedProfile>();
    prepared->profile = std::move(read.profile);
    // All frames are built before the port is opened, so a group that cannot be framed stops the
    // run before any other group has gone out.
    prepared->frames = BuildProfileFrames(prepared->profile, setup_.fonts, setup_.now());
    if (!prepared->frames.built()) {
        return refuse(prepared->frames.refusal);
    }
    // Turns progress within a part into progress of the run. Frames of 10, 20 and 30 bytes give
    // before = 0, 10, 30 and a total of 60; 5 bytes written of the second part are then reported
    // as 15 of 60.
    std::vector<std::size_t> before;  // the bytes of the parts ahead of each one
    std::size_t total = 0;
    for (const ProfileFrame& frame : prepared->frames.frames) {
        before.push_back(total);
        total += frame.frame.size();
    }
    sentProfile_ = prepared;
    // Kept apart from the selector so that the outcome names the port actually used, whatever is
    // chosen by then.
    sentPort_ = values_.link.port.text;
    BeginSend(UiText(Language(), PanelText::AllGroups));
    const ScreenJob job{sentPort_, sentPort_, values_.link.pcBaud.index, prepared};
    // The worker holds no owning reference to the model. Posted calls lock this pointer on the
    // user-interface thread and do nothing once the model is gone.
    const std::weak_ptr<PanelModel*> model = self_;
    // Assigning to a std::thread that is still joinable ends the program; FinishAll joins before
    // it clears sending_, which keeps this assignment valid. The lambda takes copies instead of
    // this, but pause is a plain pointer, so the Pause must outlive the worker.
    worker_ = std::thread([model, job, before = std::move(before), total, stop = stop_.get_token(),
                           makePort = setup_.makePort, pause = setup_.pause, post = setup_.post] {
        ScreenReport report;
        // The port lives and dies on this thread, the one that uses it.
        if (std::unique_ptr<SerialPort> port = makePort ? makePort() : nullptr) {
            // The part's own total is ignored because the line shows the whole run. The posted
            // call captures its figures by value, since it runs after this function has returned.
            const auto progressed = [&](std::size_t part, std::size_t written, std::size_t) {
                const std::size_t sofar = before[part] + written;
                post([model, sofar, total] {
                    if (const auto alive = model.lock()) {
                        (**alive).Progressed(sofar, total);
                    }
                });
            };
            report = ApplyProfileToScreen(job, *port, *pause, stop, progressed);
        } else {
            // One failed part is reported so that FinishAll has an error to word. With an empty
            // list it would take the run for one cancelled before its first part.
            PartOutcome none{kProfileSendOrder[0], {}};
            none.outcome.error = MakePortError(PortErrorKind::Other, job.port, "no port to open");
            report = {job.name, job.port, {none}, false};
        }
        // Posted after the if statement has ended and destroyed the port, so the port is already
        // closed when the listener hears of the end.
        post([model, report = std::move(report)] {
            if (const auto alive = model.lock()) {
                (**alive).FinishAll(report);
            }
        });
    });
    return true;
}

// Runs on the user-interface thread as the worker's last posted call, so the join has almost
// nothing to wait for. It settles the groups first, then words the status, and tells the listener
// last.
void PanelModel::FinishAll(const ScreenReport& report) {
    if (worker_.joinable()) {
        worker_.join();
    }
    sending_ = false;
    const ScreenProfile& sent = sentProfile_->profile;
    // Each part settles its group as the group's own Set button would: the parts that
    // went out, and a picture part whose send began and then stopped (marked not sent).
    for (const PartOutcome& part : report.parts) {
        // A part that failed before its port was set up settles nothing. One that failed later
        // still passes through the switch, where only the picture parts act on it, and the loop
        // then stops at the break below.
        const bool went = part.outcome.sent();
        if (!went && !PortSetUp(part.outcome)) {
            break;
        }
        switch (part.part) {
            case ProfilePart::Clock:
                if (went) {
                    // With lastTick_ equal to the fields neither counts as edited any more, so the
                    // clock fills them again from the next tick.
                    lastTick_ = {values_.clock.date, values_.clock.time};
                }
                break;
            case ProfilePart::TextMessage:
                if (went) {
                    // Taken from the sent profile, not from the field: text changed while the run
                    // was under way still counts as unsent.
                    settledMessage_ = sent.messageText;
                }
                break;
            case ProfilePart::PictureMessage:
                // The picture message has no mode to check, so holding a picture is enough for its
                // frame to have carried one.
                SettlePicture(SlotKind::Message, sent.pictureMessage.picture.has_value(), went);
                break;
            case ProfilePart::Logo:
                // A profile may hold a picture while the logo is in another mode. The import is
                // used up either way, but the preview is marked sent or not sent only when the
                // frame carried the picture.
                SettlePicture(SlotKind::Logo,
                              sent.logo.mode == LOGO_PICTURE && sent.logo.picture.has_value(),
                              went);
                break;
            case ProfilePart::NoSignal:
                SettlePicture(
                    SlotKind::NoSignal,
                    sent.noSignal.mode == NO_SIGNAL_PICTURE && sent.noSignal.picture.has_value(),
                    went);
                break;
            case ProfilePart::LinkSettings:
                // The next session talks at the rate the screen now listens at.
                if (went) {
                    // The screen's rate index is used directly in the PC's list, which relies on
                    // both lists holding the same rates in the same order.
                    values_.link.pcBaud = ChosenItem(SelectorItems(SelectorId::PcBaud, Language()),
                                                     sent.screenBaudIndex);
                }
                break;
            case ProfilePart::DisplayMode:
            case ProfilePart::Language:
                break;
        }
        if (!went) {
            break;
        }
    }
    const int language = Language();
    const std::size_t sentParts = report.partsSent();
    if (report.complete()) {
        status_ = FillText(UiText(language, PanelText::SendAllSent),
                           {std::to_string(sentParts), FormatCount(report.bytesSent()), sentPort_});
    } else {
        std::string stopped;
        // A run stops either inside a part, which is then the last one reported and not sent, or
        // between two parts, when all those reported were sent. The first case rebuilds a
        // SendResult so the wording matches that of the part's own Set button.
        if (!report.parts.empty() && !report.parts.back().outcome.sent()) {
            const PartOutcome& last = report.parts.back();
            SendResult result;
            result.outcome = last.outcome;
            result.cancelled = last.outcome.cancelled();
            result.portSetUp = PortSetUp(last.outcome);
            stopped =
                DescribeSend(language, CommandNameText(PartCommand(last.part)), result, sentPort_);
        } else {
            // Cancelled between two parts: the next one sent nothing of its frame.
            const std::size_t next = report.parts.size();
            // Reports are in send order, so their count is the index of the part that was due:
            // after three sent parts, next is 3, the fourth in the order. Its frame size is known
            // because every frame was built beforehand.
            stopped = FillText(UiText(language, UI_TEXT_CANCELLED_AFTER),
                               {PartName(language, kProfileSendOrder[next]), "0",
                                FormatCount(sentProfile_->frames.frames[next].frame.size())});
        }
        status_ = FillText(UiText(language, PanelText::SendAllStopped),
                           {stopped, PartList(language, 0, sentParts),
                            PartList(language, sentParts, kProfilePartCount)});
    }
    // Called once sending_ is false and the status is final, so the listener can read the outcome
    // or start another send.
    if (listener_.sendAllEnded) {
        listener_.sendAllEnded(report);
    }
    if (closePending_) {
        // Cleared before the call so that one request to close is answered once and does not carry
        // over to a later send.
        closePending_ = false;
        if (listener_.closeNow) {
            listener_.closeNow();
        }
    }
}

}  // namespace screensetup
