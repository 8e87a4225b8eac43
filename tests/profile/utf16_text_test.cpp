#include "profile/utf16_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace screensetup {
namespace {

TEST(Utf16TextTest, ALoneSurrogateIsFoundWhereAReaderCountsIt) {
    const std::u16string smile = u"\U0001F600";  // a pair: one character
    const std::u16string high(1, char16_t{0xD83D});
    const std::u16string low(1, char16_t{0xDE00});
    const struct {
        std::u16string text;
        std::optional<std::size_t> index;
        TextPosition position;
    } cases[] = {
        {u"plain\r\ntext", std::nullopt, {}},
        {smile + u"ab" + smile, std::nullopt, {}},
        {high, 0, {1, 1}},
        {u"ab" + low, 2, {1, 3}},
        {smile + high + u"x", 2, {1, 2}},                // after a pair, before a letter
        {u"a" + high + high + low, 1, {1, 2}},           // the first high half has no low one
        {u"one\r\ntwo\nx\r" + smile + low, 13, {4, 2}},  // CR LF, LF and a lone CR each break
        {u"鲜鱼" + high, 2, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case of " << c.text.size() << " units");
        EXPECT_EQ(FirstLoneSurrogate(c.text), c.index);
        if (c.index) {
            EXPECT_EQ(PositionInText(c.text, *c.index), c.position);
            // UTF-8 cannot carry it: written as U+FFFD, so a text with one never round-trips.
            EXPECT_NE(Utf8ToUtf16Text(Utf16ToUtf8Text(c.text)), c.text);
        } else {
            EXPECT_EQ(Utf8ToUtf16Text(Utf16ToUtf8Text(c.text)), c.text);
        }
    }
}

}  // namespace
}  // namespace screensetup
