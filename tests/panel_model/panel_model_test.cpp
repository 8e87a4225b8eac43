// The panel model as a front end drives it, with no toolkit: the start-up values, the
// frame each Set sends, refusals and port failures in both languages, the clock's rule,
// language changes, the picture slots' ready flags, Cancel, input during a send and the
// questions before closing. Calls the model posts to the "user-interface thread" are
// queued here and run by the test.
#include "panel/panel_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/hex.h"
#include "link/number_text.h"
#include "picture/mono_bitmap.h"
#include "picture/picture_dots.h"
#include "picture/picture_packing.h"
#include "profile/profile_frames.h"
#include "profile/profile_text.h"
#include "simulator/indicator_frames.h"
#include "tests/panel_model/ui_queue.h"
#include "tests/support/held_pause.h"
#include "tests/support/memory_serial_port.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

using ::testing::ElementsAre;

class ModelTest : public ::testing::Test {
  protected:
    // MakeSetup hands the model lambdas and pointers into this object, so the fields they use must
    // exist before model_ does. They are declared above it for that reason, and in the same way
    // they outlive it when the fixture is destroyed.
    ModelTest() : model_(MakeSetup()) {
        absent_.FailOpen(PortErrorKind::NotFound);
        PanelModel::Listener listener;
        listener.sendStarted = [this] { ++started_; };
        listener.sendProgress = [this](std::size_t written, std::size_t total) {
            progress_.push_back(model_.ProgressText(written, total));
        };
        // A single Set and Send all report their end through different callbacks. Both raise the
        // same counter, so Send and SendAllNow can wait in the same way.
        listener.sendEnded = [this](PanelCommand, const SendResult&) { ++ended_; };
        listener.sendAllEnded = [this](const ScreenReport&) { ++ended_; };
        listener.closeNow = [this] { closed_ = true; };
        model_.SetListener(std::move(listener));
    }

    // The derived fixtures call this too, change one member and build a second model from the
    // result. The lambdas capture the fixture and read present_ and clockNow_ when they are
    // called, not when the setup is made, so a test may change either between two sends on the
    // same model.
    PanelModel::Setup MakeSetup() {
        PanelModel::Setup setup;
        // Each call makes a new port object over one of two devices. device_ itself stays, so the
        // bytes of successive sends add up in it and a test that sends more than once must note
        // the size it had before.
        setup.makePort = [this]() -> std::unique_ptr<SerialPort> {
            return std::make_unique<MemorySerialPort>(present_ ? device_ : absent_);
        };
        setup.pause = &pause_;
        setup.post = [this](std::function<void()> call) { ui_.Post(std::move(call)); };
        setup.fonts = fonts_.path();  // no font file: every character draws blank
        setup.now = [this] { return clockNow_; };
        return setup;
    }

    // Presses a Set and runs the front end's thread until the send has ended.
    void Send(PanelCommand command, int languageChoice = -1) {
        // The counter is read before the press and compared with greater-than, so the helper works
        // for the tenth send as for the first. It must be read first, or an end already counted
        // could be missed.
        const int before = ended_;
        // Press also returns true for values the model will refuse: the refusal tests come through
        // here, and the refusal is reported as an ended send. A failed ASSERT leaves this helper
        // alone, and the calling test goes on.
        ASSERT_TRUE(model_.Press(command, languageChoice));
        ASSERT_TRUE(ui_.RunUntil([&] { return ended_ > before; }));
    }

    // Presses Send all and runs the front end's thread until it has ended.
    void SendAllNow() {
        const int before = ended_;
        // Unlike a single Set, Send all returns false at once when a value cannot be sent, and
        // then no end follows. The status is printed on failure because it holds the reason.
        ASSERT_TRUE(model_.SendAll()) << model_.Status();
        ASSERT_TRUE(ui_.RunUntil([&] { return ended_ > before; }));
    }

    // The text has two digits for a byte and one space between bytes. Byte n therefore begins at
    // character 3n, and n bytes make 3n - 1 characters; the tests that cut pieces out of this text
    // rely on it.
    std::string Received() const { return FormatHex(device_.Received()); }

    // The folder does double duty: the model looks for its fonts here and finds none, and the
    // profile tests write and read their files here.
    TempDir fonts_;
    MemoryDevice device_;
    // The device behind the port when present_ is false. The constructor makes opening it fail as
    // not found; a test may give it another failure, as the busy-port test does.
    MemoryDevice absent_;
    RecordingPause pause_{device_};
    bool present_ = true;
    UiQueue ui_;
    int started_ = 0;
    int ended_ = 0;
    bool closed_ = false;
    std::vector<std::string> progress_;
    std::optional<ClockTexts> clockNow_;  // the clock a send reads; none: unreadable
    // Declared last so that it is destroyed first, while the queue, the pause and the devices it
    // points to are still there. A new field the model uses belongs above this line.
    PanelModel model_;
};

TEST(PanelValuesTest, StartUpValuesInEachLanguage) {
    const PanelValues en = StartupValues();
    const PanelValues zh = StartupValues(kLanguageChinese);
    const struct {
        const char* what;
        // The index is expected to be the same in both languages and the text to differ where the
        // item is a word. A choice is therefore carried by its index, which is what lets a
        // language change relabel it.
        SelectorValue english, chinese, expectedEnglish, expectedChinese;
    } cases[] = {
        {"port", en.link.port, zh.link.port, {0, "COM1"}, {0, "COM1"}},
        {"pc baud", en.link.pcBaud, zh.link.pcBaud, {0, "600"}, {0, "600"}},
        {"pc parity", en.link.pcParity, zh.link.pcParity, {2, "none"}, {2, "无校验"}},
        {"screen baud", en.link.screenBaud, zh.link.screenBaud, {0, "600"}, {0, "600"}},
        {"screen parity", en.link.screenParity, zh.link.screenParity, {0, "even"}, {0, "偶校验"}},
        {"scroll", en.displayMode.scrollSpeed, zh.displayMode.scrollSpeed, {0, "2"}, {0, "2"}},
        {"delay",
         en.displayMode.stableDelay,
         zh.displayMode.stableDelay,
         {2, "60sec"},
         {2, "60秒"}},
        {"unit", en.displayMode.unit, zh.displayMode.unit, {1, "kg"}, {1, "公斤"}},
        {"direction",
         en.displayMode.direction,
         zh.displayMode.direction,
         {0, "right to left"},
         {0, "从右向左"}},
        {"protocol",
         en.simulator.protocol,
         zh.simulator.protocol,
         {0, "protocol1"},
         {0, "通讯协议1"}},
        {"reading", en.simulator.reading, zh.simulator.reading, {0, "0.000"}, {0, "0.000"}},
    };
    // One loop checks both languages for each row, and the row's name is printed on failure
    // because the comparison itself does not say which selector was wrong.
    for (const auto& c : cases) {
        EXPECT_EQ(c.english, c.expectedEnglish) << c.what;
        EXPECT_EQ(c.chinese, c.expectedChinese) << c.what;
    }
    EXPECT_EQ(en.language, kLanguageEnglish);
    EXPECT_EQ(en.displayMode.spacing, "64");
    EXPECT_FALSE(en.displayMode.showDate || en.displayMode.showTime || en.displayMode.showCalendar);
    EXPECT_EQ(en.logo.mode, LOGO_MAKER);
    EXPECT_EQ(en.noSignal.mode, NO_SIGNAL_WELCOME);
    // Pointers are used so that the three picture groups are checked where they stand in the
    // values. None starts with a picture waiting.
    for (const PictureGroup* group : {&en.logo.picture, &en.noSignal.picture, &en.pictureMessage}) {
        EXPECT_EQ(group->contrast, "100");
        EXPECT_EQ(group->fineness, "3");
        EXPECT_FALSE(group->slot.ready);
    }
    EXPECT_EQ(SelectorItems(SelectorId::Port, kLanguageEnglish).back(), "COM30");
}

TEST(PanelValuesTest, TypedTextCountsAsTheItemItNames) {
    const std::vector<std::string> items = SelectorItems(SelectorId::Unit, kLanguageEnglish);
    // Matching is exact, upper and lower case included. "kg" is found and gets index 1; "KG" and
    // the empty text are not found, keep what was typed and get index -1, the mark of text that is
    // no item.
    EXPECT_EQ(TypedSelection(items, "kg"), (SelectorValue{1, "kg"}));
    EXPECT_EQ(TypedSelection(items, "KG"), (SelectorValue{-1, "KG"}));
    EXPECT_EQ(TypedSelection(items, ""), (SelectorValue{-1, ""}));
    // Index 3 gives a default-made SelectorValue here and no error.
    EXPECT_EQ(ChosenItem(items, 3), SelectorValue{});
}

struct FrameCase {
    const char* name;
    // May be left empty, and then the start-up values are sent as they are. The test checks for
    // that before calling, since calling an empty std::function throws.
    std::function<void(PanelValues&)> change;
    PanelCommand command;
    const char* frame;
    const char* status;  // how the status line begins
};

// Each case gets a fixture of its own, so the device starts with no bytes and the test can compare
// the whole of what was received with a single frame.
class SetFrames : public ModelTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SetFrames, EachSetSendsTheFrameOfTheValues) {
    // The clock is filled in for every case, though just the clock command sends it. As typed text
    // it fixes the frame: 14-05-06 becomes 0E 05 06 and 12:30:45 becomes 0C 1E 2D, whatever the
    // time of the run.
    model_.Values().clock = {"14-05-06", "12:30:45"};
    if (GetParam().change) {
        GetParam().change(model_.Values());
    }
    // The Chinese choice is passed with each command but acts on the language command alone: the
    // other cases still expect an English status.
    Send(GetParam().command, kLanguageChinese);
    EXPECT_EQ(Received(), GetParam().frame);
    EXPECT_EQ(device_.Events().front().name, "COM1");
    // Each outcome names its command, the bytes and the port.
    EXPECT_THAT(model_.Status(), ::testing::StartsWith(GetParam().status));
}

