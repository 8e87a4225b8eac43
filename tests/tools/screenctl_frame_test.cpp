// screenctl as scripts use it: frames printed as hex, refusals and usage errors as exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

// Runs the built program as a process of its own, so the tests can judge exit code, stdout and
// stderr separately.
ProcessResult Screenctl(const std::vector<std::string>& args, const std::string& dir = {}) {
    return RunProcess(SCREENCTL_PATH, args, dir);
}

// screenctl frame text with --text set to bytes exactly as given, valid UTF-8 or not: the
// process runner takes arguments as text, so printf in a shell makes the bytes.
ProcessResult ScreenctlTextBytes(const std::string& bytes, const std::string& fonts) {
    std::string octal;
    // Each byte becomes a backslash and three octal digits, so 0xC3 gives \303. The byte must be
    // unsigned: as a negative char, the shift by 6 would not give a digit from 0 to 3. Writing all
    // three digits keeps a following digit from being read into the escape.
    for (const unsigned char byte : bytes) {
        const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                               static_cast<char>('0' + ((byte >> 3) & 7)),
                               static_cast<char>('0' + (byte & 7)), '\0'};
        octal += digits;
    }
    // The arguments after the script become $0 and $1, so neither path has to be quoted inside it.
    // exec replaces the shell, which makes the exit code screenctl's own. Command substitution
    // drops line breaks at the end and cannot carry a zero byte, so a case must not depend on
    // either.
    return RunProcess(
        "/bin/sh",
        {"-c", "exec \"$0\" frame text --fonts \"$1\" --text \"$(printf '" + octal + "')\"",
         SCREENCTL_PATH, fonts});
}

// Puts a space before each pair, so the result can be appended to hex that is already there: after
// "00", a count of 63 makes 64 pairs.
std::string Repeat(const std::string& pair, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " " + pair;
    }
    return text;
}

// The hex is the whole expected output without its final line break, which the test adds.
struct FrameCase {
    std::vector<std::string> args;
    std::string hex;
};

TEST(ScreenctlFrame, PrintsTheFrameAsUppercaseHexPairs) {
    // The screen frames share the header, total length and checksum. For the link frame with baud
    // -1, the byte is 0xFF and 0x2FD + 0x87 + 0x09 + 0xFF = 0x48C leaves 8C. Clock fields are
    // plain binary, so 59 is 3B. The mode case that names just --show-date repeats the first four
    // payload bytes of the fully spelled one, which pins the defaults. Indicator frames have
    // neither this header nor this checksum.
    const std::vector<FrameCase> cases = {
        {{"frame", "link", "--screen-baud", "0", "--screen-parity", "0"},
         "FF FF FF 87 00 09 00 00 8D"},
        {{"frame", "link", "--screen-baud", "4", "--screen-parity", "2"},
         "FF FF FF 87 00 09 04 02 93"},
        {{"frame", "link", "--screen-baud", "-1", "--screen-parity", "0"},
         "FF FF FF 87 00 09 FF 00 8C"},
        {{"frame", "clock", "--date", "14-05-06", "--time", "12:30:45"},
         "FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"},
        {{"frame", "clock", "--date", "16-02-29", "--time", "23:59:59"},
         "FF FF FF 88 00 0D 10 02 1D 17 3B 3B 4E"},
        {{"frame", "mode", "--speed", "2", "--delay", "2", "--unit", "1", "--spacing", "64",
          "--direction", "0"},
         "FF FF FF 86 00 0F 01 02 01 80 00 00 00 00 16"},
        {{"frame", "mode", "--show-date"}, "FF FF FF 86 00 0F 01 02 01 80 01 00 00 00 17"},
        {{"frame", "language", "0"}, "FF FF FF 8B 00 08 00 90"},
        {{"frame", "language", "1"}, "FF FF FF 8B 00 08 01 91"},
        {{"frame", "picture"}, "FF FF FF 82 00 07 86"},
        {{"frame", "logo", "--mode", "0"}, "FF FF FF 89 00 88 00" + Repeat("00", 128) + " 0E"},
        {{"frame", "no-signal", "--mode", "1"}, "FF FF FF 8A 00 88 01" + Repeat("00", 128) + " 10"},
        {{"frame", "indicator", "--protocol", "0", "--reading", "3"}, "33 32 31 30 30 30 2D 3D"},
        {{"frame", "indicator", "--protocol", "2", "--reading", "2"},
         "02 24 30 20 30 30 30 31 32 33 0D 0A"},
    };
    // args[1] is the frame kind, used to label a failure, so each case needs at least two
    // arguments.
    for (const auto& c : cases) {
        const ProcessResult r = Screenctl(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.hex + "\n") << c.args[1];
    }
}

