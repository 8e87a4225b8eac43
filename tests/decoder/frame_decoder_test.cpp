// The decoder against the byte examples of the screen's commands and against streams
// that are chunked, corrupted, cut short or mixed with indicator output and noise.
#include "decoder/frame_decoder.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/hex.h"
#include "picture/picture_dots.h"

namespace screensetup {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(std::string_view text) {
    return ParseHex(text).value();
}

// Puts a blank before each pair, so the result can be appended straight after a byte: Repeat("00",
// 2) is " 00 00".
std::string Repeat(std::string_view pair, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += ' ';
        text += pair;
    }
    return text;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// Feeds the stream in pieces of chunk bytes, or in one piece when chunk is 0, and then flushes as
// if the line had gone quiet. Events keep the order in which Feed and Flush gave them. Nothing may
// remain pending after the Flush.
std::vector<DecodedEvent> DecodeAll(const Bytes& stream, std::size_t chunk = 0) {
    FrameDecoder decoder;
    std::vector<DecodedEvent> events;
    if (chunk == 0) {
        chunk = stream.size() + 1;
    }
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        // The last piece may be shorter than chunk.
        const std::size_t n = std::min(chunk, stream.size() - at);
        auto more = decoder.Feed(std::span(stream).subspan(at, n));
        events.insert(events.end(), more.begin(), more.end());
    }
    auto rest = decoder.Flush();
    events.insert(events.end(), rest.begin(), rest.end());
    EXPECT_FALSE(decoder.HasPending());
    return events;
}

// What a test expects of one event: its kind and bytes, and for errors the fault.
struct Expected {
    DecodedKind kind;
    Bytes bytes;
    // Compared only when kind is Error, so the default has no effect for commands and readings.
    StreamFault fault = StreamFault::Garbage;
};

void ExpectEvents(const std::vector<DecodedEvent>& events, const std::vector<Expected>& expected) {
    // Indexing expected below relies on equal sizes. A failed ASSERT leaves only this helper, not
    // the calling test, which goes on with its next statement.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind(), expected[i].kind) << "event " << i;
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(FormatHex(events[i].bytes), FormatHex(expected[i].bytes)) << "event " << i;
        if (expected[i].kind == DecodedKind::Error && events[i].error() != nullptr) {
            EXPECT_EQ(events[i].error()->fault, expected[i].fault) << "event " << i;
        }
    }
}

// Checks the kind and the bytes only. A frame with a wrong checksum is still a Command event, so a
// test that cares about the sum has to look at checksumOk itself.
Expected Command(const Bytes& frame) {
    return {DecodedKind::Command, frame};
}
Expected Reading(const Bytes& frame) {
    return {DecodedKind::Indicator, frame};
}
Expected Fault(StreamFault fault, const Bytes& bytes) {
    return {DecodedKind::Error, bytes, fault};
}

// ---- The screen's byte examples ----

int LitDots(const MonoPicture& picture) {
    // Counts over all 64 × 16 = 1024 dots through IsDotLit, so the tests need not know which bit
    // value stands for a lit dot.
    int lit = 0;
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            lit += IsDotLit(picture, column, row) ? 1 : 0;
        }
    }
    return lit;
}

struct ExampleCase {
    std::string hex;
    std::string name;
    // The checks use std::get, which throws when the fields are of another kind; the test then
    // fails instead of reading the wrong fields.
    std::function<void(const CommandFields&)> check;
};