// In these frames three FF bytes and a command byte are followed by a two-byte length that counts
// the whole frame, high byte first, and the last byte is the sum of those before it, modulo 256.
// For the link defaults, FF FF FF 87 00 09 00 00 adds up to 38D, so the sum byte is 8D and the
// length is 9. A change to one value must therefore change the last byte as well.
INSTANTIATE_TEST_SUITE_P(
    Model, SetFrames,
    ::testing::Values(
        FrameCase{"LinkDefaults",
                  {},
                  PanelCommand::LinkSettings,
                  "FF FF FF 87 00 09 00 00 8D",
                  "link settings sent (9 bytes) to COM1"},
        FrameCase{"Link9600None",
                  [](PanelValues& v) {
                      // The frame carries the item's index, not its text: 4 goes out as 04 and the
                      // parity's 2 as 02. That raises the sum by 6, from 8D to 93.
                      v.link.screenBaud = {4, "9600"};
                      v.link.screenParity = {2, "none"};
                  },
                  PanelCommand::LinkSettings, "FF FF FF 87 00 09 04 02 93",
                  "link settings sent (9 bytes) to COM1"},
        FrameCase{"Clock",
                  {},
                  PanelCommand::Clock,
                  "FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02",
                  "clock sent (13 bytes) to COM1"},
        FrameCase{"ModeDefaults",
                  {},
                  PanelCommand::DisplayMode,
                  "FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16",
                  "display mode sent (15 bytes) to COM1"},
        FrameCase{"ModeShowDate", [](PanelValues& v) { v.displayMode.showDate = true; },
                  PanelCommand::DisplayMode, "FF FF FF 86 00 0F 01 02 01 80 01 00 00 00 17",
                  "display mode sent (15 bytes) to COM1"},
        FrameCase{"ModeSpacing0", [](PanelValues& v) { v.displayMode.spacing = "0"; },
                  PanelCommand::DisplayMode, "FF FF FF 86 00 0F 01 02 01 00 00 00 00 00 96",
                  "display mode sent (15 bytes) to COM1"},
        FrameCase{"TextOneBlankCell", [](PanelValues& v) { v.message.text = u"x"; },
                  PanelCommand::TextMessage,
                  "FF FF FF 81 00 17 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 95",
                  "text message sent (23 bytes) to COM1 (1 character in no font file, sent blank)"},
        FrameCase{"PictureNone",
                  {},
                  PanelCommand::PictureMessage,
                  "FF FF FF 82 00 07 86",
                  "picture message sent without a picture: import one to send it (7 bytes to "
                  "COM1)"},
        FrameCase{"LanguageChinese",
                  {},
                  PanelCommand::Language,
                  "FF FF FF 8B 00 08 00 90",
                  "语言已发送（8 字节）到 COM1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, LogoAndNoSignalFramesCarryTheModeAndTheImportOnce) {
    // The mode goes into the frame as byte 6 and the 128 picture bytes follow from byte 7. With
    // the six bytes before them and the sum after them, that makes 136.
    model_.ChooseLogoMode(LOGO_PICTURE);
    PictureSlot& slot = model_.Picture(SlotKind::Logo).slot;
    slot.picture.fill(0x0F);
    // The slot is filled by hand, so the ready flag has to be set too; it is what tells a Set that
    // a picture is waiting.
    slot.ready = true;
    Send(PanelCommand::Logo);
    const std::vector<std::uint8_t> sent = device_.Received();
    ASSERT_EQ(sent.size(), 136u);
    EXPECT_EQ(sent[6], LOGO_PICTURE);
    EXPECT_EQ(sent[7], 0xF0);                                 // complemented on the wire
    EXPECT_FALSE(model_.Picture(SlotKind::Logo).slot.ready);  // an import goes out once

    // A mode without a picture still sends a frame of the full 136 bytes. The bytes where the
    // picture would be are zero, which the check of byte 7 samples.
    model_.ChooseNoSignalMode(NO_SIGNAL_DASHES);
    Send(PanelCommand::NoSignal);
    const std::vector<std::uint8_t> noSignal = device_.Received();
    // The device keeps the logo frame from before, so the second frame starts at index 136.
    ASSERT_EQ(noSignal.size(), 136u + 136u);
    EXPECT_EQ(noSignal[136 + 6], NO_SIGNAL_DASHES);
    EXPECT_EQ(noSignal[136 + 7], 0x00);
}

TEST_F(ModelTest, ASecondSetWithoutAnImportSaysWhatTheScreenReceived) {
    // The second Set sends the frame the screen expects without a picture, and says so;
    // the preview keeps the picture that went out, marked as sent.
    MonoPicture picture;
    // In memory a dot is lit when its bit is 0, so all FF is a dark picture and FE lights bit 0 of
    // the first byte. The frame carries the complement, where that same dot is 01.
    picture.fill(0xFF);
    picture[0] = 0xFE;  // the top left dot lit
    // The logo appears twice, once in each language. The picture message differs from the other
    // two: its frame has no mode byte, so its first picture byte is at index 6, and without a
    // picture it shrinks to 7 bytes where the others keep 136.
    const struct {
        SlotKind kind;
        PanelCommand command;
        int language;
        const char* first;        // the frame carrying the picture, its first 8 bytes
        const char* firstStatus;  // and its status
        const char* second;       // the frame of the second Set
        const char* secondStatus;
        const char* note;
    } cases[] = {
        {SlotKind::Logo, PanelCommand::Logo, kLanguageEnglish, "FF FF FF 89 00 88 02 01",
         "logo sent (136 bytes) to COM1", "FF FF FF 89 00 88 02 00",
         "logo mode picture sent without a picture: import one to send it (136 bytes to COM1)",
         "sent"},
        {SlotKind::NoSignal, PanelCommand::NoSignal, kLanguageEnglish, "FF FF FF 8A 00 88 03 01",
         "no-signal screen sent (136 bytes) to COM1", "FF FF FF 8A 00 88 03 00",
         "no-signal screen mode picture sent without a picture: import one to send it (136 "
         "bytes to COM1)",
         "sent"},
        {SlotKind::Message, PanelCommand::PictureMessage, kLanguageEnglish,
         "FF FF FF 82 00 88 01 00", "picture message sent (136 bytes) to COM1",
         "FF FF FF 82 00 07 86",
         "picture message sent without a picture: import one to send it (7 bytes to COM1)", "sent"},
        {SlotKind::Logo, PanelCommand::Logo, kLanguageChinese, "FF FF FF 89 00 88 02 01",
         "LOGO已发送（136 字节）到 COM1", "FF FF FF 89 00 88 02 00",
         "LOGO 图片模式已发送，但没有图片：导入图片后才能发送图片（136 字节到 COM1）", "已发送"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondStatus);
        // Fresh values bring their language with them and empty the picture slots. The last row
        // uses the logo again, so without this the picture sent by the first row would still be
        // shown and marked.
        model_.Values() = StartupValues(c.language);
        model_.ChooseLogoMode(LOGO_PICTURE);
        model_.ChooseNoSignalMode(NO_SIGNAL_PICTURE);
        EXPECT_EQ(model_.PreviewNote(c.kind), "");
        model_.SetPicture(c.kind, picture);
        EXPECT_EQ(model_.PreviewCaption(c.kind), "");
        EXPECT_EQ(model_.PreviewNote(c.kind), "");  // waiting for its Set

        // Frames pile up in the device, so the size before the press marks where the new frame
        // starts. Eight bytes as text are 8 x 3 - 1 = 23 characters.
        const std::size_t before = device_.Received().size();
        Send(c.command);
        EXPECT_EQ(Received().substr(3 * before, 23), c.first);
        EXPECT_EQ(model_.Status(), c.firstStatus);
        EXPECT_EQ(model_.PreviewCaption(c.kind), "");
        EXPECT_EQ(model_.PreviewNote(c.kind), c.note);

        const std::size_t between = device_.Received().size();
        Send(c.command);
        const std::string second = Received().substr(3 * between);
        EXPECT_EQ(second.substr(0, std::string(c.second).size()), c.second);
        if (c.command != PanelCommand::PictureMessage) {  // the rest: 128 zero bytes, a sum
            EXPECT_EQ(second.size(), 3 * 136u - 1);
            // The seven bytes up to the mode take 3 x 7 = 21 characters. The next 3 x 128 include
            // the space before the sum, which FormatHex does not put after a last byte, so one is
            // added to the expected text.
            EXPECT_EQ(second.substr(21, 3 * 128),
                      FormatHex(std::vector<std::uint8_t>(128, 0)) + " ");
        }
        EXPECT_EQ(model_.Status(), c.secondStatus);
        EXPECT_EQ(model_.PreviewCaption(c.kind), "");  // the picture that went out stays
        EXPECT_EQ(model_.PreviewNote(c.kind), c.note);
    }
    // A mode that sends no picture says nothing of one.
    model_.Values() = StartupValues();
    // The start-up values set just before have emptied the slot, so the preview falls back to its
    // caption. With this mode the status is the plain one although no picture went out.
    model_.ChooseLogoMode(LOGO_MAKER);
    Send(PanelCommand::Logo);
    EXPECT_EQ(model_.Status(), "logo sent (136 bytes) to COM1");
    EXPECT_EQ(model_.PreviewCaption(SlotKind::Logo), "no picture");
    EXPECT_EQ(model_.PreviewNote(SlotKind::Logo), "");
}

TEST_F(ModelTest, AModeOtherThanThePictureDropsTheImport) {
    // Both groups follow the same rule but have their own mode constants and their own setter. The
    // lambdas hide that difference, so one loop can check both.
    const struct {
        SlotKind kind;
        std::function<void(PanelModel&, bool picture)> choose;
    } groups[] = {
        {SlotKind::Logo,
         [](PanelModel& m, bool picture) { m.ChooseLogoMode(picture ? LOGO_PICTURE : LOGO_NONE); }},
        {SlotKind::NoSignal, [](PanelModel& m, bool picture) {
             m.ChooseNoSignalMode(picture ? NO_SIGNAL_PICTURE : NO_SIGNAL_ZERO_KG);
         }}};
    for (const auto& group : groups) {
        // The start-up modes, LOGO_MAKER and NO_SIGNAL_WELCOME, show no picture, so an import is
        // not allowed until the picture mode is chosen.
        EXPECT_FALSE(model_.ImportAllowed(group.kind));
        group.choose(model_, true);
        EXPECT_TRUE(model_.ImportAllowed(group.kind));
        // Setting the flag alone is enough for this test, as the picture's content plays no part
        // in whether it is kept or dropped.
        model_.Picture(group.kind).slot.ready = true;
        EXPECT_EQ(model_.PreviewCaption(group.kind), "");
        group.choose(model_, true);  // the chosen radio again keeps the import
        EXPECT_TRUE(model_.Picture(group.kind).slot.ready);
        group.choose(model_, false);
        EXPECT_FALSE(model_.Picture(group.kind).slot.ready);
        EXPECT_FALSE(model_.ImportAllowed(group.kind));
    }
    // The picture message has no modes to choose between, so its import does not depend on a
    // radio.
    EXPECT_TRUE(model_.ImportAllowed(SlotKind::Message));
}

TEST_F(ModelTest, AnImportStaysReadyWhenThePortCouldNotBeSetUp) {
    model_.Picture(SlotKind::Message).slot.ready = true;
    present_ = false;
    // The port fails before a byte has left, so the picture is still waiting and the user can
    // simply press again. A send that was cancelled on the way is different: it uses up the ready
    // flag.
    Send(PanelCommand::PictureMessage);
    EXPECT_TRUE(model_.Picture(SlotKind::Message).slot.ready);
    EXPECT_EQ(model_.Status(), "picture message not sent: COM1: no such device");
}

TEST_F(ModelTest, DotsByHandClearAndInvertGoIntoTheSlotOnlyWhereAnImportWould) {
    MonoPicture drawn;
    drawn.fill(0xFF);
    drawn[0] = 0xFE;  // the top-left dot lit
    // The logo takes dots only with its picture mode; the picture message always, but
    // not while the weight simulator streams.
    EXPECT_FALSE(model_.DrawPicture(SlotKind::Logo, drawn));
    // Both ways of changing dots obey the same rule, and a refusal must leave the slot untouched.
    // The next line checks that no empty picture was marked ready on the way.
    EXPECT_FALSE(model_.ChangePicture(SlotKind::Logo, PanelModel::PictureChange::Invert));
    EXPECT_FALSE(model_.Picture(SlotKind::Logo).slot.ready);
    // A port name tells the model that the simulator is streaming there, and an empty name that it
    // has stopped. No simulator needs to run for the model to lock the picture message.
    model_.SimulatorStreaming("COM1");
    EXPECT_FALSE(model_.PictureEditable(SlotKind::Message));
    model_.SimulatorStreaming("");
    EXPECT_TRUE(model_.PictureEditable(SlotKind::Message));

    // Invert with nothing ready starts from no dot lit: every dot lit.
    MonoPicture dark;
    dark.fill(0xFF);
    EXPECT_EQ(model_.PreviewDots(SlotKind::Message), dark);
    ASSERT_TRUE(model_.ChangePicture(SlotKind::Message, PanelModel::PictureChange::Invert));
    // A value-initialized picture is all zero bytes, and a 0 bit is a lit dot, so this is the
    // picture with every dot on. It must not be mistaken for an empty one.
    EXPECT_EQ(model_.PreviewDots(SlotKind::Message), MonoPicture{});
    // A cleared picture is dark like an empty slot, yet it counts as ready: it will be sent as a
    // picture. That is the difference between clearing the dots and having no picture.
    ASSERT_TRUE(model_.ChangePicture(SlotKind::Message, PanelModel::PictureChange::Clear));
    EXPECT_TRUE(model_.Picture(SlotKind::Message).slot.ready);
    ASSERT_TRUE(model_.DrawPicture(SlotKind::Message, drawn));
    Send(PanelCommand::PictureMessage);
    const std::vector<std::uint8_t> sent = device_.Received();
    ASSERT_EQ(sent.size(), 136u);
    EXPECT_EQ(sent[6], 0x01);  // the lit dot is a 1 bit on the wire
    EXPECT_EQ(sent[7], 0x00);
    // Sent once: the preview keeps what went out, marked as sent, and an Invert starts
    // from it.
    EXPECT_FALSE(model_.Picture(SlotKind::Message).slot.ready);
    EXPECT_EQ(model_.PreviewCaption(SlotKind::Message), "");
    EXPECT_EQ(model_.PreviewNote(SlotKind::Message), "sent");
    EXPECT_EQ(model_.PreviewDots(SlotKind::Message), drawn);
    // The Invert works on the picture that has already gone out: FE in the first byte becomes 01.
    // The result is a new picture waiting to be sent, so the note "sent" has to disappear.
    ASSERT_TRUE(model_.ChangePicture(SlotKind::Message, PanelModel::PictureChange::Invert));
    EXPECT_EQ(model_.PreviewNote(SlotKind::Message), "");
    EXPECT_EQ(model_.PreviewDots(SlotKind::Message)[0], 0x01);
}

TEST_F(ModelTest, ImportsTakeTheGroupsOptionsAndSayHowTheyWent) {
    // The options are held as the text of the input fields and turned into numbers when an import
    // asks for them. Because this is a reference, later changes through it are what the next call
    // sees.
    PictureGroup& group = model_.Picture(SlotKind::NoSignal);
    group.contrast = "250";
    group.fineness = "1";
    std::string refusal;
    const std::optional<PictureOptions> options =
        model_.ImportOptions(SlotKind::NoSignal, &refusal);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->contrast, 250);
    EXPECT_EQ(options->fineness, 1);
    group.fineness = "6";
    // The refused text stays in the field, and the reason comes back through the second argument
    // in the wording of the status line.
    EXPECT_FALSE(model_.ImportOptions(SlotKind::NoSignal, &refusal).has_value());
    EXPECT_EQ(refusal, "not imported: fineness 6 is outside 1-5");
    // The way back: the options that were used are written into the fields as text, here replacing
    // the refused 6 with 2.
    model_.KeepImportOptions(SlotKind::NoSignal, {120, 2, true, false});
    EXPECT_EQ(group.contrast, "120");
    EXPECT_EQ(group.fineness, "2");

    PictureImport read;
    read.result = PICTURE_READ_OK;
    read.image.fill(0xFF);
    // The image has its bottom row first, as bitmaps do, with the leftmost pixel in the top bit of
    // a byte. The slot holds columns instead, so the picture has to go through PackPicture, which
    // the comparison below does on its own copy.
    read.image[0] = 0x7F;  // the top-left pixel of the bottom row dark
    EXPECT_EQ(model_.TakeImport(SlotKind::Message, "logo.png", read), "imported logo.png");
    EXPECT_TRUE(model_.Picture(SlotKind::Message).slot.ready);
    EXPECT_EQ(model_.Picture(SlotKind::Message).slot.picture, PackPicture(read.image));

    // A refused file leaves the slot as it was, and the status names file and reason.
    const MonoPicture before = model_.Picture(SlotKind::Message).slot.picture;
    // Each row gives a fault as the picture reader would report it, and the status the panel makes
    // of it. Where the fault has a size, a position or a detail, the text includes it; for an
    // unreadable file the detail is left out.
    const struct {
        PictureFault fault;
        int language;
        const char* status;
    } refusals[] = {
        {FaultWithDetail(PictureFaultKind::Unreadable, "no such file"), kLanguageEnglish,
         "not imported: a.gif is missing or unreadable"},
        {FaultWithDetail(PictureFaultKind::NotPicture, ""), kLanguageEnglish,
         "not imported: a.gif is not a picture file"},
        {CutShortFault(3000, 3126), kLanguageEnglish,
         "not imported: a.gif is cut short (at byte 3000/3126)"},
        {TooLargeFault(128, 32), kLanguageEnglish,
         "not imported: a.gif is 128 × 32, larger than 64 × 16 (use Fit)"},
        {FaultWithDetail(PictureFaultKind::Unsupported, "BMP with JPEG compression"),
         kLanguageEnglish,
         "not imported: a.gif is of an unsupported kind (BMP with JPEG compression)"},
        {FaultWithDetail(PictureFaultKind::Corrupt, "GIF: bad code"), kLanguageEnglish,
         "not imported: a.gif is damaged (GIF: bad code)"},
        {FaultWithDetail(PictureFaultKind::NotPicture, ""), kLanguageChinese,
         "未导入：a.gif 不是图片文件"},
        {TooLargeFault(128, 32), kLanguageChinese,
         "未导入：a.gif 为 128 × 32，大于 64 × 16（可缩放适应）"},
    };
    for (const auto& refused : refusals) {
        SCOPED_TRACE(refused.status);
        // The language is switched inside the loop, and the wording follows at once. The slot must
        // stay the same through this as well as through the refusals.
        model_.ShowLanguage(refused.language);
        PictureImport failed;
        // The result and the fault have to agree: a picture that is too large has a result of its
        // own, which is the one where Fit would help, and the other faults share the general
        // failure.
        failed.result = refused.fault.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE
                                                                         : PICTURE_READ_FAILED;
        failed.fault = refused.fault;
        EXPECT_EQ(model_.TakeImport(SlotKind::Message, "a.gif", failed), refused.status);
        EXPECT_EQ(model_.Picture(SlotKind::Message).slot.picture, before);
    }
}

TEST_F(ModelTest, AnImportAfterASetIsNotShownAsSentOnceARadioDroppedIt) {
    model_.ChooseLogoMode(LOGO_PICTURE);
    MonoPicture sent;
    sent.fill(0xFF);
    sent[0] = 0xFE;
    model_.SetPicture(SlotKind::Logo, sent);
    Send(PanelCommand::Logo);
    ASSERT_EQ(model_.PreviewNote(SlotKind::Logo), "sent");
    PictureImport read;
    read.result = PICTURE_READ_OK;
    read.image.fill(0x00);
    // The import overwrites the dots that were sent. If the model remembered just that something
    // had been sent, dropping this import would bring the note back next to a picture the screen
    // never got.
    model_.TakeImport(SlotKind::Logo, "b.png", read);
    // Leaving the picture mode drops the waiting import, and coming back does not restore it. Both
    // steps are needed to reach the state checked below: the picture mode, with a slot that holds
    // nothing to show.
    model_.ChooseLogoMode(LOGO_MAKER);
    model_.ChooseLogoMode(LOGO_PICTURE);
    // The import never went out and the slot no longer holds what did.
    EXPECT_EQ(model_.PreviewCaption(SlotKind::Logo), "no picture");
    EXPECT_EQ(model_.PreviewNote(SlotKind::Logo), "");
}

TEST_F(ModelTest, SaveAsBmpWritesThePreviewsDotsAndSaysWhetherItDid) {
    TempDir folder;
    model_.ChooseLogoMode(LOGO_PICTURE);
    MonoPicture drawn;
    drawn.fill(0x0F);
    ASSERT_TRUE(model_.DrawPicture(SlotKind::Logo, drawn));
    EXPECT_EQ(model_.SavePicture(SlotKind::Logo, folder / "logo.bmp"), "saved logo.bmp");
    // The file is compared with the encoder's output byte for byte, so the saved picture has to be
    // the drawn dots with nothing added.
    EXPECT_EQ(ReadAll(folder / "logo.bmp"), EncodeMonoBitmap(drawn));
    // The folder "gone" was never made, so the file cannot be created. The message names the file
    // without its folder.
    EXPECT_EQ(model_.SavePicture(SlotKind::Logo, folder / "gone" / "logo.bmp"),
              "not saved: logo.bmp cannot be written");
    // A slot with nothing ready saves the dark picture its preview shows.
    model_.ChooseLogoMode(LOGO_NONE);
    EXPECT_EQ(model_.SavePicture(SlotKind::Logo, folder / "none.bmp"), "saved none.bmp");
    EXPECT_EQ(ReadAll(folder / "none.bmp"), EncodeMonoBitmap(model_.PreviewDots(SlotKind::Logo)));
    // FF is eight dark dots. The drawn picture was dropped when the mode changed, so the saved
    // file holds the dark preview and not the dots saved earlier.
    EXPECT_EQ(model_.PreviewDots(SlotKind::Logo)[0], 0xFF);
}

TEST_F(ModelTest, RefusalsAndPortFailuresInBothLanguages) {
    const struct {
        int language;
        std::function<void(PanelModel&)> change;
        PanelCommand command;
        bool present;
        const char* status;
    } cases[] = {
        {kLanguageEnglish,
         [](PanelModel& m) {
             // April has 30 days, so each field is a number in its own range and just the
             // combination is wrong. The port is present, which shows that the refusal comes from
             // the values.
             m.Values().clock = {"14-04-31", "12:00:00"};
         },
         PanelCommand::Clock, true, "clock not sent: day 31 is not in month 4"},
        {kLanguageChinese, [](PanelModel& m) { m.Values().displayMode.spacing = "300"; },
         PanelCommand::DisplayMode, true, "显示模式未发送：间隔 300 不在 0～64 之间"},
        {kLanguageChinese, {}, PanelCommand::LinkSettings, false, "通讯设置未发送：COM1：无此设备"},
        {kLanguageEnglish,
         [](PanelModel& m) {
             // Index -1 marks text that is no item of the list. For the PC's rate this is reported
             // as nothing chosen.
             m.Values().link.pcBaud = {-1, "1"};
         },
         PanelCommand::LinkSettings, true, "link settings not sent: no PC baud rate chosen"},
    };
    for (const auto& c : cases) {
        // The values are replaced in each round so that a bad value from one case cannot cause the
        // refusal in the next. The language is set both in the model and in the new values.
        model_.ShowLanguage(c.language);
        model_.Values() = StartupValues(c.language);
        if (c.change) {
            c.change(model_);
        }
        // With the port absent the values are good ones, so each case has one cause for its
        // failure and the status can be tied to it.
        present_ = c.present;
        Send(c.command);
        EXPECT_EQ(model_.Status(), c.status);
    }
}

TEST(PanelWordingTest, EveryOutcomeNamesItsCommand) {
    // Builds an outcome without sending. The counts 256 and 847 are put into each one, also where
    // the port never opened; that wording then has to leave them out.
    const auto outcome = [](SessionOutcome::Stage stage, PortErrorKind kind,
                            const std::string& message) {
        SessionOutcome o;
        o.stage = stage;
        o.error = {kind, message};
        o.bytesWritten = 256;
        o.frameLength = 847;
        return o;
    };
    using Stage = SessionOutcome::Stage;
    const struct {
        int language;
        int command;
        SessionOutcome outcome;
        const char* status;
    } cases[] = {
        {kLanguageEnglish, UI_TEXT_NAME_LOGO, outcome(Stage::Cancelled, PortErrorKind::None, ""),
         "logo cancelled after 256 of 847 bytes"},
        {kLanguageChinese, UI_TEXT_NAME_LOGO, outcome(Stage::Cancelled, PortErrorKind::None, ""),
         "LOGO已取消：847 字节中已发送 256 字节"},
        {kLanguageEnglish, UI_TEXT_NAME_PICTURE_MESSAGE,
         outcome(Stage::WriteFailed, PortErrorKind::DeviceLost, "COM1: the device went away"),
         "picture message failed after 256 of 847 bytes: COM1: the device went away"},
        {kLanguageEnglish, UI_TEXT_NAME_CLOCK,
         outcome(Stage::NotOpened, PortErrorKind::BadName,
                 "not a port name: tcp://scale (no port number)"),
         "clock not sent: not a port name: tcp://scale (no port number)"},
    };
    for (const auto& c : cases) {
        SendResult result;
        result.outcome = c.outcome;
        // The result has a flag of its own for a cancelled send, so it must be set to agree with
        // the outcome.
        result.cancelled = c.outcome.cancelled();
        EXPECT_EQ(DescribeSend(c.language, c.command, result, "COM1"), c.status);
    }
}

TEST(PanelWordingTest, ChineseReasonsKeepWhatTheEnglishSays) {
    const struct {
        std::string said;
        std::string chinese;
    } refusals[] = {
        {"spacing 65 exceeds 64", "间隔 65 超过 64"},
        {"spacing 300 is not 0-64", "间隔 300 不在 0～64 之间"},
        {"hour 24 exceeds 23", "时 24 超过 23"},
        {"day 31 is not in month 4", "4 月没有 31 日"},
        {"day 29 is not in month 2 of 2001", "2001 年 2 月没有 29 日"},
        {"no PC baud rate chosen", "未选择 PC 波特率"},
        {"the date needs three numbers", "日期需要三个数字"},
        // A refusal of no known form keeps its words.
        {"message needs 9,000 bytes", "message needs 9,000 bytes"},
    };
    // The reasons arrive in English, and the Chinese text is made from them by recognizing their
    // form. Rewording an English refusal without its Chinese counterpart would make the panel fall
    // back to the English words, as the last row shows.
    for (const auto& r : refusals) {
        EXPECT_EQ(RefusalText(kLanguageChinese, r.said), r.chinese);
        EXPECT_EQ(RefusalText(kLanguageEnglish, r.said), r.said);
    }
    const struct {
        PortError error;
        std::string name;
        std::string chinese;
    } failures[] = {
        {MakePortError(PortErrorKind::NotFound, "COM99"), "COM99", "COM99：无此设备"},
        {MakePortError(PortErrorKind::Other, "tcp://127.0.0.1:1", "connection refused"),
         "tcp://127.0.0.1:1", "无法打开 tcp://127.0.0.1:1（连接被拒绝）"},
        {MakePortError(PortErrorKind::BadName, "tcp://scale", "no port number"), "tcp://scale",
         "不是端口名：tcp://scale（缺少端口号）"},
        {MakePortError(PortErrorKind::Busy, "COM1"), "COM1", "COM1 被占用"},
        {MakePortError(PortErrorKind::DeviceLost, "COM1"), "COM1", "COM1：设备已断开"},
        // A detail of no known form is kept inside the Chinese words.
        {MakePortError(PortErrorKind::NotFound, "tcp://scale:1", "host scale not found"),
         "tcp://scale:1", "tcp://scale:1：无此设备（host scale not found）"},
    };
    // Here the Chinese is built from the kind of error, the port's name and the detail, while the
    // English is the error's own message unchanged. A kind like Other still gets a Chinese
    // sentence, with the detail translated if it is known.
    for (const auto& f : failures) {
        EXPECT_EQ(PortFailureText(kLanguageChinese, f.error, f.name), f.chinese);
        EXPECT_EQ(PortFailureText(kLanguageEnglish, f.error, f.name), f.error.message);
    }
}

TEST_F(ModelTest, WhileTheSimulatorStreamsTheStatusSaysSoAndABusyPortNamesIt) {
    model_.SimulatorStreaming("COM1");
    EXPECT_EQ(model_.Status(), "weight simulator streaming to COM1");
    // The same absent device now fails as busy. The start-up port is COM1, the one the simulator
    // is said to stream to, so the status can name the simulator as the user of the port.
    absent_.FailOpen(PortErrorKind::Busy);
    present_ = false;
    Send(PanelCommand::Language, kLanguageChinese);
    EXPECT_EQ(model_.Status(), "language not sent: the weight simulator is using COM1");
    // Once the stream has ended the model has no one to name, and the same failure gets the
    // general wording.
    model_.SimulatorStreaming("");
    Send(PanelCommand::Language, kLanguageChinese);
    EXPECT_EQ(model_.Status(), "language not sent: COM1 is busy");
}

TEST_F(ModelTest, LinkSettingsTakeThePcToTheScreensNewRate) {
    model_.Values().link.screenBaud = {4, "9600"};
    Send(PanelCommand::LinkSettings);
    // After this frame the screen listens at its new rate. The PC's rate has to follow, from 600
    // to 9600, or the next Set would go out at a rate the screen no longer uses.
    EXPECT_EQ(model_.Values().link.pcBaud, (SelectorValue{4, "9600"}));
    model_.Values().link.screenBaud = {2, "2400"};
    present_ = false;
    Send(PanelCommand::LinkSettings);  // not heard: the PC stays at the screen's rate
    EXPECT_EQ(model_.Values().link.pcBaud, (SelectorValue{4, "9600"}));
}

TEST_F(ModelTest, LinkSettingsGoOutOnlyWithItemsOfBothLists) {
    // A rate the screen cannot take would cut it off: such values are refused, and the
    // PC keeps its rate. Text typed equal to an item counts as that item.
    const struct {
        // The first row has the index of typed text, but both texts match items, so it gives the
        // same frame as choosing item 4 and item 2. In the other rows one of the two texts is in
        // no list, and the frame is held back.
        SelectorValue screenBaud, screenParity;
        int language;
        const char* frame;  // nullptr: refused
        const char* status;
    } cases[] = {
        {{-1, "9600"},
         {-1, "none"},
         kLanguageEnglish,
         "FF FF FF 87 00 09 04 02 93",
         "link settings sent (9 bytes) to COM1"},
        {{-1, "1234"},
         {0, "even"},
         kLanguageEnglish,
         nullptr,
         "link settings not sent: the screen's baud rate \"1234\" is not one of its list"},
        {{0, "600"},
         {-1, "x"},
         kLanguageEnglish,
         nullptr,
         "link settings not sent: the screen's parity \"x\" is not one of its list"},
        {{-1, ""},
         {0, "偶校验"},
         kLanguageChinese,
         nullptr,
         "通讯设置未发送：大屏幕波特率“”不在列表中"},
    };
    for (const auto& c : cases) {
        // This also sets the PC's rate back to item 0, so the check at the end of the round can
        // tell a rate that was left alone from one that followed.
        model_.Values() = StartupValues(c.language);
        model_.ShowLanguage(c.language);
        model_.Values().link.screenBaud = c.screenBaud;
        model_.Values().link.screenParity = c.screenParity;
        const std::size_t before = device_.Received().size();
        Send(PanelCommand::LinkSettings);
        const std::vector<std::uint8_t> all = device_.Received();
        // The device still holds the frames of earlier rows. Just the bytes after the old size
        // belong to this one, and for a refused row that must be none.
        const std::vector<std::uint8_t> sent(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(FormatHex(sent), c.frame == nullptr ? "" : c.frame) << c.screenBaud.text;
        EXPECT_EQ(model_.Status(), c.status);
        // The PC follows only a rate the screen took.
        EXPECT_EQ(model_.Values().link.pcBaud.index, c.frame == nullptr ? 0 : 4);
    }
}

TEST_F(ModelTest, ALanguageChangeTheScreenHeardRelabelsAndKeepsEveryChoice) {
    // Text that matches no item has no counterpart in the other language, so it must come through
    // the change as typed. The stable delay, a real item, is expected to be relabelled by its
    // index: "5min" becomes "5分钟".
    model_.Values().displayMode.unit = {-1, "KG"};  // typed
    model_.Values().displayMode.stableDelay = {4, "5min"};
    present_ = false;
    Send(PanelCommand::Language, kLanguageChinese);
    // The panel follows the screen and not the wish: as long as the frame was not delivered, both
    // stay in the old language, and the status is in that language too.
    EXPECT_EQ(model_.Language(), kLanguageEnglish);  // not heard: the panel stays
    EXPECT_EQ(model_.Status(), "language not sent: COM1: no such device");

    present_ = true;
    Send(PanelCommand::Language, kLanguageChinese);
    EXPECT_EQ(model_.Language(), kLanguageChinese);
    EXPECT_EQ(model_.Status(), "语言已发送（8 字节）到 COM1");
    EXPECT_EQ(model_.Values().displayMode.stableDelay, (SelectorValue{4, "5分钟"}));
    EXPECT_EQ(model_.Values().displayMode.unit, (SelectorValue{-1, "KG"}));
    EXPECT_EQ(model_.Values().link.pcParity, (SelectorValue{2, "无校验"}));
    EXPECT_EQ(model_.PreviewCaption(SlotKind::Message), "无图片");
}

TEST_F(ModelTest, TheClockLeavesTheFieldsAloneWhileEditedOrADialogIsOpen) {
    const ClockTexts now{"26-12-15", "22:00:00"};
    const struct {
        bool editing, dialog;
        bool ticks;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        model_.SetClockEditing(false);
        model_.SetDialogOpen(false);
        // Each round starts from a known time. This tick must be accepted, since otherwise a field
        // left over from the round before could pass for one that was kept.
        ASSERT_TRUE(model_.Tick(ClockTexts{"01-01-01", "00:00:00"}));
        model_.SetClockEditing(c.editing);
        model_.SetDialogOpen(c.dialog);
        EXPECT_EQ(model_.Tick(now), c.ticks);
        EXPECT_EQ(model_.Values().clock.time, c.ticks ? "22:00:00" : "00:00:00");
    }
    model_.SetClockEditing(false);
    model_.SetDialogOpen(false);
    // A clock that cannot be read is reported as not ticked, and the fields keep what they had.
    EXPECT_FALSE(model_.Tick(std::nullopt));  // a clock that cannot be read changes nothing
    EXPECT_EQ(model_.Values().clock.time, "00:00:00");
}

TEST_F(ModelTest, AnEditedClockFieldIsLeftAloneUntilSentOrEmptied) {
    ASSERT_TRUE(model_.Tick(ClockTexts{"26-12-15", "22:00:00"}));
    // No editing flag is set here. The model has to notice by itself that the field no longer
    // holds what the last tick wrote.
    model_.Values().clock.time = "11:11:11";  // typed; the focus has gone elsewhere
    model_.Tick(ClockTexts{"26-12-15", "22:00:01"});
    EXPECT_EQ(model_.Values().clock.time, "11:11:11");
    // Date and time are judged separately: the emptied date is filled in again while the typed
    // time stays.
    model_.Values().clock.date = "";  // emptied: the clock fills it in again
    model_.Tick(ClockTexts{"26-12-16", "22:00:02"});
    EXPECT_EQ(model_.Values().clock.date, "26-12-16");
    EXPECT_EQ(model_.Values().clock.time, "11:11:11");

    // clockNow_ was never set in this test, so the send has no fresh time to read. The date goes
    // out as the field shows it, 26-12-16 as 1A 0C 10, and the typed time as 0B 0B 0B.
    Send(PanelCommand::Clock);
    EXPECT_EQ(Received(), "FF FF FF 88 00 0D 1A 0C 10 0B 0B 0B E9");
    // Sent: the clock takes the field over again.
    model_.Tick(ClockTexts{"26-12-16", "22:00:03"});
    EXPECT_EQ(model_.Values().clock.time, "22:00:03");
}

TEST_F(ModelTest, AnUneditedClockFieldIsReadAtTheMomentOfSending) {
    ASSERT_TRUE(model_.Tick(ClockTexts{"26-12-15", "22:00:00"}));
    model_.Values().clock.date = "14-05-06";         // typed
    // The clock's date differs from the typed one on purpose. The frame must take the date from
    // the field, 0E 05 06, and just the time from the clock, 0C 1E 2D for 12:30:45, not the
    // 22:00:00 still on show.
    clockNow_ = ClockTexts{"26-12-15", "12:30:45"};  // time has moved on since the tick
    Send(PanelCommand::Clock);
    EXPECT_EQ(Received(), "FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02");
}

TEST_F(ModelTest, TextPreviewAndSentStatusCountTheBlankCharactersAndLineBreaksApart) {
    // No font file here: every character is drawn blank, a line break as a gap.
    const struct {
        std::u16string message;
        int language;
        const char* preview;
        const char* status;
    } cases[] = {
        {u"AB", kLanguageEnglish, "frame of 39 bytes, 2 characters in no font file",
         "text message sent (39 bytes) to COM1 (2 characters in no font file, sent blank)"},
        {u"AB", kLanguageChinese, "帧长 39 字节，2 个字符不在任何字库文件中",
         "文本信息已发送（39 字节）到 COM1（2 个字符不在任何字库文件中，以空白发送）"},
        {u"\r\n", kLanguageEnglish, "frame of 39 bytes; the line break is sent as 16 blank columns",
         "text message sent (39 bytes) to COM1; the line break is sent as 16 blank columns"},
        {u"A\r\nB", kLanguageEnglish,
         "frame of 71 bytes, 2 characters in no font file; the line break is sent as 16 blank "
         "columns",
         "text message sent (71 bytes) to COM1 (2 characters in no font file, sent blank); the "
         "line break is sent as 16 blank columns"},
        {u"\r\n\r\n\n", kLanguageEnglish,
         "frame of 87 bytes; 3 line breaks are sent as 40 blank columns",
         "text message sent (87 bytes) to COM1; 3 line breaks are sent as 40 blank columns"},
        {u"\r\n\r\n\n", kLanguageChinese, "帧长 87 字节；3 处换行以 40 列空白发送",
         "文本信息已发送（87 字节）到 COM1；3 处换行以 40 列空白发送"},
        {u"\r\n", kLanguageChinese, "帧长 39 字节；换行以 16 列空白发送",
         "文本信息已发送（39 字节）到 COM1；换行以 16 列空白发送"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preview);
        model_.ShowLanguage(c.language);
        model_.Values().message.text = c.message;
        // The preview is worked out without sending. It has to promise the same length and the
        // same counts that the status reports after the send.
        EXPECT_EQ(model_.BuildTextPreview().line, c.preview);
        const std::size_t before = device_.Received().size();
        Send(PanelCommand::TextMessage);
        EXPECT_EQ(model_.Status(), c.status);
        // The bytes are the same as ever: every code unit a cell of 16 zero bytes.
        const std::vector<std::uint8_t> all = device_.Received();
        ASSERT_EQ(all.size() - before, 7 + 16 * c.message.size());
        // The count covers the bytes after the six at the head and before the sum. If it equals 16
        // for each code unit, there is no other byte than zero in the cells.
        EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before + 6), all.end() - 1,
                             std::uint8_t{0}),
                  static_cast<std::ptrdiff_t>(16 * c.message.size()));
    }
}

