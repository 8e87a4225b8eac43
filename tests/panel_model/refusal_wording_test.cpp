// Refusals of a profile file and of a typed reading, in the panel's language.
#include "panel/refusal_wording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "panel/panel_model.h"
#include "panel/panel_wording.h"
#include "profile/profile_text.h"
#include "simulator/reading_limits.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

// Collects the distinct marks "%1" to "%9" in a text: "%2 of %1, %2" gives {"%1", "%2"}. A set
// drops order and repeats, so two languages may place the same values differently and still
// compare equal.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    static const std::regex placeholder("%[1-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// Every reason has Chinese words that take the same values as the English ones.
TEST(RefusalWording, EveryReasonIsWordedInBothLanguages) {
    // Relies on the reasons counting up from 0 without gaps and on Count staying last; a reason
    // added before Count is then tested with no change here.
    for (int i = 0; i < static_cast<int>(FileReason::Count); ++i) {
        const auto reason = static_cast<FileReason>(i);
        const FileRefusal refusal{0, reason, {"%1", "%2", "%3", "%4"}};
        const std::string english = ProfileRefusalText(kLanguageEnglish, refusal);
        const std::string chinese = ProfileRefusalText(kLanguageChinese, refusal);
        EXPECT_EQ(english, DescribeRefusal(refusal)) << i;
        EXPECT_FALSE(chinese.empty()) << i;
        EXPECT_NE(chinese, english) << i;
        // With no values to fill in, the marks themselves are compared, so a translation that
        // leaves out a value or asks for another one fails.
        const FileRefusal pattern{0, reason, {}};
        EXPECT_EQ(Placeholders(ProfileRefusalText(kLanguageChinese, pattern)),
                  Placeholders(ProfileRefusalText(kLanguageEnglish, pattern)))
            << i << ": " << chinese;
    }
}

TEST(RefusalWording, AProfilesRefusalKeepsItsLineAndFigures) {
    // The line number in each expected text counts from 1: the bad date is on the fourth line of
    // its profile, and is refused because February 2026 has 28 days. The last case nests by the
    // dots of a table header, twenty of them against a limit of 8.
    const struct {
        std::string text;
        std::string chinese;
    } cases[] = {
        {"format = 1\n[display]\nspacing = \"64\"\n", "第 3 行：display.spacing 必须是整数"},
        {"format = 1\n[display]\nblink = 1\n", "第 3 行：未知的键 display.blink"},
        {"format = 1\n[clock]\nrule = \"fixed\"\ndate = \"26-02-30\"\ntime = \"10:00:00\"\n",
         "第 4 行：时钟：2026 年 2 月没有 30 日"},
        {"format = 1\n[message]\ntext = \"a\x01\"\n",
         "第 3 行：文件中有控制字符；在文字中请写成 \\uXXXX"},
        {"format = 1\n[message]\ntext = \"abc\n", "第 3 行：引号中的文字没有结束的引号"},
        {"format = 1\n[" + std::string(20, 'a') + std::string(20, '.') + "]\n",
         "第 2 行：表、列表或键的嵌套超过 8 层"},
    };
    for (const auto& c : cases) {
        const ProfileReadOutcome read = ReadProfileText(c.text);
        // Ends the test if the text was accepted, since read.why would then hold no reason to
        // word.
        ASSERT_FALSE(read.read()) << c.text;
        EXPECT_EQ(ProfileRefusalText(kLanguageChinese, read.why), c.chinese) << read.refusal;
        EXPECT_EQ(ProfileRefusalText(kLanguageEnglish, read.why), read.refusal);
    }
}

TEST(RefusalWording, OpenProfileSaysWhyInThePanelsLanguage) {
    PanelModel::Setup setup;
    // Runs each posted call at once on the calling thread, so no queue has to be emptied before
    // Status() is read.
    setup.post = [](std::function<void()> call) { call(); };
    PanelModel model(setup);
    model.ShowLanguage(kLanguageChinese);
    EXPECT_FALSE(model.OpenProfileText("format = 1\n[display]\nspacing = 65\n", "p.toml"));
    EXPECT_EQ(model.Status(),
              "配置文件 p.toml 被拒绝：第 3 行：display.spacing 65 不在 0～64 之间");
    EXPECT_FALSE(model.OpenProfile("no-such-folder/missing.toml"));
    // Searching from position 0 makes rfind a test for a prefix. What follows "cannot read " is
    // left open, and the file is expected by its name alone, without its folder.
    EXPECT_EQ(model.Status().rfind(
                  "配置文件 missing.toml 被拒绝：无法读写 missing.toml（cannot read ", 0),
              0u)
        << model.Status();
    model.ShowLanguage(kLanguageEnglish);
    EXPECT_FALSE(model.OpenProfileText("format = 1\n[display]\nspacing = 65\n", "p.toml"));
    EXPECT_EQ(model.Status(), "profile p.toml refused: line 3: display.spacing 65 is outside 0-64");
}