TEST(FrameDecoderExamples, EachExampleFrameDecodesToItsFields) {
    // The last byte of a frame is the sum of all bytes before it, preamble included, modulo 256.
    // In the first case 3 × 0xFF + 0x87 + 0x00 + 0x09 + 0x02 + 0x00 = 0x38F, which leaves 0x8F.
    // The two length bytes, high byte first, count the whole frame: 0x0009 is 9 bytes.
    const std::vector<ExampleCase> cases = {
        {"FF FF FF 87 00 09 02 00 8F", "CMD_LINK_SETTINGS",
         [](const CommandFields& f) {
             const auto& link = std::get<LinkSettingsFields>(f);
             EXPECT_EQ(link.baudIndex, 2);
             EXPECT_EQ(link.baudRate, 2400u);
             EXPECT_EQ(link.parityIndex, 0);
         }},
        {"FF FF FF 87 00 09 04 02 93", "CMD_LINK_SETTINGS",
         [](const CommandFields& f) {
             const auto& link = std::get<LinkSettingsFields>(f);
             EXPECT_EQ(link.baudRate, 9600u);
             EXPECT_EQ(link.parityIndex, 2);
         }},
        {"FF FF FF 87 00 09 FF 00 8C", "CMD_LINK_SETTINGS",
         [](const CommandFields& f) {
             // A selector without a current item: an index outside the rate table.
             EXPECT_EQ(std::get<LinkSettingsFields>(f).baudIndex, 0xFF);
             // An index outside the table gives a rate of 0 and is still a good command, because
             // the checksum fits.
             EXPECT_EQ(std::get<LinkSettingsFields>(f).baudRate, 0u);
         }},
        {"FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02", "CMD_SET_CLOCK",
         [](const CommandFields& f) {
             // The bytes are plain binary, not decimal digits packed in hex: 0x0E is 14, so the
             // year is 2014, and 0x0C 0x1E 0x2D is 12:30:45.
             const auto& clock = std::get<ClockSettingFields>(f);
             EXPECT_EQ(clock.year, 2014);
             EXPECT_EQ(clock.month, 5);
             EXPECT_EQ(clock.day, 6);
             EXPECT_EQ(clock.hour, 12);
             EXPECT_EQ(clock.minute, 30);
             EXPECT_EQ(clock.second, 45);
         }},
        {"FF FF FF 88 00 0D 10 02 1D 17 3B 3B 4E", "CMD_SET_CLOCK",
         [](const CommandFields& f) {
             const auto& clock = std::get<ClockSettingFields>(f);
             EXPECT_EQ(clock.year, 2016);
             EXPECT_EQ(clock.day, 29);
             EXPECT_EQ(clock.second, 59);
         }},
        {"FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16", "CMD_DISPLAY_MODE",
         [](const CommandFields& f) {
             // The scroll byte 0x01 means 2 seconds, one more than its value, and the spacing byte
             // 0x80 comes back as 64 dots.
             const auto& mode = std::get<DisplayModeFields>(f);
             EXPECT_EQ(mode.scrollSeconds, 2);
             EXPECT_EQ(mode.stableDelay, "60 s");
             EXPECT_EQ(mode.unit, "kg");
             EXPECT_EQ(mode.spacingDots, 64);
             EXPECT_FALSE(mode.showDate || mode.showTime || mode.showCalendar);
             EXPECT_EQ(mode.direction, "right to left");
         }},
        {"FF FF FF 8B 00 08 00 90", "CMD_LANGUAGE",
         [](const CommandFields& f) { EXPECT_EQ(std::get<LanguageFields>(f).name, "Chinese"); }},
        {"FF FF FF 8B 00 08 01 91", "CMD_LANGUAGE",
         [](const CommandFields& f) { EXPECT_EQ(std::get<LanguageFields>(f).name, "English"); }},
        {"FF FF FF 81 00 07 85", "CMD_TEXT_MESSAGE",
         [](const CommandFields& f) { EXPECT_EQ(std::get<TextFields>(f).columns, 0u); }},
        {"FF FF FF 81 00 17" + Repeat("00", 16) + " 95", "CMD_TEXT_MESSAGE",
         [](const CommandFields& f) {
             // The length 0x17 is 23 bytes: 7 of framing (preamble, code, length, checksum) and 16
             // of columns, which at two bytes each makes 8 columns.
             const auto& text = std::get<TextFields>(f);
             EXPECT_EQ(text.columns, 8u);
             EXPECT_EQ(text.columnBytes, Bytes(16, 0));
         }},
        {"FF FF FF 82 00 07 86", "CMD_PICTURE_MESSAGE",
         [](const CommandFields& f) {
             EXPECT_FALSE(std::get<PictureMessageFields>(f).picture.has_value());
         }},
        {"FF FF FF 89 00 88 00" + Repeat("00", 128) + " 0E", "CMD_LOGO",
         [](const CommandFields& f) {
             // The length 0x88 is 136 bytes: 7 of framing, one mode byte and 128 picture bytes.
             // The decoder complements the picture, so zero on the wire becomes 0xFF in the
             // MonoPicture, which is dark.
             const auto& logo = std::get<ScreenPictureFields>(f);
             EXPECT_EQ(logo.modeName, "LOGO_MAKER");
             EXPECT_FALSE(logo.pictureMode);
             EXPECT_EQ(LitDots(logo.picture), 0) << "zero bytes on the wire light nothing";
         }},
        {"FF FF FF 8A 00 88 01" + Repeat("00", 128) + " 10", "CMD_NO_SIGNAL",
         [](const CommandFields& f) {
             EXPECT_EQ(std::get<ScreenPictureFields>(f).modeName, "NO_SIGNAL_DASHES");
         }},
        // A uniform picture sent complemented: the payload is full of FF FF FF runs, which
        // must not be taken for a new frame.
        {"FF FF FF 89 00 88 02" + Repeat("FF", 128) + " 90", "CMD_LOGO",
         [](const CommandFields& f) {
             // The reverse of the zero case: 0xFF on the wire becomes 0x00, a default MonoPicture,
             // with all 1024 dots lit.
             const auto& logo = std::get<ScreenPictureFields>(f);
             EXPECT_EQ(logo.modeName, "LOGO_PICTURE");
             EXPECT_TRUE(logo.pictureMode);
             EXPECT_EQ(logo.picture, MonoPicture{});
             EXPECT_EQ(LitDots(logo.picture), 64 * 16);
         }},
    };
    for (const auto& c : cases) {
        // Forty characters show the first 13 bytes, enough to tell the cases apart without
        // printing a whole 136-byte frame.
        SCOPED_TRACE(c.hex.substr(0, 40));
        const Bytes frame = Hex(c.hex);
        const auto events = DecodeAll(frame);
        ASSERT_EQ(events.size(), 1u);
        const DecodedCommand* command = events[0].command();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(events[0].bytes, frame);
        EXPECT_EQ(command->name, c.name);
        EXPECT_TRUE(command->checksumOk);
        c.check(command->fields);
    }
}