TEST_F(ModelTest, AMessageWithHalfASurrogatePairIsNotSavedAndTheStatusSaysWhere) {
    const std::u16string lone(1, char16_t{0xD83D});
    const struct {
        int language;
        std::u16string message;
        const char* status;
    } cases[] = {
        {kLanguageEnglish, u"Open\r\n8-18 " + lone + u"!",
         "fleet.toml not saved: line 2, character 6 of the message (U+D83D) is half of a "
         "surrogate pair, which a profile cannot hold; delete it"},
        {kLanguageChinese, u"鲜鱼" + lone,
         "fleet.toml 未保存：消息第 1 行第 3 个字符（U+D83D）是不成对的代理项，配置文件无法保存"
         "它；请删除该字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        model_.ShowLanguage(c.language);
        model_.Values().message.text = c.message;
        EXPECT_FALSE(model_.SaveProfile(fonts_ / "fleet.toml"));
        EXPECT_EQ(model_.Status(), c.status);
        // The message is checked before a file is made, so no part of a profile is left behind.
        // The message also still counts as changed, so closing would ask about it.
        EXPECT_FALSE(std::filesystem::exists(fonts_ / "fleet.toml"));
        EXPECT_TRUE(model_.MessageChanged());
    }
    // The whole pair is a character like any other, and saves.
    model_.Values().message.text = u"fish \U0001F41F";
    ASSERT_TRUE(model_.SaveProfile(fonts_ / "fleet.toml")) << model_.Status();
    ASSERT_TRUE(model_.OpenProfile(fonts_ / "fleet.toml"));
    EXPECT_EQ(model_.Values().message.text, u"fish \U0001F41F");
}

TEST_F(ModelTest, ATypedReadingIsRefusedNamingTheProtocolsLimit) {
    // The protocol is given by its index, so 0 is the one the messages call protocol 1. -1234.56
    // has 8 characters with its sign and point, one more than that protocol shows; -12.5 has 5 and
    // passes.
    const struct {
        int protocol;
        SelectorValue reading;
        const char* typed;   // what the simulator streams in place of a fixed reading
        const char* status;  // empty: accepted
    } cases[] = {
        {0, {2, "1.230"}, "", ""},
        {0, {-1, "-12.5"}, "-12.5", ""},
        {0,
         {-1, "-1234.56"},
         "-1234.56",
         "not started: protocol 1 shows at most 7 characters, sign and point included: "
         "-1234.56 has 8"},
        {1, {-1, "1.234567"}, "1.234567", "not started: protocol 2 "},
        {2, {-1, "12a"}, "12a", "not started: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading.text);
        // An accepted reading writes no status, so the text of the case before has to be cleared
        // first.
        model_.SetStatus("");
        model_.Values().simulator.protocol.index = c.protocol;
        model_.Values().simulator.reading = c.reading;
        // An item of the list has its own fixed frame and gives no typed text. Just a reading with
        // index -1 is handed over as text, also when it will be refused.
        EXPECT_EQ(model_.TypedReading(), c.typed);
        EXPECT_EQ(model_.SimulatorReadingAccepted(), std::string(c.status).empty());
        EXPECT_THAT(model_.Status(), ::testing::StartsWith(c.status));
    }
}

TEST_F(ModelTest, SimulationOutcomesInBothLanguages) {
    SimulationOutcome stopped;
    // The English wording has to choose between "frame" and "frames", so one frame is tried as
    // well as a larger number.
    stopped.framesSent = 1;
    EXPECT_EQ(DescribeSimulation(kLanguageEnglish, stopped, "COM2"), "sent 1 frame to COM2");
    stopped.framesSent = 59;
    EXPECT_EQ(DescribeSimulation(kLanguageChinese, stopped, "/dev/pts/0"),
              "已发送 59 帧到 /dev/pts/0");
    SimulationOutcome busy;
    busy.end = SimulationOutcome::End::NotOpened;
    busy.error = MakePortError(PortErrorKind::Busy, "COM1", "busy");
    EXPECT_EQ(DescribeSimulation(kLanguageChinese, busy, "COM1"), "未启动：COM1 被占用");
    EXPECT_EQ(DescribeSimulation(kLanguageEnglish, busy, "COM1"),
              "not started: " + busy.error.message);
}

// The weight simulator as the model runs it, its wait between frames held by the test.
class SimulatorModelTest : public ModelTest {
  protected:
    // The pause between frames can be given just when a model is built, so this fixture makes a
    // second model from the same setup. It shares the device, the queue and the clock with model_,
    // which stays idle in these tests.
    SimulatorModelTest() {
        PanelModel::Setup setup = MakeSetup();
        setup.simulatorPause = &held_;
        model = std::make_unique<PanelModel>(std::move(setup));
        PanelModel::Listener listener;
        listener.simulatorRunning = [this](bool running) {
            events_.push_back(running ? "running" : "stopped");
        };
        listener.simulatorEnded = [this] { events_.push_back("ended: " + model->Status()); };
        model->SetListener(std::move(listener));
    }
    // The end is always the last event of a run, so looking at the newest entry is enough. The
    // text after "ended" is the status at that moment.
    bool RunUntilEnded() {
        return ui_.RunUntil(
            [&] { return !events_.empty() && events_.back().starts_with("ended"); });
    }

    // Stands above the model because the simulator's thread may be waiting in it; it has to be
    // there until the model is gone.
    HeldPause held_;
    std::unique_ptr<PanelModel> model;
    std::vector<std::string> events_;
};

TEST_F(SimulatorModelTest, StreamsTheChosenReadingUntilStoppedAndSaysHowTheRunEnded) {
    model->Choose(SelectorId::Reading, {2, "+1.23"});
    model->Choose(SelectorId::Protocol, {1, "protocol2"});
    // A true return means the run was begun, not that the port is open. The model reports itself
    // as running once the queued call has been handled, which is why the next line runs the queue.
    ASSERT_TRUE(model->StartSimulator());
    ASSERT_TRUE(ui_.RunUntil([&] { return model->SimulatorRunning(); }));
    EXPECT_EQ(model->Status(), "weight simulator streaming to COM1");
    EXPECT_FALSE(model->StartSimulator());  // one run at a time

    // When the worker has entered its pause, the first frame is out and the second is not begun.
    // From here the number of frames is known.
    while (held_.Entered() < 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The stop comes before the release. The other way round, the worker could wake and send a
    // second frame before it learned that it should end.
    model->StopSimulator();
    held_.ReleaseAll();
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_FALSE(model->SimulatorRunning());
    EXPECT_THAT(events_, ElementsAre("running", "stopped", "ended: sent 1 frame to COM1"));
    // The arguments are the indexes chosen above, protocol 1 and reading 2. The device holds
    // exactly one such frame.
    EXPECT_EQ(device_.Received(), *BuildIndicatorFrame(1, 2));
}

TEST_F(SimulatorModelTest, ARunThatCannotStartNeverRunsAndSaysWhyInTheLanguage) {
    present_ = false;
    model->ShowLanguage(kLanguageChinese);
    // A missing port is found on the way, not when starting, so this still returns true. The
    // failure arrives later as the end of the run.
    ASSERT_TRUE(model->StartSimulator());
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_FALSE(model->SimulatorRunning());
    // One event alone: there is no "running" without an open port and so no "stopped" either. A
    // front end can rely on the two coming as a pair.
    ASSERT_EQ(events_.size(), 1U);
    EXPECT_THAT(events_[0], ::testing::StartsWith("ended: 未启动："));
}

// A long message on a held pause: the test decides when each piece's pause ends.
class HeldSendTest : public ModelTest {
  protected:
    HeldSendTest() {
        PanelModel::Setup setup = MakeSetup();
        // With this pause the worker stops after each piece until the test lets it go on, so a
        // test can act at a known point in the middle of a message.
        setup.pause = &held_;
        held_model_ = std::make_unique<PanelModel>(std::move(setup));
        PanelModel::Listener listener;
        listener.sendEnded = [this](PanelCommand, const SendResult&) { ++ended_; };
        listener.closeNow = [this] { closed_ = true; };
        held_model_->SetListener(std::move(listener));
        // 501 blank characters: 7 + 501 x 16 = 8,023 bytes in 63 pieces.
        held_model_->Values().message.text = std::u16string(501, u'x');
    }
    // A test that failed while a send was held lets it end before the model joins it.
    ~HeldSendTest() override { held_.ReleaseAll(); }
    // Waits for the n-th pause since the fixture was made, counted over all its sends. It gives up
    // after ten seconds and returns false, so a worker that never gets there fails the test
    // without hanging it.
    bool WaitForPause(int n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held_.Entered() < n) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    HeldPause held_;
    std::unique_ptr<PanelModel> held_model_;
};

TEST_F(HeldSendTest, CancelStopsAfterThePieceOnTheLineAndInputDuringASendIsDiscarded) {
    PanelModel& model = *held_model_;
    ASSERT_TRUE(model.Press(PanelCommand::TextMessage));
    EXPECT_TRUE(model.Sending());
    EXPECT_FALSE(model.ClockMayTick());
    // The send shows from its first moment, before the port is open.
    EXPECT_EQ(model.Status(), "sending text message to COM1…");
    EXPECT_EQ(model.ProgressText(), "opening COM1…");
    ASSERT_TRUE(WaitForPause(1));
    // The worker's progress comes through the queue, so it is not visible until the queue has run.
    // One piece is 128 bytes.
    ASSERT_TRUE(ui_.RunUntil([&] { return model.ProgressText() == "sent 128 of 8,023 bytes"; }));
    EXPECT_FALSE(model.Press(PanelCommand::Clock));  // discarded, not queued
    // The worker is held in its first pause at this point, so the second piece cannot have
    // started. That makes the 128 bytes checked at the end a certain number and not a matter of
    // timing.
    model.Cancel();
    // Until the piece on the line has left and the port is closed, the send is being
    // cancelled; a further Cancel changes nothing.
    EXPECT_TRUE(model.Sending());
    EXPECT_TRUE(model.Cancelling());
    EXPECT_EQ(model.Status(), "cancelling text message…");
    EXPECT_EQ(model.ProgressText(), "cancelling…");
    model.Cancel();
    EXPECT_EQ(model.ProgressText(), "cancelling…");
    held_.ReleaseAll();
    ASSERT_TRUE(ui_.RunUntil([&] { return ended_ == 1; }));
    EXPECT_FALSE(model.Sending());
    EXPECT_FALSE(model.Cancelling());
    EXPECT_EQ(model.Status(), "text message cancelled after 128 of 8,023 bytes");
    EXPECT_EQ(device_.Received().size(), 128u);
    // The device is free again, so the port was closed before the send was reported as ended and
    // the next Set can open it.
    EXPECT_FALSE(device_.Held());
    EXPECT_TRUE(model.MessageChanged());  // not sent whole: closing still asks
}

TEST_F(HeldSendTest, TheSendUnderWayInChinese) {
    PanelModel& model = *held_model_;
    model.ShowLanguage(kLanguageChinese);
    ASSERT_TRUE(model.Press(PanelCommand::TextMessage));
    EXPECT_EQ(model.Status(), "正在发送文本信息到 COM1…");
    EXPECT_EQ(model.ProgressText(), "正在打开 COM1…");
    ASSERT_TRUE(WaitForPause(1));
    // The Chinese progress line gives the same two numbers in another order of words. As in
    // English, it needs the first piece out and the queue run.
    ASSERT_TRUE(ui_.RunUntil([&] { return model.ProgressText() == "已发送 128 / 8,023 字节"; }));
    model.Cancel();
    EXPECT_EQ(model.Status(), "正在取消文本信息…");
    EXPECT_EQ(model.ProgressText(), "正在取消…");
    held_.ReleaseAll();
    ASSERT_TRUE(ui_.RunUntil([&] { return ended_ == 1; }));
}

TEST_F(HeldSendTest, APictureSetThatWasCancelledLeavesItsPictureMarkedNotSent) {
    PanelModel& model = *held_model_;
    MonoPicture picture;
    picture.fill(0x00);
    model.ChooseLogoMode(LOGO_PICTURE);
    model.SetPicture(SlotKind::Logo, picture);
    ASSERT_TRUE(model.Press(PanelCommand::Logo));
    // The logo frame has 136 bytes and goes out as pieces of 128 and 8. The whole picture is not
    // yet out at this pause, as 7 of the first 128 bytes are the head and the mode.
    ASSERT_TRUE(WaitForPause(1));  // the 128 bytes are out, the 8 wait
    model.Cancel();
    held_.ReleaseAll();
    ASSERT_TRUE(ui_.RunUntil([&] { return ended_ == 1; }));
    EXPECT_EQ(model.Status(), "logo cancelled after 128 of 136 bytes");
    EXPECT_FALSE(model.Picture(SlotKind::Logo).slot.ready);  // taken, as any Set takes it
    EXPECT_EQ(model.PreviewCaption(SlotKind::Logo), "");
    // The picture stays in the preview so that the user sees which one failed to arrive. The note
    // is what tells it from one that was sent.
    EXPECT_EQ(model.PreviewNote(SlotKind::Logo), "not sent");
    // A new picture waits for its Set, with no note.
    model.SetPicture(SlotKind::Logo, picture);
    EXPECT_EQ(model.PreviewNote(SlotKind::Logo), "");
}

TEST_F(HeldSendTest, ClosingAsksDuringASendAndForAChangedMessage) {
    PanelModel& model = *held_model_;
    // The text put in by the fixture has never been saved or sent, so it counts as changed from
    // the start.
    EXPECT_EQ(model.WhenClosing(), Closing::AskUnsavedMessage);
    model.MessageSettled();
    EXPECT_EQ(model.WhenClosing(), Closing::Close);
    // One more character makes 502, so the whole frame is now 7 + 502 x 16 = 8,039 bytes. That is
    // the number expected below for the send that is waited for.
    model.Values().message.text += u"y";
    EXPECT_EQ(model.WhenClosing(), Closing::AskUnsavedMessage);

    // The cancelled round has to come first: it leaves the message unsettled, and the second round
    // sends it whole, which the last check depends on.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "wait");
        const std::size_t before = device_.Received().size();
        const int endedBefore = ended_;
        closed_ = false;
        // Counted before the press: the worker may reach its first pause at once.
        const int pausesBefore = held_.Entered();
        ASSERT_TRUE(model.Press(PanelCommand::TextMessage));
        EXPECT_EQ(model.WhenClosing(), Closing::AskDuringSend);
        ASSERT_TRUE(WaitForPause(pausesBefore + 1));
        model.AnswerCloseDuringSend(cancel);
        // After the answer a second attempt to close must not ask again. The model learns of the
        // send's end through the queue, and the queue has not run yet, so closed_ cannot be set at
        // this point.
        EXPECT_EQ(model.WhenClosing(), Closing::AlreadyAsked);
        EXPECT_FALSE(closed_);
        held_.ReleaseAll();
        ASSERT_TRUE(ui_.RunUntil([&] { return ended_ > endedBefore; }));
        EXPECT_TRUE(closed_);  // the send has ended: the panel closes without asking again
        EXPECT_EQ(device_.Received().size() - before, cancel ? 128u : 8039u);
    }
    // Sent whole: the message is settled.
    EXPECT_EQ(model.WhenClosing(), Closing::Close);
}

// ---- profiles ----

// A picture with a lit frame around its edge.
MonoPicture FramedPicture() {
    MonoPicture picture;
    picture.fill(0xFF);
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            if (row == 0 || row == 15 || column == 0 || column == 63) {
                // A column takes two bytes, rows 0 to 7 in the first and 8 to 15 in the second,
                // with the upper row in the lower bit. Clearing a bit lights a dot. Column 1 has
                // rows 0 and 15 lit, so its bytes 2 and 3 become FE and 7F; column 0 is lit from
                // top to bottom and becomes 00 00.
                picture[static_cast<std::size_t>(2 * column + (row >= 8))] &=
                    static_cast<std::uint8_t>(~(1u << (row % 8)));
            }
        }
    }
    return picture;
}