// Every reason a save can fail for is worded in Chinese, naming the file and keeping the
// system's own words; in English it is the file layer's text.
TEST(RefusalWording, EverySaveFailureIsWordedInBothLanguages) {
    // ReadOnly ends the loop, so a reason placed after it is reached only when this bound moves
    // too.
    for (int r = 0; r <= static_cast<int>(SaveReason::ReadOnly); ++r) {
        const SaveFailure failure{static_cast<SaveReason>(r), "/srv/p.toml", "Permission denied"};
        const std::string chinese = SaveFailureWords(kLanguageChinese, failure);
        EXPECT_EQ(SaveFailureWords(kLanguageEnglish, failure), SaveFailureText(failure));
        EXPECT_NE(chinese, SaveFailureText(failure)) << r;
        EXPECT_TRUE(std::regex_search(chinese, std::regex("[\\x80-\\xff]"))) << chinese;
        if (failure.reason != SaveReason::NoFileName) {
            EXPECT_NE(chinese.find("/srv/p.toml"), std::string::npos) << chinese;
        }
        // The English text decides whether the system's words belong; the Chinese must agree both
        // ways, neither dropping nor adding them.
        const bool systemSaid =
            SaveFailureText(failure).find("Permission denied") != std::string::npos;
        EXPECT_EQ(chinese.find("Permission denied") != std::string::npos, systemSaid) << chinese;
    }
}

TEST(RefusalWording, SaveProfileSaysWhyInThePanelsLanguage) {
    testing::TempDir dir;
    const std::filesystem::path file = dir.Write("p.toml", "old");
    // Replaces the whole permission set, leaving no write bit for anyone.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    PanelModel::Setup setup;
    setup.post = [](std::function<void()> call) { call(); };
    PanelModel model(setup);
    model.ShowLanguage(kLanguageChinese);
    EXPECT_FALSE(model.SaveProfile(file));
    EXPECT_TRUE(model.Status().ends_with(" 是只读文件")) << model.Status();
    EXPECT_FALSE(model.SaveProfile(dir.path()));  // a folder
    EXPECT_TRUE(model.Status().ends_with(" 不是普通文件")) << model.Status();
    model.ShowLanguage(kLanguageEnglish);
    EXPECT_FALSE(model.SaveProfile(file));
    EXPECT_TRUE(model.Status().ends_with(" is read-only")) << model.Status();
}

TEST(RefusalWording, ATypedReadingsRefusalInChinese) {
    // The protocol counts from 0, while the texts for known protocols count from 1: 0 reads as 协议
    // 1. An unknown one is shown as given, here 5. "-1234.56" has a sign, six digits and a point,
    // so 8 characters against 7.
    const struct {
        int protocol;
        const char* reading;
        const char* chinese;
    } cases[] = {
        {0, "abc", "不是读数：\"abc\"（读数为正负号、数字和至多一个小数点）"},
        {0, "-1234.56", "协议 1 最多显示 7 个字符（含正负号和小数点）：-1234.56 有 8 个"},
        {1, "1234567", "协议 2 最多传送 6 位数字：1234567 有 7 位"},
        {5, "1", "没有仪表协议 5（0～2）"},
    };
    for (const auto& c : cases) {
        const std::string english = IndicatorReadingRefusal(c.protocol, c.reading);
        ASSERT_FALSE(english.empty()) << c.reading;
        // RefusalText gets only the finished English sentence, so a change to the words of
        // IndicatorReadingRefusal has to be carried over to the Chinese side as well.
        EXPECT_EQ(RefusalText(kLanguageChinese, english), c.chinese) << english;
        EXPECT_EQ(RefusalText(kLanguageEnglish, english), english);
    }
}

}  // namespace
}  // namespace screensetup
