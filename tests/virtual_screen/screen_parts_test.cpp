// The virtual screen's parts without a window or a device: the JSON lines it prints, the
// state the frames leave it in, and where the scrolling text stands.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decoder/frame_decoder.h"
#include "link/command_frame.h"
#include "link/hex.h"
#include "tests/support/test_helpers.h"
#include "tools/virtual-screen/event_format.h"
#include "tools/virtual-screen/screen_state.h"

namespace screensetup::virtual_screen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes frames written as hex and checks what the virtual screen makes of them: the JSON line
// for an event, the state after a run of frames, and the dots of scrolling text. Decode runs bytes
// through a FrameDecoder and DecodeOne expects exactly one event, which then goes to
// FormatEventJson or to ScreenState::Apply. The state tests apply frame after frame to one
// ScreenState, so their steps depend on order. The scrolling tests need no decoder and call the
// position functions directly.
std::vector<DecodedEvent> Decode(std::string_view hex) {
    FrameDecoder decoder;
    auto events = decoder.Feed(ParseHex(hex).value());
    // Flush gives what the decoder still held when the input ended; it goes after the events of
    // Feed to keep the order of the stream.
    auto rest = decoder.Flush();
    events.insert(events.end(), rest.begin(), rest.end());
    return events;
}

// Each byte brings its own leading space, so the result can be added straight after other hex:
// Zeros(2) is " 00 00".
std::string Zeros(int count) {
    std::string hex;
    for (int i = 0; i < count; ++i) {
        hex += " 00";
    }
    return hex;
}

DecodedEvent DecodeOne(std::string_view hex) {
    auto events = Decode(hex);
    EXPECT_EQ(events.size(), 1u) << hex;
    // EXPECT does not stop the function, so an empty list has to be caught here before front() is
    // called on it.
    return events.empty() ? DecodedEvent{} : events.front();
}

TEST(EventJson, EachKindIsOneObjectWithItsFieldsAndHex) {
    // The length counts the whole frame, and the checksum is the low byte of the sum of all bytes
    // before it. The clock frame adds up to 1026, which is 0x402, so 02 is expected and its 03 is
    // reported as wrong, with the fields still decoded.
    const struct {
        const char* hex;
        std::string json;
    } cases[] = {
        {"FF FF FF 87 00 09 04 02 93",
         R"({"time":"T","kind":"command","command":"CMD_LINK_SETTINGS","code":"87","length":9,)"
         R"("checksum_ok":true,"checksum":"93","expected_checksum":"93","fields":{"baud_index":4,)"
         R"("baud_rate":9600,"parity_index":2},"hex":"FF FF FF 87 00 09 04 02 93"})"},
        {"FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 03",
         R"({"time":"T","kind":"command","command":"CMD_SET_CLOCK","code":"88","length":13,)"
         R"("checksum_ok":false,"checksum":"03","expected_checksum":"02","fields":{"year":2014,)"
         R"("month":5,"day":6,"hour":12,"minute":30,"second":45},)"
         R"("hex":"FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 03"})"},
        {"FF FF FF 8B 00 08 00 90",
         R"({"time":"T","kind":"command","command":"CMD_LANGUAGE","code":"8B","length":8,)"
         R"("checksum_ok":true,"checksum":"90","expected_checksum":"90","fields":)"
         R"({"language_index":0,"language":"Chinese"},"hex":"FF FF FF 8B 00 08 00 90"})"},
        {"FF FF FF 82 00 07 86",
         R"({"time":"T","kind":"command","command":"CMD_PICTURE_MESSAGE","code":"82","length":7,)"
         R"("checksum_ok":true,"checksum":"86","expected_checksum":"86","fields":)"
         R"({"picture":false},"hex":"FF FF FF 82 00 07 86"})"},
        {"02 24 30 20 30 30 30 31 32 33 0D 0A",
         R"({"time":"T","kind":"indicator","protocol":3,"reading":"1.23","negative":false,)"
         R"("decimals":2,"length":12,"hex":"02 24 30 20 30 30 30 31 32 33 0D 0A"})"},
        {"FF FF FF 87 00 0A",
         R"({"time":"T","kind":"error","error":"impossible length","detail":)"
         R"("CMD_LINK_SETTINGS cannot be 10 bytes long","length":6,"hex":"FF FF FF 87 00 0A"})"},
    };
    for (const auto& c : cases) {
        // A fixed "T" as the time lets the whole line be compared exactly.
        EXPECT_EQ(FormatEventJson(DecodeOne(c.hex), "T"), c.json);
    }
}