// Every value the panel holds away from its start-up value.
ScreenProfile EveryValueChanged() {
    ScreenProfile p;
    p.screenBaudIndex = 6;
    p.screenParityIndex = 2;
    p.clockRule = ClockRule::Fixed;
    p.date = "26-02-28";
    p.time = "23:59:07";
    // No item of the scroll list: opening the profile has to give index -1 with the text "9", and
    // saving has to turn that text back into 9.
    p.scrollSeconds = 9;
    p.stableDelayIndex = 5;
    p.unitIndex = 0;
    p.spacing = 0;
    p.showDate = p.showTime = p.showCalendar = true;
    p.directionIndex = 1;
    p.messageText = u"鲜鱼\r\nfish";
    p.pictureMessage = {0, 1, 5, FramedPicture()};
    p.logo = {LOGO_PICTURE, 250, 1, FramedPicture()};
    // The mode shows no picture and the profile has none, so the slot must not be ready after
    // opening. The other two groups have one.
    p.noSignal = {NO_SIGNAL_ZERO_KG, 7, 2, std::nullopt};
    p.languageIndex = 0;
    return p;
}

std::string FileText(const std::filesystem::path& file) {
    // Opened as binary so that line ends are read as they stand. The tests compare files byte for
    // byte, and a translation would hide a difference.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST_F(ModelTest, OpenProfileFillsEveryGroupAndSaveWritesTheSameFileEachTime) {
    const ScreenProfile profile = EveryValueChanged();
    const std::string text = WriteProfileText(profile);
    ASSERT_TRUE(model_.OpenProfile(fonts_.Write("site.toml", text))) << model_.Status();
    const PanelValues& v = model_.Values();
    EXPECT_EQ(model_.Language(), kLanguageChinese);
    EXPECT_EQ(model_.Status(), "已导入 site.toml");
    EXPECT_EQ(v.link.screenBaud, (SelectorValue{6, "19200"}));
    EXPECT_EQ(v.link.screenParity.index, 2);
    EXPECT_EQ(v.clock.date, "26-02-28");
    // A fixed clock in the profile counts as typed in the panel. Otherwise the next tick would
    // replace the stored date and time with the present ones.
    EXPECT_TRUE(model_.ClockDateEdited() && model_.ClockTimeEdited());
    EXPECT_EQ(v.displayMode.scrollSpeed, (SelectorValue{-1, "9"}));
    EXPECT_EQ(v.displayMode.stableDelay.text, "常显");
    EXPECT_EQ(v.displayMode.spacing, "0");
    EXPECT_EQ(v.message.text, u"鲜鱼\r\nfish");
    EXPECT_FALSE(model_.MessageChanged());
    EXPECT_EQ(v.logo.mode, LOGO_PICTURE);
    EXPECT_EQ(v.logo.picture.contrast, "250");
    EXPECT_TRUE(v.logo.picture.slot.ready);
    EXPECT_EQ(v.logo.picture.slot.picture, FramedPicture());
    EXPECT_FALSE(v.noSignal.picture.slot.ready);

    // Panel -> profile gives back the profile it was filled from, byte for byte, twice.
    for (const char* name : {"one.toml", "two.toml"}) {
        ASSERT_TRUE(model_.SaveProfile(fonts_ / name)) << model_.Status();
        // The comparison is with the text the panel was filled from, not just with the first save,
        // so a value lost on the way in would show as well. The second round shows that saving
        // itself changes nothing.
        EXPECT_EQ(FileText(fonts_ / name), text) << name;
    }
    EXPECT_EQ(model_.Status(), "已保存 two.toml");

    // A profile of the PC's time gives the clock back to the clock.
    clockNow_ = ClockTexts{"26-03-01", "08:00:00"};
    ScreenProfile pcTime = profile;
    pcTime.clockRule = ClockRule::PcTime;
    // A profile that follows the PC's time holds no date or time of its own. They are cleared so
    // that the comparison at the end can hold.
    pcTime.date.clear();
    pcTime.time.clear();
    ASSERT_TRUE(model_.OpenProfileText(WriteProfileText(pcTime), "pc.toml"));
    EXPECT_FALSE(model_.ClockDateEdited() || model_.ClockTimeEdited());
    EXPECT_EQ(model_.CurrentProfile().profile, pcTime);
}

