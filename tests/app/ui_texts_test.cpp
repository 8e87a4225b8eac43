/*
 * Checks the operator texts that LoadUiTextTable returns for Chinese and English. The tests go
 * from the general to the particular: no entry is empty, chosen entries match byte for byte,
 * punctuation suits the language, and both languages take the same numbered values. Each test
 * loads its tables afresh and shares no state with the others, so they can run in any order or
 * alone.
 */
#include "panel/ui_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace screensetup {
namespace {

// The look-alike characters, spelled as UTF-8 bytes so that an ASCII stand-in in the
// table cannot pass: full-width colon U+FF1A, full-width tilde U+FF5E, curly quotes
// U+201C and U+201D.
#define FULL_COLON "\xEF\xBC\x9A"
// These are macros so that they join neighbouring literals at compile time. Keeping them separate
// also ends the hex escape: written as one literal, "\x9E" followed by "64" would be read as one
// longer escape.
#define FULL_TILDE "\xEF\xBD\x9E"
#define OPEN_QUOTE "\xE2\x80\x9C"
#define CLOSE_QUOTE "\xE2\x80\x9D"

// Uses EXPECT, so a single run lists every empty entry instead of stopping at the first.
TEST(UiTexts, BothLanguagesHaveAHundredTexts) {
    for (int language : {kLanguageChinese, kLanguageEnglish}) {
        const UiTextTable table = LoadUiTextTable(language);
        for (int i = 0; i < kUiTextCount; ++i) {
            EXPECT_FALSE(table[i].empty()) << "language " << language << ", index " << i;
        }
    }
}

TEST(UiTexts, TextsAsTheOperatorReadsThem) {
    struct Case {
        int language;
        int index;
        std::string_view text;
    };
    // The match is byte for byte, so the two blanks in English index 39 and the full-width colon
    // in English index 61 count as part of the text.
    const Case cases[] = {
        {kLanguageChinese, 0, kAboutMenuText},
        {kLanguageEnglish, 0, "预留"},
        {kLanguageChinese, 1, "点阵大屏幕显示设置 2.0"},
        {kLanguageEnglish, 1, "Screen Settings 2.0"},
        {kLanguageChinese, 8, "设置"},
        {kLanguageEnglish, 8, "apply"},
        {kLanguageChinese, 14, "串口" FULL_COLON},
        {kLanguageEnglish, 14, "COM:"},
        {kLanguageChinese, 22, "循环内容间隔(1" FULL_TILDE "64点)" FULL_COLON},
        {kLanguageEnglish, 22, "interval between ad(1~64dot):"},
        {kLanguageChinese, 24, "精细度(1" FULL_TILDE "5)" FULL_COLON},
        {kLanguageEnglish, 24, "fineness(1~5):"},
        {kLanguageChinese, 33, "显示农历"},
        {kLanguageEnglish, 33, "displaying week"},
        {kLanguageChinese, 35, "显示" OPEN_QUOTE "欢迎光临" CLOSE_QUOTE},
        {kLanguageEnglish, 35, "\"welcome\""},
        {kLanguageChinese, 36, "显示" OPEN_QUOTE "- - - - - -" CLOSE_QUOTE},
        {kLanguageEnglish, 36, "\"- - - - - -\""},
        {kLanguageEnglish, 37, "\"0kg\""},
        {kLanguageEnglish, 39, "Showing Logo when  startup"},
        {kLanguageEnglish, 40, "\"ambrel\""},
        // the parity items: item 0 is even parity and item 1 odd in both languages
        {kLanguageChinese, 44, "偶校验"},
        {kLanguageChinese, 45, "奇校验"},
        {kLanguageChinese, 46, "无校验"},
        {kLanguageEnglish, 44, "even"},
        {kLanguageEnglish, 45, "odd"},
        {kLanguageEnglish, 46, "none"},
        {kLanguageChinese, 47, "公斤"},
        {kLanguageChinese, 48, "吨"},
        {kLanguageChinese, 49, "无"},
        {kLanguageEnglish, 47, "kg"},
        {kLanguageEnglish, 48, "t"},
        {kLanguageEnglish, 49, "No"},
        {kLanguageChinese, 61, "滚动" FULL_COLON},
        {kLanguageEnglish, 61, "roll" FULL_COLON},
        {kLanguageChinese, 62, "语言设置"},
        {kLanguageEnglish, 62, "Language Select"},
        {kLanguageChinese, 63, "%1已发送（%2 字节）到 %3"},
        {kLanguageEnglish, 73, "%1 cancelled after %2 of %3 bytes"},
        {kLanguageChinese, 85, "已导入 %1"},
        {kLanguageEnglish, 89, "not imported: %1 is %2 × %3, larger than 64 × 16 (use Fit)"},
        {kLanguageEnglish, 99, "not saved: %1 cannot be written"},
    };
    for (const Case& c : cases) {
        // The table is a temporary, but it lives until the comparison is done. The message names
        // the row, which the two texts alone would not.
        EXPECT_EQ(LoadUiTextTable(c.language)[c.index], c.text)
            << "language " << c.language << ", index " << c.index;
    }
}

TEST(UiTexts, ChineseLabelsUseFullWidthColonsAndTildes) {
    const UiTextTable chinese = LoadUiTextTable(kLanguageChinese);
    for (int i = 0; i < kUiTextCount; ++i) {
        // A byte search is enough here: in UTF-8 every byte of a non-ASCII character is 0x80 or
        // above, so these three ASCII marks cannot match inside a Chinese character.
        EXPECT_EQ(chinese[i].find_first_of(":~\""), std::string_view::npos) << "index " << i;
    }
    const UiTextTable english = LoadUiTextTable(kLanguageEnglish);
    for (int i = 0; i < kUiTextCount; ++i) {
        // English index 61 is "roll" with a full-width colon, as the table of cases above pins it,
        // so it is left out here.
        if (i != 61) {
            EXPECT_EQ(english[i].find(FULL_COLON), std::string_view::npos) << "index " << i;
        }
    }
}

// The places %1 ... %9 that a text leaves for values, in order of number.
std::string Placeholders(std::string_view text) {
    // Lists each digit once and in ascending order, wherever it stands in the text: "%3 of %1"
    // gives "13". Translations may therefore order their values differently and still compare
    // equal.
    std::string found;
    for (char digit = '1'; digit <= '9'; ++digit) {
        // The braces matter: they build the two characters "%1", while parentheses would build a
        // run of 37 copies of the digit.
        if (text.find(std::string{'%', digit}) != std::string_view::npos) {
            found += digit;
        }
    }
    return found;
}

TEST(UiTexts, BothLanguagesLeaveTheSamePlacesForValues) {
    const UiTextTable chinese = LoadUiTextTable(kLanguageChinese);
    const UiTextTable english = LoadUiTextTable(kLanguageEnglish);
    for (int i = 0; i < kUiTextCount; ++i) {
        EXPECT_EQ(Placeholders(chinese[i]), Placeholders(english[i])) << "index " << i;
    }
    // Fixed expectations beside the comparison above, which would also hold if Placeholders found
    // nothing in either language.
    EXPECT_EQ(Placeholders(english[UI_TEXT_COMMAND_SENT]), "123");
    EXPECT_EQ(Placeholders(english[UI_TEXT_CANCELLED_AFTER]), "123");
}

TEST(UiTexts, AnyLanguageIndexButZeroIsEnglish) {
    const UiTextTable english = LoadUiTextTable(kLanguageEnglish);
    for (int language : {5, -1, 2}) {
        EXPECT_EQ(LoadUiTextTable(language), english) << "language " << language;
    }
    // Without this, the loop above would also pass if every index gave one and the same table.
    EXPECT_NE(LoadUiTextTable(kLanguageChinese), english);
}

}  // namespace
}  // namespace screensetup
