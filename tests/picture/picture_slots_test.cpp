/*
 * Follows a picture from a BMP file through a PictureSlot into the screen's command frames.
 * ImportPicture fills the slot's bytes and sets ready; the Take functions send those bytes
 * complemented and clear ready, so one import goes out at most once. Expected frames are spelled
 * out from literal header bytes and small local helpers, not by the code under test. Slots are
 * local to each test, so the tests may run in any order.
 */
#include "picture/picture_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/bitmap_reader.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in the order given. A part written {0x0E} is a vector of that one byte, not of
// fourteen zeros, because the initializer-list constructor wins.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Repeat(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

// A picture whose bytes all differ from their neighbours and from their complements.
PictureSlot ReadySlot() {
    PictureSlot slot;
    for (std::size_t i = 0; i < slot.picture.size(); ++i) {
        // The cast keeps the value modulo 256: byte 36 is 255, byte 37 is 262 - 256 = 6.
        slot.picture[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    slot.ready = true;
    return slot;
}

Bytes Complemented(const MonoPicture& picture) {
    Bytes bytes;
    for (const std::uint8_t b : picture) {
        bytes.push_back(static_cast<std::uint8_t>(~b));
    }
    return bytes;
}

// The low eight bits of the sum of every byte before the last.
std::uint8_t SumOfAllButLast(const Bytes& frame) {
    unsigned sum = 0;
    // i + 1 < size, unlike i < size - 1, does not wrap around for an empty frame, whose sum is 0.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint8_t>(sum);
}

TEST(CheckImportParametersTest, AcceptsContrast1To250AndFineness1To5) {
    struct Case {
        const char* contrast;
        const char* fineness;
        std::string refusal;
    };
    // Only the leading number of a text counts: no digits read as 0, a number too large stops at
    // the largest signed 64-bit value, and leading space or trailing letters are let through. Each
    // refused row has one bad value, so its message must name that one.
    const Case cases[] = {
        {"0", "3", "contrast 0 is outside 1-250"},
        {"251", "3", "contrast 251 is outside 1-250"},
        {"-5", "3", "contrast -5 is outside 1-250"},
        {"abc", "3", "contrast 0 is outside 1-250"},
        {"", "3", "contrast 0 is outside 1-250"},
        {"100", "0", "fineness 0 is outside 1-5"},
        {"100", "6", "fineness 6 is outside 1-5"},
        {"100", "", "fineness 0 is outside 1-5"},
        {"99999999999999999999", "3", "contrast 9223372036854775807 is outside 1-250"},
        {"250", "5", ""},
        {"1", "1", ""},
        {"100abc", "3", ""},
        {" 7", "3", ""},
        {"100", "3", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckImportParameters(c.contrast, c.fineness), c.refusal)
            << '"' << c.contrast << "\", \"" << c.fineness << '"';
    }
}

TEST(InvertImportDotsTest, SwapsThePicturesOwnDotsOnly) {
    // A 10 x 3 picture: rows of 4 bytes, 10 bits each of the picture, the rest padding;
    // rows 3 and on are not the picture's.
    PictureImport import;
    import.image.fill(0x5A);
    InvertImportDots(import, 10, 3);
    for (std::size_t at = 0; at < import.image.size(); ++at) {
        SCOPED_TRACE(at);
        const std::size_t row = at / 4;
        const std::size_t inRow = at % 4;
        // Ten dots take all of byte 0 and the top two bits of byte 1, so 0x5A becomes 0xA5 and
        // 0x9A there; bytes 2 and 3 pad the row.
        const std::uint8_t flipped = row >= 3 ? 0x00 : inRow == 0 ? 0xFF : inRow == 1 ? 0xC0 : 0x00;
        EXPECT_EQ(import.image[at], 0x5A ^ flipped);
    }
}

TEST(PictureFramesTest, PictureMessageWithoutPictureIsSevenBytes) {
    PictureSlot slot;
    // The length field counts the whole frame, 7 bytes. The checksum is the low byte of 3 x 0xFF +
    // 0x82 + 0x07 = 0x386.
    EXPECT_EQ(BuildPictureMessageFrame(slot), (Bytes{0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x07, 0x86}));
    EXPECT_EQ(TakePictureMessageFrame(slot), (Bytes{0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x07, 0x86}));
}

TEST(PictureFramesTest, PictureMessageCarriesTheComplementedPictureOnce) {
    PictureSlot slot = ReadySlot();
    const Bytes frame = TakePictureMessageFrame(slot);
    ASSERT_EQ(frame.size(), 136u);
    const Bytes withoutChecksum(frame.begin(), frame.end() - 1);
    // 0x88 is 136: six header bytes, 128 picture bytes, trailer and checksum. The slot is read
    // after the take, so this also requires that taking a frame leaves the picture bytes in place.
    EXPECT_EQ(withoutChecksum, Concat({{0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x88},
                                       Complemented(slot.picture),
                                       {kPictureMessageTrailer}}));
    EXPECT_EQ(frame.back(), SumOfAllButLast(frame));
    EXPECT_FALSE(slot.ready);
    EXPECT_EQ(TakePictureMessageFrame(slot), (Bytes{0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x07, 0x86}));
}

TEST(PictureFramesTest, BuiltInContentFramesMatchTheScreensExamples) {
    PictureSlot empty;
    // Without a picture these frames keep their full 136 bytes, unlike the picture message. The
    // bytes add up to 0x40E here and 0x410 below, and the low byte is sent.
    EXPECT_EQ(BuildLogoFrame(LOGO_MAKER, empty),
              Concat({{0xFF, 0xFF, 0xFF, 0x89, 0x00, 0x88, 0x00}, Repeat(0x00, 128), {0x0E}}));
    EXPECT_EQ(BuildNoSignalFrame(NO_SIGNAL_DASHES, empty),
              Concat({{0xFF, 0xFF, 0xFF, 0x8A, 0x00, 0x88, 0x01}, Repeat(0x00, 128), {0x10}}));
}

TEST(PictureFramesTest, ModeFramesCarryThePictureOnlyInPictureModeWhenReady) {
    using Take = CommandFrame (*)(int, PictureSlot&);
    struct Case {
        const char* name;
        Take take;
        std::uint8_t code;
        int mode;
        bool ready;
        bool carriesPicture;
    };
    const Case cases[] = {
        {"logo maker", TakeLogoFrame, 0x89, LOGO_MAKER, true, false},
        {"logo none", TakeLogoFrame, 0x89, LOGO_NONE, true, false},
        {"logo picture, none imported", TakeLogoFrame, 0x89, LOGO_PICTURE, false, false},
        {"logo picture", TakeLogoFrame, 0x89, LOGO_PICTURE, true, true},
        {"welcome", TakeNoSignalFrame, 0x8A, NO_SIGNAL_WELCOME, true, false},
        {"zero kg", TakeNoSignalFrame, 0x8A, NO_SIGNAL_ZERO_KG, true, false},
        {"no-signal picture, none imported", TakeNoSignalFrame, 0x8A, NO_SIGNAL_PICTURE, false,
         false},
        {"no-signal picture", TakeNoSignalFrame, 0x8A, NO_SIGNAL_PICTURE, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureSlot slot = ReadySlot();
        // The picture bytes stay non-zero in the rows that are not ready, so zeros in the frame
        // prove that the flag decides and not the slot's content.
        slot.ready = c.ready;
        const Bytes frame = c.take(c.mode, slot);
        ASSERT_EQ(frame.size(), 136u);
        const Bytes withoutChecksum(frame.begin(), frame.end() - 1);
        EXPECT_EQ(withoutChecksum,
                  Concat({{0xFF, 0xFF, 0xFF, c.code, 0x00, 0x88, static_cast<std::uint8_t>(c.mode)},
                          c.carriesPicture ? Complemented(slot.picture) : Repeat(0x00, 128)}));
        EXPECT_EQ(frame.back(), SumOfAllButLast(frame));
        // Sent or not, an imported picture goes out with one Set at most.
        EXPECT_FALSE(slot.ready);
    }
}

Bytes PatternFile(int width, int height) {
    // Right half white, left half black: the right half comes out lit.
    return testing::MakeBmp24(
        width, height, [](int x, int) { return x >= 32 ? testing::kWhite : testing::kBlack; });
}

TEST(ImportPictureTest, UniformLogoPictureGoesOutAllDarkThenNotAgain) {
    testing::TempDir dir;
    const auto file = dir.Write("uniform.bmp", testing::MakeBmp24(64, 16, [](int, int) {
                                    return testing::Rgb{40, 180, 90};
                                }));
    PictureSlot slot;
    ASSERT_EQ(ImportPicture(slot, file, 100, 3), PICTURE_READ_OK);
    EXPECT_TRUE(slot.ready);
    EXPECT_EQ(slot.picture, MonoPicture{});
    // Dark dots are 0 in the slot and 1 in the frame. The 128 bytes of 0xFF add 0x7F80 to 0x410,
    // and 0x8390 ends in 0x90; the second take finds ready cleared and sends zeros.
    EXPECT_EQ(TakeLogoFrame(LOGO_PICTURE, slot),
              Concat({{0xFF, 0xFF, 0xFF, 0x89, 0x00, 0x88, 0x02}, Repeat(0xFF, 128), {0x90}}));
    EXPECT_EQ(TakeLogoFrame(LOGO_PICTURE, slot),
              Concat({{0xFF, 0xFF, 0xFF, 0x89, 0x00, 0x88, 0x02}, Repeat(0x00, 128), {0x10}}));
}

TEST(ImportPictureTest, RowsAShortPictureDoesNotCoverKeepTheFillValue) {
    testing::TempDir dir;
    PictureSlot slot;
    ASSERT_EQ(ImportPicture(slot, dir.Write("short.bmp", PatternFile(64, 8)), 100, 3),
              PICTURE_READ_OK);
    // Stored rows 0-7 are the screen's lower half (odd bytes); the upper half comes from
    // the image buffer's fill, all bits set.
    MonoPicture expected{};
    // Each column has two bytes, upper half first: column 0 is bytes 0 and 1, column 63 is bytes
    // 126 and 127.
    for (int x = 0; x < 64; ++x) {
        expected[2 * x] = kImageFillByte;
        expected[2 * x + 1] = x >= 32 ? 0xFF : 0x00;
    }
    EXPECT_EQ(slot.picture, expected);
    EXPECT_TRUE(slot.ready);
}

TEST(ImportPictureTest, FailedImportLeavesTheSlotAsItWas) {
    testing::TempDir dir;
    Bytes notBmp = PatternFile(64, 16);
    // Turns the signature BM into BA and leaves the rest of the file a valid picture.
    notBmp[1] = 0x41;
    struct Case {
        const char* name;
        std::filesystem::path file;
        int result;
    };
    const Case cases[] = {
        {"not a BMP", dir.Write("ba.bmp", notBmp), PICTURE_READ_FAILED},
        {"64 x 17", dir.Write("tall.bmp", PatternFile(64, 17)), PICTURE_TOO_LARGE},
        {"missing", dir / "absent.bmp", PICTURE_READ_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureSlot slot;
        // The half-lit pattern is neither all zeros nor all ones, so a slot that a failed import
        // had cleared or filled would not pass as unchanged.
        ASSERT_EQ(ImportPicture(slot, dir.Write("first.bmp", PatternFile(64, 16)), 100, 3),
                  PICTURE_READ_OK);
        const PictureSlot before = slot;
        EXPECT_EQ(ImportPicture(slot, c.file, 100, 3), c.result);
        EXPECT_EQ(slot.picture, before.picture);
        EXPECT_TRUE(slot.ready);

        PictureSlot unused;
        EXPECT_EQ(ImportPicture(unused, c.file, 100, 3), c.result);
        EXPECT_FALSE(unused.ready);
    }
}

}  // namespace
}  // namespace screensetup