TEST_F(ModelTest, ARefusedProfileSaysWhyAndChangesNothing) {
    ScreenProfile dots;
    // A profile can carry its message as finished columns in place of text. The panel edits text
    // and cannot show such a message, so it refuses the profile although the file itself is well
    // formed.
    dots.messageColumns = std::vector<std::uint8_t>(4, 0);
    const struct {
        const char* text;
        std::string file;
        const char* reason;
    } cases[] = {
        {"later format", "format = 2\n", "newer version"},
        {"unknown key", "format = 1\n[display]\nblink = true\n", "blink"},
        {"out of range", "format = 1\n[display]\nspacing = 65\n", "65"},
        {"message as dots", WriteProfileText(dots), "dots only"},
    };
    // Two values away from the start-up ones, so that a refused profile which reset the panel
    // would be noticed as well as one that was applied in part.
    model_.Values().message.text = u"kept";
    model_.Values().displayMode.spacing = "12";
    const ScreenProfile before = model_.CurrentProfile().profile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(model_.OpenProfile(fonts_.Write("bad.toml", c.file)));
        EXPECT_THAT(model_.Status(), ::testing::StartsWith("profile bad.toml refused: "));
        EXPECT_THAT(model_.Status(), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(model_.CurrentProfile().profile, before);
    }
    EXPECT_FALSE(model_.OpenProfile(fonts_ / "missing.toml"));
    EXPECT_THAT(model_.Status(), ::testing::StartsWith("profile missing.toml refused: "));
    // A panel value no profile can hold is not saved.
    model_.Values().displayMode.spacing = "abc";
    EXPECT_FALSE(model_.SaveProfile(fonts_ / "out.toml"));
    EXPECT_FALSE(std::filesystem::exists(fonts_ / "out.toml"));
    EXPECT_THAT(model_.Status(), ::testing::HasSubstr("whole numbers"));
}