TEST(EventJson, TextAndPicturesCarryTheirDotsRowByRow) {
    // Two columns: the first lights rows 0 and 8, the second row 15.
    const std::string text = FormatEventJson(DecodeOne("FF FF FF 81 00 0B 01 01 00 80 0B"), "T");
    // Each column is two bytes, rows 0 to 7 in the first and 8 to 15 in the second, lowest bit on
    // top. So 01 01 lights rows 0 and 8, and 00 80 lights row 15.
    std::string rows;
    for (int row = 0; row < 16; ++row) {
        rows += std::string(row == 0 ? "" : ",") + "\"" + (row == 0 || row == 8 ? "#" : ".") +
                (row == 15 ? "#" : ".") + "\"";
    }
    EXPECT_NE(text.find(R"("fields":{"columns":2,"dots":[)" + rows + "]}"), std::string::npos)
        << text;

    // The logo picture: one set wire bit, column 1 row 9, is the one lit dot.
    Bytes logo = ParseHex("FF FF FF 89 00 88 02").value();
    // Six header bytes, the mode and 128 picture bytes make 135; the checksum brings the frame to
    // 136, the 0x88 in its length field.
    logo.resize(135, 0);
    // The picture starts at byte 7 and column 1 two bytes later; the extra 1 picks its lower half,
    // where bit 1 is row 8 + 1 = 9.
    logo[7 + 2 * 1 + 1] = 0x02;
    logo.push_back(0);
    // Computed last, because the checksum covers the dot set above.
    logo.back() = static_cast<std::uint8_t>(FrameChecksum(logo.data(), 135));
    const std::string picture = FormatEventJson(DecodeOne(FormatHex(logo)), "T");
    std::string dots;
    for (int row = 0; row < 16; ++row) {
        std::string line(64, '.');
        if (row == 9) {
            line[1] = '#';
        }
        dots += std::string(row == 0 ? "" : ",") + "\"" + line + "\"";
    }
    EXPECT_NE(picture.find(R"("mode":2,"mode_name":"LOGO_PICTURE","picture_mode":true,"dots":[)" +
                           dots + "]"),
              std::string::npos)
        << picture;
}

// A byte of no valid UTF-8 becomes visible text, so the line stays valid JSON.
TEST(EventJson, DetailTextIsEscaped) {
    DecodedEvent event;
    event.content = StreamError{StreamFault::Garbage, "a \"quoted\"\\ line\n\x1B\xFF"};
    EXPECT_EQ(FormatEventJson(event, "T"), R"({"time":"T","kind":"error","error":"garbage",)"
                                           R"("detail":"a \"quoted\"\\ line\n\u001b\\xFF",)"
                                           R"("length":0,"hex":""})");
}

// Dots lit on a screen `width` wide, as (column, row) pairs.
std::set<std::pair<int, int>> LitDots(const Bytes& columns, int spacing, bool leftToRight,
                                      int width, long long scrolled) {
    std::set<std::pair<int, int>> lit;
    for (int column = 0; column < width; ++column) {
        for (int row = 0; row < kScreenRows; ++row) {
            if (ScrollingDotLit(columns, spacing, leftToRight, width, scrolled, column, row)) {
                lit.insert({column, row});
            }
        }
    }
    return lit;
}