TEST(FrameDecoderExamples, IndicatorFramesGiveTheReadingWithSignAndDecimals) {
    // Five readings for each protocol, in the same order, which the protocol check below relies
    // on. Protocol 1 sends its characters in reverse before "=": "32.1000" is read as "0001.23"
    // and gives 1.23. Protocols 2 and 3 send the digits in order; the byte after 0x02 sets the
    // decimals (0x2C gives two in protocol 2, 0x24 in protocol 3), and the byte after that marks
    // the negative readings. Leading zeros are dropped, except for one before the decimal point.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"30 30 30 2E 30 30 30 3D", "0.000"},
        {"33 32 31 30 30 30 30 3D", "123"},
        {"33 32 2E 31 30 30 30 3D", "1.23"},
        {"33 32 31 30 30 30 2D 3D", "-123"},
        {"30 30 30 30 30 31 30 3D", "100000"},
        {"02 2D 30 20 30 30 30 30 30 30 30 30 30 30 30 30 0D", "0.000"},
        {"02 2A 30 20 30 30 30 31 32 33 30 30 30 30 30 30 0D", "123"},
        {"02 2C 30 20 30 30 30 31 32 33 30 30 30 30 30 30 0D", "1.23"},
        {"02 2A 33 20 30 30 30 31 32 33 30 30 30 30 30 30 0D", "-123"},
        {"02 2A 30 20 31 30 30 30 30 30 30 30 30 30 30 30 0D", "100000"},
        {"02 25 30 20 30 30 30 30 30 30 0D 0A", "0.000"},
        {"02 20 30 20 30 30 30 31 32 33 0D 0A", "123"},
        {"02 24 30 20 30 30 30 31 32 33 0D 0A", "1.23"},
        {"02 20 32 20 30 30 30 31 32 33 0D 0A", "-123"},
        {"02 20 30 20 31 30 30 30 30 30 0D 0A", "100000"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const Bytes frame = Hex(cases[i].first);
        const auto events = DecodeAll(frame);
        ASSERT_EQ(events.size(), 1u);
        const IndicatorReading* reading = events[0].reading();
        ASSERT_NE(reading, nullptr);
        // Row 7 gives 7 / 5 + 1 = 2, so rows must be added in whole groups of five.
        EXPECT_EQ(reading->protocol, static_cast<int>(i / 5) + 1);
        EXPECT_EQ(reading->text, cases[i].second);
        EXPECT_EQ(reading->negative, cases[i].second.starts_with('-'));
    }
}