// Send all, reported to the test through the listener.
class SendAllTest : public ModelTest {
  protected:
    // This listener takes the place of the one from ModelTest, so ended_ no longer counts here.
    // The helpers Send and SendAllNow wait for that counter and cannot be used in these tests;
    // SendAll below waits for reports_ instead.
    SendAllTest() {
        PanelModel::Listener listener;
        listener.sendStarted = [this] { ++started_; };
        listener.sendProgress = [this](std::size_t written, std::size_t total) {
            sofar_.push_back({written, total});
        };
        listener.sendAllEnded = [this](const ScreenReport& report) { reports_.push_back(report); };
        model_.SetListener(std::move(listener));
        clockNow_ = ClockTexts{"26-03-01", "08:00:00"};
        // A typed clock: the frames are known before they are sent.
        model_.Values().clock = {"26-02-28", "23:59:07"};
        model_.Values().message.text = u"ab";
        model_.Values().link.screenBaud =
            ChosenItem(SelectorItems(SelectorId::ScreenBaud, kLanguageEnglish), 4);  // 9600
        // Sets the dots and the ready flag together. The move to the picture mode on the next line
        // keeps them; it is leaving that mode that drops a picture.
        model_.Picture(SlotKind::Logo).slot = {FramedPicture(), true};
        model_.ChooseLogoMode(LOGO_PICTURE);
    }
    bool SendAll() {
        const std::size_t before = reports_.size();
        // The return value says whether a run was begun and has ended. If the model refuses at
        // once, the queue is not run at all.
        return model_.SendAll() && ui_.RunUntil([&] { return reports_.size() > before; });
    }
    std::vector<std::pair<std::size_t, std::size_t>> sofar_;
    std::vector<ScreenReport> reports_;
};