TEST(ScrollingText, RightToLeftEntersAtTheRightEdgeAndLeftToRightAtTheLeft) {
    // Column 0 lights row 0, column 1 lights row 15.
    const Bytes two = {0x01, 0x00, 0x00, 0x80};
    using Dots = std::set<std::pair<int, int>>;
    // Right to left, text column c stands at 8 - scrolled + c: after 2 steps the columns are at 6
    // and 7. Left to right it stands at scrolled - 2 + c, so the text's last column comes in
    // first. A spacing of 64 keeps the next copy off this screen of 8 columns.
    const struct {
        bool leftToRight;
        long long scrolled;
        Dots lit;
    } cases[] = {
        {false, 0, {}},
        {false, 1, {{7, 0}}},
        {false, 2, {{6, 0}, {7, 15}}},
        {false, 8, {{0, 0}, {1, 15}}},
        {false, 10, {}},  // gone past the left edge, the spacing follows
        {true, 0, {}},
        {true, 1, {{0, 15}}},
        {true, 2, {{0, 0}, {1, 15}}},
        {true, 9, {{7, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LitDots(two, 64, c.leftToRight, 8, c.scrolled), c.lit)
            << (c.leftToRight ? "left to right " : "right to left ") << c.scrolled;
    }
    // The text comes round again after itself and the spacing: 2 + 3 columns.
    EXPECT_EQ(LitDots(two, 3, false, 8, 1), LitDots(two, 3, false, 8, 6));
    // The first copy starts at 8 - 6 = 2 and the next one 5 columns on, at 7; its second column
    // would be at 8, just off the screen.
    EXPECT_EQ(LitDots(two, 3, false, 8, 6), (Dots{{2, 0}, {3, 15}, {7, 0}}));
}

TEST(ScrollingText, OneScreenWidthPassesInTheSetSeconds) {
    EXPECT_EQ(ScrolledColumns(2000, 2, 64), 64);
    EXPECT_EQ(ScrolledColumns(1000, 2, 64), 32);
    // 64 columns in 256 seconds is a quarter column in one second, which rounds down to 0.
    EXPECT_EQ(ScrolledColumns(1000, 256, 64), 0);
    EXPECT_EQ(ScrolledColumns(1000, 0, 64), 64);  // a zero speed is taken as one second
}

TEST(ScreenStateTest, FramesChangeWhatIsShownAndBadOnesChangeNothing) {
    ScreenState state;
    EXPECT_EQ(state.shown, MessageShown::Nothing);

    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 81 00 0B 01 01 00 80 0B")));
    EXPECT_EQ(state.shown, MessageShown::Text);
    EXPECT_EQ(state.textColumns, (Bytes{0x01, 0x01, 0x00, 0x80}));

    // A bad checksum and a stream error leave the text in place.
    EXPECT_FALSE(state.Apply(DecodeOne("FF FF FF 81 00 09 FF FF 00")));
    EXPECT_FALSE(state.Apply(DecodeOne("68 69")));
    EXPECT_EQ(state.textColumns, (Bytes{0x01, 0x01, 0x00, 0x80}));

    Bytes picture = ParseHex("FF FF FF 82 00 88").value();
    picture.resize(135, 0xFF);  // 128 lit-everywhere bytes and the trailer
    picture.push_back(static_cast<std::uint8_t>(FrameChecksum(picture.data(), 135)));
    EXPECT_TRUE(state.Apply(DecodeOne(FormatHex(picture))));
    EXPECT_EQ(state.shown, MessageShown::Picture);
    EXPECT_EQ(state.picture, MonoPicture{});

    // The picture withdrawn: the text shows again.
    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 82 00 07 86")));
    EXPECT_EQ(state.shown, MessageShown::Text);

    // Logo and no-signal go to their own places.
    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 8A 00 88 01" + Zeros(128) + " 10")));
    ASSERT_TRUE(state.noSignal.has_value());
    EXPECT_EQ(state.noSignal->modeName, "NO_SIGNAL_DASHES");
    // The no-signal frame has the same layout as the logo frame, so this makes sure it did not
    // land in the logo's place.
    EXPECT_FALSE(state.logo.has_value());
    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 89 00 88 00" + Zeros(128) + " 0E")));
    ASSERT_TRUE(state.logo.has_value());
    EXPECT_EQ(state.logo->modeName, "LOGO_MAKER");
    EXPECT_EQ(state.shown, MessageShown::Text);
}

TEST(ScreenStateTest, TheWeightCarriesTheUnitOfTheDisplayMode) {
    ScreenState state;
    EXPECT_EQ(WeightText(state), "");
    EXPECT_TRUE(state.Apply(DecodeOne("02 2A 33 20 30 30 30 31 32 33 30 30 30 30 30 30 0D")));
    EXPECT_EQ(WeightText(state), "-123 kg");  // kg until a display mode says otherwise
    // The third payload byte sets the unit: 00 gives t here, and 02 in the next frame gives no
    // unit. The reading is not sent again; the state keeps it, and WeightText joins the two when
    // asked.
    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 86 00 0F 01 02 00 80 00 00 00 00 15")));
    EXPECT_EQ(WeightText(state), "-123 t");
    EXPECT_TRUE(state.Apply(DecodeOne("FF FF FF 86 00 0F 01 02 02 80 00 00 00 00 17")));
    EXPECT_EQ(WeightText(state), "-123");
}

}  // namespace
}  // namespace screensetup::virtual_screen