TEST(FrameDecoderExamples, MalformedIndicatorFramesAreNotReadings) {
    for (const char* hex : {
             "33 32 41 30 30 30 30 3D",                             // a letter among the digits
             "33 2D 31 30 30 30 30 3D",                             // a sign that is not first
             "2E 2E 30 30 30 30 30 3D",                             // two decimal points
             "02 2A 30 20 30 30 30 31 32 33 30 30 30 30 30 30 0A",  // LF closing protocol 2
             "02 20 30 20 30 30 30 31 32 41 0D 0A",                 // a letter in the digits
             "03 20 30 20 30 30 30 31 32 33 0D 0A",                 // no STX
         }) {
        // Both routes are checked: the decoder of single frames must refuse the bytes, and the
        // stream decoder must report them as one error event rather than split them or find a
        // shorter reading inside.
        EXPECT_FALSE(DecodeIndicatorFrame(Hex(hex)).has_value()) << hex;
        const auto events = DecodeAll(Hex(hex));
        ASSERT_EQ(events.size(), 1u) << hex;
        EXPECT_EQ(events[0].kind(), DecodedKind::Error) << hex;
    }
}

// ---- Streams ----

const Bytes kLink = Hex("FF FF FF 87 00 09 02 00 8F");
// The sum in this frame passes 0xFF twice over from the payload and preamble together; only its
// low byte, 0x02, is sent.
const Bytes kClock = Hex("FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02");
const Bytes kLogoAllLit = Hex("FF FF FF 89 00 88 02" + Repeat("FF", 128) + " 90");
const Bytes kNoSignal = Hex("FF FF FF 8A 00 88 01" + Repeat("00", 128) + " 10");
// The length 0x0147 is 327 bytes, 7 of framing and 320 of columns, so this frame needs the high
// length byte, unlike the other frames here.
const Bytes kTwentyBlank = Hex("FF FF FF 81 01 47" + Repeat("00", 320) + " C6");
const Bytes kProtocol1 = Hex("33 32 31 30 30 30 2D 3D");
const Bytes kProtocol2 = Hex("02 2D 30 20 30 30 30 30 30 30 30 30 30 30 30 30 0D");
const Bytes kProtocol3 = Hex("02 24 30 20 30 30 30 31 32 33 0D 0A");

// The stream is 666 bytes long. The small chunks split preambles, length bytes and readings at
// many places, 128 cuts through the pictures, and both 0 and 1000 deliver everything in a single
// Feed. The two equal readings in a row must stay two events.
TEST(FrameDecoderStream, ChunkSizeDoesNotChangeWhatIsDecoded) {
    const Bytes stream = Join({kLink, kLogoAllLit, kProtocol1, kProtocol1, kTwentyBlank, kProtocol2,
                               kClock, kProtocol3, kNoSignal});
    const std::vector<Expected> expected = {
        Command(kLink),      Command(kLogoAllLit),  Reading(kProtocol1),
        Reading(kProtocol1), Command(kTwentyBlank), Reading(kProtocol2),
        Command(kClock),     Reading(kProtocol3),   Command(kNoSignal)};
    for (std::size_t chunk : {0, 1, 2, 3, 5, 7, 128, 1000}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        ExpectEvents(DecodeAll(stream, chunk), expected);
    }
}

// A frame with a wrong sum is delivered as a command with checksumOk false, not dropped or turned
// into an error. Its name is still decoded, and the received and computed sums are both kept. The
// decoder takes up again right behind it.
TEST(FrameDecoderStream, BadChecksumIsReportedAndTheNextFrameStillDecodes) {
    Bytes bad = kLink;
    bad.back() = 0x8E;
    const auto events = DecodeAll(Join({bad, kClock}));
    ExpectEvents(events, {Command(bad), Command(kClock)});
    const DecodedCommand* command = events[0].command();
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->checksumOk);
    EXPECT_EQ(command->checksum, 0x8E);
    EXPECT_EQ(command->expectedChecksum, 0x8F);
    EXPECT_EQ(command->name, "CMD_LINK_SETTINGS");
}