TEST_F(SendAllTest, SendsEveryGroupInOrderWithTheLinkSettingsLast) {
    // Taken before the send, because sending settles the panel: afterwards the clock no longer
    // counts as typed and the same values would give another profile.
    const ScreenProfile profile = model_.CurrentProfile().profile;
    ASSERT_EQ(profile.clockRule, ClockRule::Fixed);
    // No present time is passed: with a fixed clock the frames do not depend on one, so what is
    // built here can be compared with what the model sends.
    const ProfileFrames frames = BuildProfileFrames(profile, fonts_.path(), std::nullopt);
    ASSERT_TRUE(frames.built()) << frames.refusal;
    std::vector<std::uint8_t> expected;
    for (const ProfileFrame& frame : frames.frames) {
        expected.insert(expected.end(), frame.frame.begin(), frame.frame.end());
    }
    // The link settings change the rate at which the screen listens. A frame after them would
    // still go out at the old rate, so they have to be last.
    ASSERT_EQ(frames.frames.back().part, ProfilePart::LinkSettings);

    ASSERT_TRUE(SendAll());
    EXPECT_EQ(Received(), FormatHex(expected));
    EXPECT_EQ(model_.Status(),
              "all sent (8 parts, " + FormatCount(expected.size()) + " bytes) to COM1");
    // The run is one send to the front end: it starts once, and its progress is counted over the
    // whole length, not again for each frame.
    EXPECT_EQ(started_, 1);
    // One progress for the whole run, rising to its end.
    ASSERT_FALSE(sofar_.empty());
    EXPECT_EQ(sofar_.back(), std::make_pair(expected.size(), expected.size()));
    // The pairs are compared by the bytes written and then by the total, so a count that fell back
    // between two frames would break the order.
    EXPECT_TRUE(std::is_sorted(sofar_.begin(), sofar_.end()));
    // Each group is settled as its own Set would settle it.
    EXPECT_EQ(model_.Values().link.pcBaud.text, "9600");
    EXPECT_FALSE(model_.Picture(SlotKind::Logo).slot.ready);
    EXPECT_FALSE(model_.MessageChanged());
    EXPECT_FALSE(model_.ClockDateEdited());
}