TEST(ScreenctlFrame, TextUsesTheFontFolderAndDrawsMissingCharactersBlank) {
    TempDir noFonts;
    const ProcessResult empty =
        Screenctl({"frame", "text", "--text", "", "--fonts", noFonts.path().string()});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "FF FF FF 81 00 07 85\n");

    // One character no font file holds: seven blank columns and the blank column.
    const ProcessResult one =
        Screenctl({"frame", "text", "--text", "A", "--fonts", noFonts.path().string()});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "FF FF FF 81 00 17" + Repeat("00", 16) + " 95\n");
    // A missing glyph is a warning on stderr and not a failure: the exit code stays 0 and stdout
    // holds just the frame, which a script can read as it is.
    EXPECT_NE(one.err.find("1 character(s) are in no font file"), std::string::npos);

    // A font file that holds 'A' but ends before its record: named, not "in no font file".
    TempDir cutFont;
    // The header promises a 34-byte record at offset 40, so bytes 40 to 73, but the file ends
    // after its 40 header bytes. First and last code are both 0x41, which makes 'A' the one
    // character it covers.
    std::string header(40, '\0');
    header.replace(0, 2, "\x4B\x5A");
    header[8] = 40;     // data offset
    header[12] = 34;    // record size
    header[24] = 0x41;  // first and last code
    header[28] = 0x41;
    cutFont.Write("TrueType01.txt", std::string_view(header));
    const ProcessResult cut =
        Screenctl({"frame", "text", "--text", "A", "--fonts", cutFont.path().string()});
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    // Both causes give the same blank cell in the frame, so the warning on stderr is what tells a
    // damaged font from a missing one.
    EXPECT_EQ(cut.out, one.out);
    EXPECT_NE(cut.err.find("1 character(s) have a glyph record that cannot be used and are drawn "
                           "blank, first U+0041 in TrueType01.txt: its record does not lie whole "
                           "inside the file"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(cut.err.find("no font file"), std::string::npos) << cut.err;
}

TEST(ScreenctlFrame, TextIsReadAsUtf8IntoUtf16CodeUnits) {
    TempDir noFonts;
    // The length shows how many cells were made: one code unit gives 7 + 16 = 23 = 0x17 bytes, and
    // the pair 7 + 32 = 39 = 0x27.
    const struct {
        std::string text;
        std::string hex;  // every code unit is a blank cell: no font files
    } cases[] = {
        {"\xC3\xA9", "FF FF FF 81 00 17" + Repeat("00", 16) + " 95"},
        // A character beyond U+FFFF is a surrogate pair: two cells.
        {"\xF0\x9F\x98\x80", "FF FF FF 81 00 27" + Repeat("00", 32) + " A5"},
        // A leading byte order mark is a character like any other.
        {"\xEF\xBB\xBF", "FF FF FF 81 00 17" + Repeat("00", 16) + " 95"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = ScreenctlTextBytes(c.text, noFonts.path().string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.hex + "\n") << c.hex;
    }
}

TEST(ScreenctlFrame, RefusesTextThatIsNotUtf8) {
    // The folder exists, so the refusal must come from the text: a missing font folder would end
    // with exit code 2 instead of 3.
    TempDir noFonts;
    // A stray continuation byte, an overlong slash, an encoded surrogate, a value beyond
    // U+10FFFF and a sequence cut off at the end.
    for (const std::string text :
         {"a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE4\xB8"}) {
        const ProcessResult r = ScreenctlTextBytes(text, noFonts.path().string());
        EXPECT_EQ(r.exitCode, 3) << r.out;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The whole of stderr is compared, so no warning about fonts may appear beside the
        // refusal.
        EXPECT_EQ(r.err, "refused: --text is not valid UTF-8\n");
    }
}

// Unlike the hex of a frame case, the reason is a part that must occur somewhere in stderr, not
// the full message.
struct RefusalCase {
    std::vector<std::string> args;
    std::string reason;
};

TEST(ScreenctlFrame, RefusesOutOfRangeValuesWithExitThreeAndAReason) {
    // Spacing 65 and spacing 300 are both refused but with different wording, and both wordings
    // are pinned. The contrast case names no picture, so the value is checked even when there is
    // nothing to apply it to. Nothing here creates x.bmp, and still stderr has to mention the
    // fineness.
    const std::vector<RefusalCase> cases = {
        {{"frame", "clock", "--date", "14-04-31", "--time", "12:00:00"},
         "day 31 is not in month 4"},
        {{"frame", "mode", "--spacing", "65"}, "spacing 65 exceeds 64"},
        {{"frame", "mode", "--spacing", "300"}, "spacing 300 is not 0-64"},
        {{"frame", "clock", "--date", "300-01-01", "--time", "12:00:00"}, "year 300 is not 0-99"},
        {{"frame", "indicator", "--protocol", "3", "--reading", "0"},
         "no indicator frame for protocol 3, reading 0"},
        {{"frame", "picture", "--bmp", "does-not-exist.bmp"}, "does-not-exist.bmp"},
        {{"frame", "picture", "--contrast", "251"}, "contrast"},
        {{"frame", "logo", "--mode", "2", "--bmp", "x.bmp", "--fineness", "0"}, "fineness"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Screenctl(c.args);
        EXPECT_EQ(r.exitCode, 3) << c.args[1];
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(ScreenctlFrame, RejectsABadCommandLineWithExitTwo) {
    // Exit code 2 means the command line could not be accepted, 3 that a value or file was
    // refused. The border is set option by option: --screen-baud 8 belongs here, while --spacing
    // 65 is a refusal. 18446744073709551616 is 2 to the power of 64, one more than an unsigned
    // 64-bit count can hold. "--dat" shows that shortened option names are not accepted.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frame"},
        {"frame", "sparkle"},
        {"frame", "language"},
        {"frame", "language", "2"},
        {"frame", "link", "--screen-baud", "8"},
        {"frame", "logo"},
        {"frame", "text"},
        {"frame", "clock", "--dat", "14-05-06"},
        {"bitmap"},
        // A frame count below one, or one that does not fit, would stream for ever.
        {"simulate", "--port", "/dev/null", "--protocol", "0", "--reading", "0", "--frames", "-1"},
        {"simulate", "--port", "/dev/null", "--protocol", "0", "--reading", "0", "--frames", "-5"},
        {"simulate", "--port", "/dev/null", "--protocol", "0", "--reading", "0", "--frames", "0"},
        {"simulate", "--port", "/dev/null", "--protocol", "0", "--reading", "0", "--frames",
         "18446744073709551616"},
        // A font folder that is missing or no folder would draw the message blank.
        {"frame", "text", "--text", "A", "--fonts", "/no/such/folder"},
        {"frame", "text", "--text", "A", "--fonts", SCREENCTL_PATH},
        // Numbers are whole numbers, never taken by their leading digits.
        {"frame", "picture", "--contrast", "100abc"},
        {"frame", "picture", "--contrast", ""},
        {"frame", "picture", "--fineness", "1.5"},
        {"frame", "mode", "--spacing", "1e1"},
        {"frame", "mode", "--speed", "3s"},
        {"frame", "mode", "--spacing", " 5"},
        {"bitmap", "x.bmp", "--contrast", "0x10"},
        {"frame", "link", "--screen-baud", "1.5"},
        {"frame", "link", "--screen-baud", "0x1"},
        {"frame", "language", " 1"},
        {"frame", "indicator", "--protocol", "+1", "--reading", "0"},
        {"simulate", "--port", "/dev/null", "--protocol", "0", "--reading", "0", "--baud", "600x"},
        // A port name that names nothing.
        {"send", "clock", "--port", ""},
        {"send", "clock", "--port", "tcp://[:]:80"},
        {"simulate", "--port", "", "--protocol", "0", "--reading", "0"},
    };
    for (const auto& args : cases) {
        const ProcessResult r = Screenctl(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(none)" : args.back()) << ": " << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(ScreenctlFrame, SpecialFilesAreRefusedAtOnceWithTheReason) {
    TempDir dir;
    const auto fifo = dir / "pipe.bmp";
    // Opening a pipe for reading waits until somebody opens it for writing. Nobody does here, so a
    // program that opened it before checking its type would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string reason = fifo.string() + " is a named pipe, not a regular file";

    const ProcessResult bitmap = Screenctl({"bitmap", fifo.string()});
    EXPECT_EQ(bitmap.exitCode, 3);
    // On failure the bitmap command still prints its result name on stdout, and the reason goes to
    // stderr.
    EXPECT_EQ(bitmap.out, "PICTURE_READ_FAILED\n");
    EXPECT_NE(bitmap.err.find(reason), std::string::npos) << bitmap.err;
    const ProcessResult picture = Screenctl({"frame", "picture", "--bmp", fifo.string()});
    EXPECT_EQ(picture.exitCode, 3);
    EXPECT_NE(picture.err.find(reason), std::string::npos) << picture.err;

    // A pipe among the font files is passed over like a missing file.
    ASSERT_EQ(::mkfifo((dir / "TrueType02.txt").c_str(), 0600), 0);
    const ProcessResult text = Screenctl({"frame", "text", "--text", "A", "--fonts", dir.path()});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.err.find("1 character(s) are in no font file"), std::string::npos);
}

TEST(ScreenctlFrame, HelpDescribesEveryFrameAndExitsZero) {
    const ProcessResult r = Screenctl({"frame", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    // The list is kept by hand: a new frame kind is covered only once its name is added here.
    for (const char* kind : {"link", "clock", "mode", "language", "text", "picture", "logo",
                             "no-signal", "indicator"}) {
        EXPECT_NE(r.out.find(kind), std::string::npos) << kind;
    }
}

// 64 x 16, left half black and right half white: the screen lights the left half.
std::vector<std::uint8_t> HalfBlackPicture(int height = 16) {
    // The height can be changed so that a test can ask for 17 rows, one more than the screen has.
    return MakeBmp24(64, height, [](int x, int) { return x < 32 ? kBlack : kWhite; });
}

TEST(ScreenctlBitmap, PrintsResultImageAndPackedPicture) {
    TempDir dir;
    const auto file = dir.Write("half.bmp", HalfBlackPicture());
    const ProcessResult r = Screenctl({"bitmap", file.string(), "--preview"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // A row of 64 pixels is 8 bytes with one bit per pixel. Black pixels are 0 bits, so the left
    // half is four 00 bytes and the right half four FF bytes.
    std::string imageRow = "00 00 00 00 FF FF FF FF";
    std::string image = imageRow;
    for (int row = 1; row < 16; ++row) {
        image += " " + imageRow;
    }
    // Both forms hold 64 × 16 / 8 = 128 bytes, but in another order: the image repeats its halves
    // in each row, while the packed picture has all 64 bytes of the left half before the right
    // half.
    const std::string packed = "00" + Repeat("00", 63) + Repeat("FF", 64);
    std::string preview;
    for (int row = 0; row < 16; ++row) {
        // The preview has one character per pixel and one line per row, with '#' for black, the
        // pixels that the screen lights.
        preview += std::string(32, '#') + std::string(32, '.') + "\n";
    }
    EXPECT_EQ(r.out, "PICTURE_READ_OK\n" + image + "\n" + packed + "\n" + preview);
}

TEST(ScreenctlBitmap, NamesTheFailureAndExitsThree) {
    TempDir dir;
    // Being one row too high has a result name of its own, while a file that is no picture falls
    // under the general read failure.
    const auto tall = dir.Write("tall.bmp", HalfBlackPicture(17));
    const auto text = dir.Write("text.bmp", std::string_view("not a picture at all, really"));
    const ProcessResult tooLarge = Screenctl({"bitmap", tall.string()});
    EXPECT_EQ(tooLarge.exitCode, 3);
    EXPECT_EQ(tooLarge.out, "PICTURE_TOO_LARGE\n");
    const ProcessResult failed = Screenctl({"bitmap", text.string()});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.out, "PICTURE_READ_FAILED\n");
    EXPECT_EQ(Screenctl({"bitmap", tall.string(), "--contrast", "0"}).exitCode, 3);
}

TEST(ScreenctlBitmap, RefusalsSayWhyOnStderr) {
    TempDir dir;
    std::vector<std::uint8_t> jpegInside = HalfBlackPicture();
    // This changes just the compression field of the header. The pixel data stays uncompressed, so
    // the refusal has to come from the header.
    SetBmpCompression(jpegInside, 4);
    const struct {
        std::filesystem::path file;
        std::string reason;
    } cases[] = {
        {dir / "absent.png", "absent.png: file missing or unreadable (no such file)"},
        {dir.Write("words.png", std::string_view("not a picture at all, really")),
         "words.png: not a picture file"},
        {dir.Write("cut.bmp", Truncated(HalfBlackPicture(), 3000)),
         "cut.bmp: cut short at byte 3000 of 3126"},
        {dir.Write("wide.bmp", MakeBmp24(128, 32, [](int, int) { return kWhite; })),
         "wide.bmp: 128 × 32 is larger than 64 × 16 (--fit scales it down)"},
        {dir.Write("jpeg.bmp", jpegInside),
         "jpeg.bmp: unsupported kind: BMP with JPEG compression"},
    };
    // The full size in the "cut.bmp" reason is 54 header bytes plus 16 rows of 64 × 3 = 192 bytes,
    // 3,126 in all. The rows need no padding, as 192 is a multiple of 4.
    for (const auto& c : cases) {
        const ProcessResult r = Screenctl({"bitmap", "--picture", c.file.string()});
        EXPECT_EQ(r.exitCode, 3) << c.reason;
        // The message names the file with its folder, and each reason starts with the bare file
        // name, so the folder is put in front. Comparing all of stderr rules out further lines.
        EXPECT_EQ(r.err, "refused: " + c.file.parent_path().string() + "/" + c.reason + "\n");
    }
}

TEST(ScreenctlBitmap, FitScalesALargePictureAndAnyBmpKindReads) {
    TempDir dir;
    const auto half = [](int x, int) { return x < 32 ? kBlack : kWhite; };
    const ProcessResult plain =
        Screenctl({"bitmap", dir.Write("half.bmp", HalfBlackPicture()).string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // 256 × 64 is four times the screen in both directions. Dividing x and y by 4 makes blocks of
    // 4 × 4 equal pixels, so scaling down meets no mixed block and the result can match the small
    // picture exactly.
    const auto large = dir.Write(
        "large.bmp", MakeBmp24(256, 64, [&](int x, int y) { return half(x / 4, y / 4); }));
    const auto v5 = dir.Write("v5.bmp", MakeBmp24WithInfoHeader(64, 16, 124, half));
    const auto rle = dir.Write("rle.bmp", MakeRleBmp(8, 64, 16, {kBlack, kWhite},
                                                     [](int x, int) { return x < 32 ? 0 : 1; }));
    // The three commands also cover different ways to name the file: after --fit, with --bmp, and
    // on its own.
    const std::vector<std::vector<std::string>> same = {
        {"bitmap", "--fit", large.string()},
        {"bitmap", "--bmp", v5.string()},
        {"bitmap", rle.string()},
    };
    for (const auto& args : same) {
        const ProcessResult r = Screenctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, plain.out) << args.back();
    }
    const ProcessResult frame =
        Screenctl({"frame", "picture", "--picture", large.string(), "--fit"});
    EXPECT_EQ(frame.exitCode, 0) << frame.err;
    EXPECT_EQ(frame.out, "FF FF FF 82 00 88" + Repeat("FF", 64) + Repeat("00", 64) + " 00 C7\n");
    // Without a file there is nothing to refuse, so this is a usage error with exit code 2.
    EXPECT_EQ(Screenctl({"bitmap"}).exitCode, 2);
}

TEST(ScreenctlFrame, PictureFramesCarryTheComplementedImport) {
    TempDir dir;
    const auto file = dir.Write("half.bmp", HalfBlackPicture());
    // The bitmap command prints 00 for the left half, and the frame carries FF. The 128 picture
    // bytes are followed by one 00 byte, so the length is 7 + 128 + 1 = 136 = 0x88.
    const ProcessResult picture = Screenctl({"frame", "picture", "--bmp", file.string()});
    EXPECT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_EQ(picture.out, "FF FF FF 82 00 88" + Repeat("FF", 64) + Repeat("00", 64) + " 00 C7\n");

    // A logo frame has the same length, but its extra byte is the mode and stands before the
    // picture.
    const ProcessResult logo = Screenctl({"frame", "logo", "--mode", "2", "--bmp", file.string()});
    EXPECT_EQ(logo.exitCode, 0) << logo.err;
    EXPECT_EQ(logo.out, "FF FF FF 89 00 88 02" + Repeat("FF", 64) + Repeat("00", 64) + " D0\n");

    // Another mode sends no picture, and says so.
    const ProcessResult maker = Screenctl({"frame", "logo", "--mode", "0", "--bmp", file.string()});
    EXPECT_EQ(maker.out, "FF FF FF 89 00 88 00" + Repeat("00", 128) + " 0E\n");
    // The picture is left out with a note on stderr, and the frame is the one that mode 0 gives
    // without --bmp.
    EXPECT_NE(maker.err.find("only with --mode 2"), std::string::npos);
}

}  // namespace
}  // namespace screensetup::testing