TEST(FrameDecoderStream, AFrameCutShortIsReportedAndTheFrameAfterItDecodes) {
    // Only 50 of the 136 bytes. With the 9-byte link frame and the 12-byte reading the whole
    // stream is 71 bytes, so the length that the logo states is never reached.
    const Bytes logoStart(kLogoAllLit.begin(), kLogoAllLit.begin() + 50);
    // 250 of 327 bytes, so 77 are missing. The frame that follows has 136 bytes, and the stated
    // length therefore ends at its 77th byte.
    const Bytes textStart(kTwentyBlank.begin(), kTwentyBlank.begin() + 250);
    const struct {
        const char* what;
        Bytes cut;
        Bytes next;
    } cases[] = {
        // The next frame ends inside the cut frame's stated length.
        {"logo cut, link follows", logoStart, kLink},
        // The cut frame's stated length ends inside the next frame: its checksum fails
        // while the next frame's header is still open.
        {"text cut, no-signal follows", textStart, kNoSignal},
        {"text cut, logo full of FF follows", textStart, kLogoAllLit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t chunk : {0, 1, 64}) {
            // The error must hold exactly the bytes before the next preamble: none of the next
            // frame may be swallowed, whatever the chunk size.
            ExpectEvents(
                DecodeAll(Join({c.cut, c.next, kProtocol3}), chunk),
                {Fault(StreamFault::TruncatedFrame, c.cut), Command(c.next), Reading(kProtocol3)});
        }
    }
}

TEST(FrameDecoderStream, AFrameUnfinishedWhenTheLineGoesQuietIsCutShortByFlush) {
    FrameDecoder decoder;
    const Bytes start(kNoSignal.begin(), kNoSignal.begin() + 100);
    // An incomplete frame gives no event yet, since the rest may come with a later Feed;
    // HasPending tells the caller that bytes are being held.
    EXPECT_TRUE(decoder.Feed(start).empty());
    EXPECT_TRUE(decoder.HasPending());
    const auto flushed = decoder.Flush();
    ExpectEvents(flushed, {Fault(StreamFault::TruncatedFrame, start)});
    EXPECT_EQ(flushed[0].error()->detail, "CMD_NO_SIGNAL cut short after 100 of 136 bytes");
    EXPECT_FALSE(decoder.HasPending());
    // The same decoder is used on purpose: Flush has to leave it ready for a new frame.
    ExpectEvents(decoder.Feed(kLink), {Command(kLink)});
}

TEST(FrameDecoderStream, LengthsNoFrameOfItsCodeCanHaveAreReportedAndSkipped) {
    const struct {
        const char* header;
        const char* reported;
    } cases[] = {
        {"FF FF FF 87 00 0A", "FF FF FF 87 00 0A"},  // link is 9 bytes
        {"FF FF FF 81 00 05", "FF FF FF 81 00 05"},  // below the 7-byte minimum
        {"FF FF FF 81 00 08", "FF FF FF 81 00 08"},  // a text frame is always odd
        {"FF FF FF 82 00 08", "FF FF FF 82 00 08"},  // picture message: 7 or 136
        {"FF FF FF 42 00 06", "FF FF FF 42 00 06"},  // an unknown code still needs 7
        // A header cut after its code: the next frame's preamble is read as its length,
        // and is read again as a preamble.
        {"FF FF FF 87", "FF FF FF 87"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The link frame follows directly, so a decoder that waited for the stated length, or
        // skipped by it, would lose it. In the last case the length is read from the link frame's
        // first two bytes as 0xFFFF, or 65,535, impossible for a 9-byte command. Only the first
        // four bytes are reported, and those two are given back.
        const auto events = DecodeAll(Join({Hex(c.header), kLink}));
        ExpectEvents(events,
                     {Fault(StreamFault::ImpossibleLength, Hex(c.reported)), Command(kLink)});
    }
}

TEST(FrameDecoderStream, StrayBytesAreGarbageAndDoNotHideFramesOrReadings) {
    const Bytes noise = Text("hello");
    const Bytes lonePreamble = Hex("FF FF 00");
    // The lone FF stands right before a frame, which makes four FF bytes in a row: the first is
    // garbage and the last three are the preamble. After FF FF 00 the garbage has to end before
    // the 0x02 that opens the reading.
    ExpectEvents(DecodeAll(Join({noise, kLink, lonePreamble, kProtocol3, Hex("FF"), kClock})),
                 {Fault(StreamFault::Garbage, noise), Command(kLink),
                  Fault(StreamFault::Garbage, lonePreamble), Reading(kProtocol3),
                  Fault(StreamFault::Garbage, Hex("FF")), Command(kClock)});
    // Bytes after the last frame come out when the line goes quiet.
    ExpectEvents(DecodeAll(Join({kLink, noise})),
                 {Command(kLink), Fault(StreamFault::Garbage, noise)});
}

// A small deterministic generator, so a failure can be replayed.
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short cycles, and the tests take small
        // remainders of the result, so the low 8 bits are dropped.
        return state >> 8;
    }
};