TEST_F(SendAllTest, AFailureOrARefusalSaysWhatWentOutAndWhatDidNot) {
    // The device fails during the text message: the clock and the display mode went out.
    const ProfileFrames frames =
        BuildProfileFrames(model_.CurrentProfile().profile, fonts_.path(), std::nullopt);
    // The first two frames are the clock with 13 bytes and the display mode with 15, so the device
    // fails from byte 28 on. That is the very start of the text message, hence "after 0 of".
    device_.FailWritesAfter(frames.frames[0].frame.size() + frames.frames[1].frame.size());
    ASSERT_TRUE(SendAll());
    EXPECT_THAT(model_.Status(),
                ::testing::MatchesRegex("text message failed after 0 of .+ bytes: .*; "
                                        "sent: clock, display mode; not sent: text message, "
                                        "picture message, logo, no-signal screen, language, "
                                        "link settings"));
    EXPECT_EQ(model_.Values().link.pcBaud.text, "600");  // the screen kept its rate
    // The logo comes after the failed part and was never tried, so its picture still waits for the
    // next attempt.
    EXPECT_TRUE(model_.Picture(SlotKind::Logo).slot.ready);

    // The port cannot be opened now, so the list of what was sent is empty and the eight parts are
    // all named as not sent.
    present_ = false;
    model_.ShowLanguage(kLanguageChinese);
    ASSERT_TRUE(SendAll());
    EXPECT_THAT(model_.Status(), ::testing::EndsWith("；已发送：无；未发送：时间，显示模式，"
                                                     "文本信息，图片信息，LOGO，无信号画面，"
                                                     "语言，通讯设置"));

    // A value no frame can carry: nothing is sent at all.
    present_ = true;
    model_.ShowLanguage(kLanguageEnglish);
    const std::size_t received = device_.Received().size();
    model_.Values().displayMode.spacing = "65";
    // The frames are built before the port is touched, and one bad value stops the whole run.
    // started_ stays at 2 from the two runs before.
    EXPECT_FALSE(model_.SendAll());
    EXPECT_EQ(model_.Status(), "all groups not sent: display.spacing 65 is outside 0-64");
    EXPECT_EQ(device_.Received().size(), received);
    EXPECT_EQ(started_, 2);
}

// The next screen of a fleet: a panel of its own that opens a saved profile and sends it
// all to a port of its own.
class NextScreen {
  public:
    // The queue is shared with the fixture, so one thread of the test serves both panels. The
    // port, the device and the pause are this screen's own, which keeps its bytes apart from the
    // first screen's.
    NextScreen(UiQueue& ui, const std::filesystem::path& fonts,
               std::function<std::optional<ClockTexts>()> now)
        : ui_(ui), model_(Setup(fonts, std::move(now))) {
        PanelModel::Listener listener;
        listener.sendAllEnded = [this](const ScreenReport&) { ++ended_; };
        model_.SetListener(std::move(listener));
    }
    // The bytes the screen got from Send all of the profile in file.
    std::vector<std::uint8_t> SendAll(const std::filesystem::path& file) {
        // EXPECT is used here because ASSERT leaves with a plain return, which a function with a
        // result does not allow.
        EXPECT_TRUE(model_.OpenProfile(file)) << model_.Status();
        const int before = ended_;
        EXPECT_TRUE(model_.SendAll()) << model_.Status();
        EXPECT_TRUE(ui_.RunUntil([&] { return ended_ > before; }));
        return device_.Received();
    }

  private:
    PanelModel::Setup Setup(const std::filesystem::path& fonts,
                            std::function<std::optional<ClockTexts>()> now) {
        PanelModel::Setup setup;
        setup.makePort = [this] { return std::make_unique<MemorySerialPort>(device_); };
        setup.pause = &pause_;
        setup.post = [this](std::function<void()> call) { ui_.Post(std::move(call)); };
        setup.fonts = fonts;
        setup.now = std::move(now);
        return setup;
    }

    UiQueue& ui_;
    MemoryDevice device_;
    RecordingPause pause_{device_};
    int ended_ = 0;
    // Last for the same reason as in ModelTest: its setup points at the device, the pause and the
    // counter above.
    PanelModel model_;
};

// A picture of one lit dot at (column, row): three pictures tell the groups apart.
MonoPicture OneDot(int column, int row) {
    MonoPicture picture;
    picture.fill(kImageFillByte);
    // The same layout as in FramedPicture. The dot at (2, 2) is bit 2 of byte 4, and clearing it
    // lights the dot.
    picture[static_cast<std::size_t>(2 * column + (row >= 8))] &=
        static_cast<std::uint8_t>(~(1u << (row % 8)));
    return picture;
}

std::size_t DotsKept(const std::string& profileText) {
    std::size_t count = 0;
    // The line break in front makes sure that just keys at the start of a line are counted, not a
    // longer key that ends the same way. The search goes on one character after each match, so
    // none is counted twice.
    for (std::size_t at = profileText.find("\ndots = "); at != std::string::npos;
         at = profileText.find("\ndots = ", at + 1)) {
        ++count;
    }
    return count;
}

// The bytes with the time and checksum of a leading clock frame blanked: a profile's clock
// is now as each send reads it, and two sends may fall in different seconds.
std::vector<std::uint8_t> ClockTimeBlanked(std::vector<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> clockHead{0xFF, 0xFF, 0xFF, 0x88, 0x00, 0x0D};
    // The length is checked first, so neither the comparison nor the filling runs past the end.
    // Bytes 6 to 12 are the three of the date, the three of the time and the sum; the sum has to
    // go too because it changes with them. Bytes that do not begin with a clock frame come back as
    // they were.
    if (bytes.size() >= 13 && std::equal(clockHead.begin(), clockHead.end(), bytes.begin())) {
        std::fill(bytes.begin() + 6, bytes.begin() + 13, std::uint8_t{0});
    }
    return bytes;
}

TEST_F(ModelTest, AProfileSavedAfterSendingGivesTheNextScreenTheFramesTheFirstGot) {
    // The technician's way: set up the first screen, send, save the profile, send that
    // profile to the next screen. Each picture group keeps the picture its preview shows.
    clockNow_ = ClockTexts{"26-03-01", "08:00:00"};
    const struct {
        const char* name;
        bool noSignalOutsidePictureMode;  // dots kept in a mode that sends none
        std::function<void()> send;       // what the first screen is sent before saving
        bool whole;                       // the first screen got the whole profile
        std::size_t dots;                 // pictures in the saved file
    } cases[] = {
        {"Send all, then save", false, [this] { SendAllNow(); }, true, 3},
        {"Set logo, then save", false, [this] { Send(PanelCommand::Logo); }, false, 3},
        {"save, then Send all", true, [] {}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first screen's device serves the three cases in turn, so each case notes where its
        // own bytes begin.
        const std::size_t earlier = device_.Received().size();
        model_.Values() = StartupValues();
        model_.SetPicture(SlotKind::Message, OneDot(0, 0));
        model_.ChooseLogoMode(LOGO_PICTURE);
        model_.SetPicture(SlotKind::Logo, OneDot(1, 1));
        model_.ChooseNoSignalMode(NO_SIGNAL_PICTURE);
        model_.SetPicture(SlotKind::NoSignal, OneDot(2, 2));
        if (c.noSignalOutsidePictureMode) {
            // Written directly and not through ChooseNoSignalMode, which would drop the picture.
            // The slot keeps its dots under a mode that does not send them, and the saved file
            // must then hold two pictures and not three.
            model_.Values().noSignal.mode = NO_SIGNAL_WELCOME;  // as a face may write it
        }
        c.send();
        std::vector<std::uint8_t> first = device_.Received();
        first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(earlier));
        if (!first.empty()) {  // what went out stays in the previews
            EXPECT_EQ(model_.PreviewNote(SlotKind::Logo), "sent");
        }
        const std::filesystem::path file = fonts_ / "fleet.toml";
        ASSERT_TRUE(model_.SaveProfile(file)) << model_.Status();
        // In the second case the logo has already gone out and its slot is no longer ready, yet
        // three pictures are expected. The profile takes what the preview shows, not just what
        // still waits.
        EXPECT_EQ(DotsKept(FileText(file)), c.dots) << FileText(file);

        NextScreen next(ui_, fonts_.path(), [this] { return clockNow_; });
        const std::vector<std::uint8_t> second = next.SendAll(file);
        if (c.whole) {
            if (first.empty()) {  // saved before sending: the first screen gets it now
                SendAllNow();
                const std::vector<std::uint8_t> all = device_.Received();
                first.assign(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
            }
            // Both streams start with the clock frame, which is blanked on both sides; from byte
            // 13 on they have to be the same.
            EXPECT_EQ(FormatHex(ClockTimeBlanked(second)), FormatHex(ClockTimeBlanked(first)));
        } else {
            ASSERT_EQ(first.size(), 136u);
            // The first screen got the logo alone, 136 bytes. The second gets the whole profile,
            // and the same frame has to appear somewhere in it.
            EXPECT_THAT(FormatHex(second), ::testing::HasSubstr(FormatHex(first)));
        }
    }
}

TEST_F(HeldSendTest, CancelStopsSendAllAfterThePieceOnTheLine) {
    PanelModel& model = *held_model_;
    std::string status;
    PanelModel::Listener listener;
    // The status is copied when the end is reported, and its being filled is also the sign the
    // test waits for. This listener replaces the one set by the fixture.
    listener.sendAllEnded = [&](const ScreenReport&) { status = model.Status(); };
    model.SetListener(std::move(listener));
    // The clock fields are empty and untouched here, so the run takes its time from clockNow_.
    clockNow_ = ClockTexts{"26-03-01", "08:00:00"};
    ASSERT_TRUE(model.SendAll());
    // The status says what is on its way from the first moment, and what Cancel stops.
    EXPECT_EQ(model.Status(), "sending all groups to COM1…");
    EXPECT_FALSE(model.Press(PanelCommand::Clock));  // one send at a time
    ASSERT_TRUE(WaitForPause(1));                    // the text message's first piece has gone out
    // The progress line counts the whole run: the clock's 13 bytes, the display mode's 15
    // and the text message's first piece.
    ASSERT_TRUE(ui_.RunUntil([&] { return model.ProgressText().rfind("sent 156 of ", 0) == 0; }))
        << model.ProgressText();
    model.Cancel();
    EXPECT_EQ(model.Status(), "cancelling all groups…");
    EXPECT_EQ(model.ProgressText(), "cancelling…");
    held_.ReleaseAll();
    ASSERT_TRUE(ui_.RunUntil([&] { return !status.empty(); }));
    EXPECT_FALSE(model.Sending());
    // The progress line counts the run, but this message counts the part that was stopped: 128 of
    // its own 8,023 bytes. A part that was cut off is listed as not sent.
    EXPECT_THAT(status, ::testing::MatchesRegex("text message cancelled after 128 of 8,023 bytes; "
                                                "sent: clock, display mode; not sent: text "
                                                "message, .*"));
    EXPECT_TRUE(model.MessageChanged());
}

}  // namespace
}  // namespace screensetup::testing
