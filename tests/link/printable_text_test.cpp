/*
 * Checks that text from outside can be shown on a terminal or quoted in JSON and TOML without its
 * control characters acting. Ordinary UTF-8 passes through, while control characters become
 * visible escapes. Tables fix the exact spelling of each form, and a last test runs all 256 byte
 * values through the first two.
 */
#include "link/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace screensetup {
namespace {

using namespace std::string_literals;

TEST(PrintableText, EscapesWhatCouldMoveTheCursorOrForgeALine) {
    // A literal is split after \x9B because the hex escape would otherwise swallow the "31" that
    // follows. The s suffix keeps the text after an embedded NUL.
    const struct {
        std::string text;
        std::string printable;
        std::string json;
    } cases[] = {
        {"scale-1", "scale-1", R"("scale-1")"},
        {"鲜鱼 café", "鲜鱼 café", R"("鲜鱼 café")"},
        {"C:\\adv3\\p.toml", "C:\\adv3\\p.toml", R"("C:\\adv3\\p.toml")"},
        {"a\x1B[2Jb", "a\\x1B[2Jb", R"("a\u001b[2Jb")"},
        {"ok\r\nline 1: profile read OK", "ok\\r\\nline 1: profile read OK",
         R"("ok\r\nline 1: profile read OK")"},
        {"/dev/pts/1\0x"s, "/dev/pts/1\\x00x", R"("/dev/pts/1\u0000x")"},
        {"tab\there\x7F", "tab\\there\\x7F", R"("tab\there\u007f")"},
        {"c1 \xC2\x9B"
         "31m",
         "c1 \\u009B31m", R"("c1 \u009b31m")"},
        {"bad \xFF\xC3 end", "bad \\xFF\\xC3 end", R"("bad \\xFF\\xC3 end")"},
        {"overlong \xC0\xAF, surrogate \xED\xA0\x80",
         "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80",
         R"("overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80")"},
        {"quote \" mark", "quote \" mark", R"("quote \" mark")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.printable) << c.printable;
        // A backslash is left single in the printable form, so text that has been escaped once
        // passes through a second time unchanged.
        EXPECT_EQ(PrintableText(PrintableText(c.text)), c.printable) << "twice: " << c.printable;
        // JSON has no escape for a raw byte, so an invalid one is spelled as in the printable form
        // with its backslash doubled: a reader gets the four characters \xFF.
        EXPECT_EQ(JsonQuoted(c.text), c.json) << c.printable;
    }
}

// The two quoted forms share their escapes; they differ in the case of the hex digits, in
// C1 controls (TOML takes them as they stand) and in bytes of no valid UTF-8 (kept in
// TOML, where a profile's text is UTF-8 already).
TEST(QuotedText, JsonAndTomlEscapeWhatTheirReadersNeed) {
    const struct {
        std::string text;
        std::string json;
        std::string toml;
    } cases[] = {
        {"say \"hi\"", R"("say \"hi\"")", R"("say \"hi\"")"},
        {"C:\\p.toml", R"("C:\\p.toml")", R"("C:\\p.toml")"},
        {"a\r\nb\tc", R"("a\r\nb\tc")", R"("a\r\nb\tc")"},
        {"esc\x1B[2J \x01", R"("esc\u001b[2J \u0001")", R"("esc\u001B[2J \u0001")"},
        {"del\x7F", R"("del\u007f")", R"("del\u007F")"},
        {"c1 \xC2\x9B"
         "31m",
         R"("c1 \u009b31m")",
         "\"c1 \xC2\x9B"
         "31m\""},
        {"鲜鱼 café", R"("鲜鱼 café")", R"("鲜鱼 café")"},
        {"bad \xFF\xC3 end", R"("bad \\xFF\\xC3 end")", "\"bad \xFF\xC3 end\""},
        {"nul \0 end"s, R"("nul \u0000 end")", R"("nul \u0000 end")"},
    };
    for (const auto& c : cases) {
        // The failure message goes through PrintableText too, which keeps the raw control bytes
        // out of the test log.
        EXPECT_EQ(JsonQuoted(c.text), c.json) << PrintableText(c.text);
        EXPECT_EQ(TomlQuoted(c.text), c.toml) << PrintableText(c.text);
    }
}

// Whatever the bytes, the result holds no control character and is valid UTF-8.
TEST(PrintableText, EveryByteComesOutSafe) {
    std::string all;
    // The counter is an int because an unsigned char would wrap before reaching 256.
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    for (const std::string& out : {PrintableText(all), JsonQuoted(all)}) {
        for (const char c : out) {
            const auto byte = static_cast<unsigned char>(c);
            // Plain ASCII can be demanded here because bytes in ascending order never form a valid
            // multi-byte sequence, so each one from 0x80 up is escaped.
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << static_cast<int>(byte);
        }
    }
}

}  // namespace
}  // namespace screensetup