TEST(FrameDecoderStream, EveryByteOfAnyStreamLandsInExactlyOneEventInOrder) {
    // Noise rich in preamble bytes and plausible headers, fed in uneven chunks.
    const Bytes pieces[] = {
        kLink,        kClock,     Hex("FF FF FF"),         Hex("FF FF FF 81 00"),
        Hex("0D 0A"), kProtocol1, Hex("FF FF FF 89 00 88")};
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Lcg random{seed};
        Bytes stream;
        while (stream.size() < 20000) {
            // About one draw in four appends a whole piece and the rest append a single byte, so
            // headers are followed by noise, by other headers or by whole frames.
            if (random.Next() % 4 == 0) {
                const Bytes& piece = pieces[random.Next() % std::size(pieces)];
                stream.insert(stream.end(), piece.begin(), piece.end());
            } else {
                stream.push_back(static_cast<std::uint8_t>(random.Next()));
            }
        }
        FrameDecoder decoder;
        Bytes covered;
        for (std::size_t at = 0; at < stream.size();) {
            // At least one byte, so the loop moves on, and at most 300 or what is left. The sizes
            // come from the same generator, so a seed replays the chunks together with the bytes.
            const std::size_t n =
                std::min<std::size_t>(1 + random.Next() % 300, stream.size() - at);
            for (const auto& event : decoder.Feed(std::span(stream).subspan(at, n))) {
                covered.insert(covered.end(), event.bytes.begin(), event.bytes.end());
            }
            at += n;
        }
        // Bytes still held for an unfinished frame come out only here; without them the comparison
        // would miss the end of the stream.
        for (const auto& event : decoder.Flush()) {
            covered.insert(covered.end(), event.bytes.begin(), event.bytes.end());
        }
        // Joining the events in order shows lost, repeated and reordered bytes alike. What kind of
        // event each byte landed in is not checked, as noise may form a header by chance.
        ASSERT_EQ(covered, stream) << "seed " << seed;
    }
}

TEST(FrameDecoderStream, FramesBetweenNoiseWithoutPreambleBytesAreAllFound) {
    Lcg random{7};
    const Bytes frames[] = {kLink, kClock, kLogoAllLit, kTwentyBlank, kNoSignal};
    Bytes stream;
    std::vector<Bytes> sent;
    for (int i = 0; i < 200; ++i) {
        // From 0 to 39 noise bytes, so some frames follow each other directly.
        for (std::uint32_t n = random.Next() % 40; n > 0; --n) {
            // Noise without FF, CR, LF or "=" cannot begin a frame or end a reading.
            std::uint8_t byte = static_cast<std::uint8_t>(random.Next() % 0xFF);
            // The remainder modulo 0xFF already leaves out 0xFF; the other three values are
            // replaced by zero.
            if (byte == 0x0D || byte == 0x0A || byte == '=') {
                byte = 0x00;
            }
            stream.push_back(byte);
        }
        sent.push_back(frames[random.Next() % std::size(frames)]);
        stream.insert(stream.end(), sent.back().begin(), sent.back().end());
    }
    std::vector<Bytes> found;
    // Pieces of 97 bytes cut the frames at shifting places. Garbage events are passed over, since
    // only the commands are compared.
    for (const auto& event : DecodeAll(stream, 97)) {
        if (const DecodedCommand* command = event.command()) {
            EXPECT_TRUE(command->checksumOk);
            found.push_back(event.bytes);
        }
    }
    EXPECT_EQ(found, sent);
}

