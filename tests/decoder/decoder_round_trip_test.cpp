// Every frame the core builds decodes back to the values it was built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/frame_decoder.h"
#include "link/settings_frames.h"
#include "picture/picture_slots.h"
#include "simulator/indicator_frames.h"
#include "tests/support/temp_dir.h"
#include "text/font_file_writer.h"
#include "text/text_frame.h"

namespace screensetup {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes one frame through the stream decoder; fails unless it is one good command.
DecodedCommand DecodeOne(const Bytes& frame) {
    // The frame goes in with one Feed and without a Flush, so it has to complete by its own stated
    // length. Pending bytes afterwards would mean that the length and the bytes built disagree.
    FrameDecoder decoder;
    auto events = decoder.Feed(frame);
    EXPECT_FALSE(decoder.HasPending());
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // hence the recorded failure and the empty command.
    if (events.size() != 1 || events[0].command() == nullptr) {
        ADD_FAILURE() << "not one command event";
        return {};
    }
    EXPECT_TRUE(events[0].command()->checksumOk);
    EXPECT_EQ(events[0].bytes, frame);
    return *events[0].command();
}

template <typename Fields>
Fields FieldsOf(const Bytes& frame) {
    // The command is held in a local because get_if returns a pointer into its fields; the caller
    // receives a copy.
    const DecodedCommand command = DecodeOne(frame);
    if (const Fields* fields = std::get_if<Fields>(&command.fields)) {
        return *fields;
    }
    // Reached when the frame decoded as another kind of command. The caller then compares default
    // fields, so further mismatches may follow this one in the log.
    ADD_FAILURE() << "fields of another kind for " << command.name;
    return {};
}

// A picture whose every byte differs, so a shifted or uncomplemented byte shows.
MonoPicture Pattern() {
    MonoPicture picture{};
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // 37 is odd, so the products modulo 256 do not repeat within 256 steps. Byte 0 is 11, byte
        // 1 is 48, and byte 7 is 270 - 256 = 14.
        picture[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return picture;
}

TEST(DecoderRoundTrip, LinkSettings) {
    // All 21 pairs of rate and parity, so that swapping the two bytes, or a wrong row in the rate
    // table, shows.
    for (int baud = 0; baud < 7; ++baud) {
        for (int parity = 0; parity < 3; ++parity) {
            const auto link = FieldsOf<LinkSettingsFields>(BuildLinkSettingsFrame(baud, parity));
            EXPECT_EQ(link.baudIndex, baud);
            EXPECT_EQ(link.baudRate, BaudRateTable[static_cast<std::size_t>(baud)]);
            EXPECT_EQ(link.parityIndex, parity);
        }
    }
}

// The builder takes two-digit years and the decoder gives them back as 2000 to 2099; the cases
// hold both ends of that range and a leap day.
TEST(DecoderRoundTrip, Clock) {
    const struct {
        const char* date;
        const char* time;
        ClockSettingFields expected;
    } cases[] = {
        {"14-05-06", "12:30:45", {2014, 5, 6, 12, 30, 45}},
        {"00-02-29", "00:00:00", {2000, 2, 29, 0, 0, 0}},
        {"99-12-31", "23:59:59", {2099, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        const FrameOutcome built = BuildSetClockFrame(c.date, c.time);
        // A refused date has no frame to decode, so the test stops here and shows the reason.
        ASSERT_TRUE(built.built()) << built.refusal;
        const auto clock = FieldsOf<ClockSettingFields>(built.frame);
        EXPECT_EQ(clock.year, c.expected.year) << c.date;
        EXPECT_EQ(clock.month, c.expected.month) << c.date;
        EXPECT_EQ(clock.day, c.expected.day) << c.date;
        EXPECT_EQ(clock.hour, c.expected.hour) << c.time;
        EXPECT_EQ(clock.minute, c.expected.minute) << c.time;
        EXPECT_EQ(clock.second, c.expected.second) << c.time;
    }
}

TEST(DecoderRoundTrip, DisplayMode) {
    const DisplayModeValues defaults;
    // The three flags run true, false, true here and false, true, false in oddOnes, so taking the
    // time flag for one of its neighbours cannot pass unseen.
    const DisplayModeValues changed{.scrollSpeedText = "6",
                                    .stableDelayIndex = 5,
                                    .unitIndex = 2,
                                    .spacingText = "0",
                                    .showDate = true,
                                    .showTime = false,
                                    .showCalendar = true,
                                    .directionIndex = 1};
    // Values at the edge of a byte. The scroll byte holds the seconds less one, so "0" wraps to
    // 0xFF and decodes as 255 + 1 = 256 seconds. A direction of -1, no item chosen, also travels
    // as 0xFF and has no name.
    const DisplayModeValues oddOnes{.scrollSpeedText = "0",  // sent as 0xFF
                                    .stableDelayIndex = 0,
                                    .unitIndex = 0,
                                    .spacingText = "1",
                                    .showDate = false,
                                    .showTime = true,
                                    .showCalendar = false,
                                    .directionIndex = -1};
    const struct {
        const DisplayModeValues& values;
        int seconds;
        std::string_view delay;
        std::string_view unit;
        int spacing;
        std::string_view direction;
    } cases[] = {
        {defaults, 2, "60 s", "kg", 64, "right to left"},
        {changed, 6, "always", "none", 0, "left to right"},
        {oddOnes, 256, "10 s", "t", 1, ""},
    };
    for (const auto& c : cases) {
        const FrameOutcome built = BuildDisplayModeFrame(c.values);
        ASSERT_TRUE(built.built()) << built.refusal;
        const auto mode = FieldsOf<DisplayModeFields>(built.frame);
        EXPECT_EQ(mode.scrollSeconds, c.seconds);
        EXPECT_EQ(mode.stableDelayIndex, c.values.stableDelayIndex);
        EXPECT_EQ(mode.stableDelay, c.delay);
        EXPECT_EQ(mode.unitIndex, c.values.unitIndex);
        EXPECT_EQ(mode.unit, c.unit);
        EXPECT_EQ(mode.spacingDots, c.spacing);
        EXPECT_EQ(mode.showDate, c.values.showDate);
        EXPECT_EQ(mode.showTime, c.values.showTime);
        EXPECT_EQ(mode.showCalendar, c.values.showCalendar);
        // The cast turns -1 into 255, the form in which the byte comes back; comparing with the
        // plain -1 would fail for oddOnes.
        EXPECT_EQ(mode.directionIndex, static_cast<std::uint8_t>(c.values.directionIndex));
        EXPECT_EQ(mode.direction, c.direction);
    }
}

TEST(DecoderRoundTrip, Language) {
    EXPECT_EQ(FieldsOf<LanguageFields>(BuildLanguageFrame(0)).name, "Chinese");
    EXPECT_EQ(FieldsOf<LanguageFields>(BuildLanguageFrame(1)).name, "English");
    // A language of -1 goes out as the byte 0xFF and comes back as that index.
    EXPECT_EQ(FieldsOf<LanguageFields>(BuildLanguageFrame(-1)).index, 0xFF);
}

TEST(DecoderRoundTrip, TextMessageGivesTheGlyphColumnsEachFollowedByABlankColumn) {
    testing::TempDir fonts;
    // "a" is five columns, "b" three; each column's bytes are distinct.
    const std::vector<GlyphColumns> glyphs = {
        {{0x01, 0x80, 0x02, 0x40, 0x04, 0x20, 0x08, 0x10, 0xFF, 0xFF}},
        {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
    };
    // The glyphs are stored in character order from "a", so the second one answers for "b". The
    // file lives in a temporary directory, which keeps the test independent of installed fonts.
    fonts.Write(FontFileNameTable[0], BuildFontFile(u'a', glyphs, 80));
    const TextFrameOutcome built = BuildTextMessageFrame(u"ab", fonts.path());
    ASSERT_TRUE(built.outcome.built()) << built.outcome.refusal;

    const auto text = FieldsOf<TextFields>(built.outcome.frame);
    // The expected bytes are 10 for "a", 2 blank, 6 for "b" and 2 blank: 20 bytes, or 10 columns
    // at two bytes each.
    Bytes expected = glyphs[0].columnBytes;
    expected.insert(expected.end(), {0x00, 0x00});
    expected.insert(expected.end(), glyphs[1].columnBytes.begin(), glyphs[1].columnBytes.end());
    expected.insert(expected.end(), {0x00, 0x00});
    EXPECT_EQ(text.columnBytes, expected);
    EXPECT_EQ(text.columns, built.columns);
    // Column 0 of "a": the top and bottom dots; column 4: all sixteen.
    EXPECT_TRUE(IsColumnDotLit(text.columnBytes, 0, 0));
    // Column 0 is 0x01 0x80: bit 0 of the first byte is row 0, and bit 7 of the second byte is row
    // 15.
    EXPECT_TRUE(IsColumnDotLit(text.columnBytes, 0, 15));
    EXPECT_FALSE(IsColumnDotLit(text.columnBytes, 0, 1));
    // Column 4 is the last of "a" (0xFF 0xFF), and column 5 is the blank that follows it, so an
    // offset of one column would fail on every row.
    for (int row = 0; row < 16; ++row) {
        EXPECT_TRUE(IsColumnDotLit(text.columnBytes, 4, row)) << row;
        EXPECT_FALSE(IsColumnDotLit(text.columnBytes, 5, row)) << row;
    }
}

TEST(DecoderRoundTrip, PicturesComeBackUncomplemented) {
    const PictureSlot ready{Pattern(), true};
    // Holds the same pattern but is marked as not ready. If a builder sent the picture regardless
    // of the mark, the pattern would show up in the decoded fields.
    const PictureSlot empty{Pattern(), false};
    MonoPicture nothingLit;
    // In a MonoPicture a clear bit is a lit dot, so a dark picture is all 0xFF and not all zero.
    nothingLit.fill(0xFF);

    const auto message = FieldsOf<PictureMessageFields>(BuildPictureMessageFrame(ready));
    ASSERT_TRUE(message.picture.has_value());
    EXPECT_EQ(*message.picture, ready.picture);
    EXPECT_EQ(message.trailer, kPictureMessageTrailer);
    // A picture message from an empty slot carries no picture at all. The logo and no-signal
    // frames below differ: they come back with a dark one instead.
    EXPECT_FALSE(FieldsOf<PictureMessageFields>(BuildPictureMessageFrame(empty)).picture);

    // Besides the ready pictures, the cases cover picture mode with an empty slot, which keeps its
    // mode but comes back dark, and other modes with a ready slot, whose pattern must not be sent.
    const struct {
        Bytes frame;
        int mode;
        bool pictureMode;
        MonoPicture picture;
    } cases[] = {
        {BuildLogoFrame(LOGO_PICTURE, ready), LOGO_PICTURE, true, ready.picture},
        {BuildLogoFrame(LOGO_PICTURE, empty), LOGO_PICTURE, true, nothingLit},
        {BuildLogoFrame(LOGO_NONE, ready), LOGO_NONE, false, nothingLit},
        {BuildNoSignalFrame(NO_SIGNAL_PICTURE, ready), NO_SIGNAL_PICTURE, true, ready.picture},
        {BuildNoSignalFrame(NO_SIGNAL_ZERO_KG, ready), NO_SIGNAL_ZERO_KG, false, nothingLit},
    };
    for (const auto& c : cases) {
        const auto fields = FieldsOf<ScreenPictureFields>(c.frame);
        EXPECT_EQ(fields.mode, c.mode);
        EXPECT_EQ(fields.pictureMode, c.pictureMode);
        EXPECT_EQ(fields.picture, c.picture) << "mode " << c.mode;
    }
}

TEST(DecoderRoundTrip, IndicatorFramesGiveTheirReadingWithoutThePlusSign) {
    // Indexed by reading, with one entry for each of the kIndicatorReadingCount readings; a new
    // reading needs its text here, or the loop reads past the end.
    const std::string_view expected[] = {"0.000", "123", "1.23", "-123", "100000"};
    for (int protocol = 0; protocol < kIndicatorProtocolCount; ++protocol) {
        for (int reading = 0; reading < kIndicatorReadingCount; ++reading) {
            const auto frame = BuildIndicatorFrame(protocol, reading);
            ASSERT_TRUE(frame.has_value());
            const auto decoded = DecodeIndicatorFrame(*frame);
            ASSERT_TRUE(decoded.has_value()) << protocol << "/" << reading;
            // The builder counts protocols from 0, while the decoder reports them from 1.
            EXPECT_EQ(decoded->protocol, protocol + 1);
            EXPECT_EQ(decoded->text, expected[reading]) << protocol << "/" << reading;
        }
    }
}

}  // namespace
}  // namespace screensetup