TEST(ColumnDots, ASetBitIsALitDotWithRowZeroInTheLowestBitOfTheFirstByte) {
    // Two bytes for each column: row r is bit r % 8 of byte r / 8 within the column. Column 0 is
    // 0x01 0x80, rows 0 and 15; column 1 is 0x00 0x01, row 8. A column or row outside the data
    // counts as dark and is not an error.
    const Bytes columns = {0x01, 0x80, 0x00, 0x01};
    EXPECT_TRUE(IsColumnDotLit(columns, 0, 0));
    EXPECT_TRUE(IsColumnDotLit(columns, 0, 15));
    EXPECT_FALSE(IsColumnDotLit(columns, 0, 7));
    EXPECT_TRUE(IsColumnDotLit(columns, 1, 8));
    EXPECT_FALSE(IsColumnDotLit(columns, 2, 0));  // past the last column
    EXPECT_FALSE(IsColumnDotLit(columns, 0, 16));
}

TEST(FrameDecoderStream, InnerFramesEndingOnTheSameByteCutEachOtherInTurn) {
    // A (length 0x41) holds B at 6 (length 0x11), which holds C at 14 (length 9); B and C
    // both end on C's checksum byte and both sums fit (B's header and filler sum to 0).
    const Bytes a = Hex("FF FF FF 81 00 41");
    // The bytes add up to 0x300, which leaves 0, so the sum over B up to C's checksum equals C's
    // own, 0x8A.
    const Bytes b = Hex("FF FF FF 81 00 11 71 00");
    const Bytes c = Hex("FF FF FF 81 00 09 01 02 8A");
    // The stream is 6 + 8 + 9 + 9 = 32 bytes, so the 65 that A states never arrive. B does reach
    // its 17 bytes with a fitting sum, yet the innermost frame wins: A and B are each reported up
    // to the next header, and C is the command.
    const auto events = DecodeAll(Join({a, b, c, kLink}), 5);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].bytes, a);
    EXPECT_EQ(events[0].error()->detail, "CMD_TEXT_MESSAGE cut short after 6 of 65 bytes");
    EXPECT_EQ(events[1].bytes, b);
    EXPECT_EQ(events[1].error()->detail, "CMD_TEXT_MESSAGE cut short after 8 of 17 bytes");
    EXPECT_EQ(events[2].bytes, c);
    ASSERT_NE(events[2].command(), nullptr);
    EXPECT_TRUE(events[2].command()->checksumOk);
    EXPECT_EQ(events[3].bytes, kLink);
}

TEST(FrameDecoderStream, RunsOfHeadersAreCutOneHeaderAtATime) {
    // Every header opens a frame that the next one cuts short, until the line goes quiet.
    struct Case {
        const char* name;
        Bytes unit;
    };
    // The first unit states 65,535 bytes, more than the whole stream of 18,000, so no frame ever
    // reaches its length. The second states 15 but has 8, so its length ends at the seventh byte
    // of the next unit, where the sum is 0x1D and the byte is 0x01.
    const Case cases[] = {
        {"repeated headers of the longest text frame", Hex("FF FF FF 81 FF FF")},
        {"repeated cut-off frames", Hex("FF FF FF 81 00 0F 01 02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        for (int i = 0; i < 3000; ++i) {
            stream.insert(stream.end(), c.unit.begin(), c.unit.end());
        }
        const auto events = DecodeAll(stream, 4096);
        // One event for each header: none may be merged with its neighbour, and the last one comes
        // from the Flush in DecodeAll.
        ASSERT_EQ(events.size(), 3000u);
        for (const auto& event : events) {
            // ASSERT stops at the first wrong event instead of printing thousands of failures.
            ASSERT_EQ(event.bytes, c.unit);
            ASSERT_EQ(event.error()->fault, StreamFault::TruncatedFrame);
        }
    }
}

}  // namespace
}  // namespace screensetup
