/*
 * Puts refusals and save failures into words the panel can show, in Chinese or, for every other
 * language value, in English. Each function picks a pattern and fills its %1, %2 ... with the
 * reported figures. ProfileRefusalText picks by the reason's position in a table and
 * SaveFailureWords by a switch; ReadingRefusalText gets a finished English sentence, so it matches
 * that against regular expressions to win the figures back. ProfileFileText sets the core's own
 * reason beside a panel text. No state is kept between calls.
 */
#include "panel/refusal_wording.h"

#include <array>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "panel/panel_wording.h"
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

// The Chinese of each FileReason, in its order; the English is the core's own.
constexpr std::array<const char*, static_cast<std::size_t>(FileReason::Count)> kChineseReasons = {
    "文件大于 %1 字节，超过任何配置文件或站点文件",           // TooLarge
    "表、列表或键的嵌套超过 %1 层",                           // TooDeep
    "文件不是 UTF-8 文本",                                    // NotUtf8
    "引号中的文字没有结束的引号",                             // TextNotClosed
    "文件在值、列表或表结束之前就结束了",                     // FileEndsEarly
    "文件中有控制字符；在文字中请写成 \\uXXXX",               // ControlCharacter
    "TOML 不认识的 \\ 转义",                                  // UnknownEscape
    "意外的字符 %1",                                          // UnexpectedCharacter
    "键的 = 后面没有 TOML 能读的值",                          // NoValue
    "TOML 无法读取的数字",                                    // NotANumber
    "TOML 无法读取的日期或时间",                              // NotADate
    "键或表重复出现",                                         // GivenTwice
    "不是 TOML 文本",                                         // NotToml
    "不是屏幕配置文件：没有 format = %1 这一行",              // NoFormat
    "format 必须是整数",                                      // FormatNotNumber
    "由较新的版本以配置格式 %1 写成；本版本读取格式 %2",      // FormatNewer
    "format %1 不在 1～%2 之间",                              // FormatOutside
    "%1 必须是表（[%1]）",                                    // NotATable
    "未知的键 %1",                                            // UnknownKey
    "%1 必须是整数",                                          // NotWholeNumber
    "%1 %2 不在 %3～%4 之间",                                 // OutsideRange
    "%1 必须是 true 或 false",                                // NotBoolean
    "%1 必须是引号中的文字",                                  // NotText
    "%1 必须是以下之一：%2",                                  // NotAChoice
    "%1 \"%2\" 不是以下之一：%3",                             // NotOneOf
    "%1 必须是 \"\"\" 中的 16 行文字",                        // DotsNotText
    "%1 有 %2 行，不是 16 行",                                // DotsRows
    "%1 第 %2 行有 %3 个点，不是 %4 个",                      // DotsRowWidth
    "%1 第 %2 行有 '#'（亮）和 '.'（暗）以外的字符",          // DotsCharacter
    "message 只能有 text 或 dots 其中之一",                   // TextAndDots
    "message.dots 有 %1 列；一帧最多 %2 列",                  // TooManyColumns
    "clock.date 和 clock.time 只与 rule = \"fixed\" 一起用",  // ClockWithPcRule
    "clock.rule \"%1\" 不是 pc 或 fixed",                     // ClockRuleUnknown
    "clock.rule = \"fixed\" 需要 clock.date 和 clock.time",   // ClockFixedNeeds
    "clock.date \"%1\" 不是 yy-mm-dd 格式",                   // ClockDateForm
    "clock.time \"%1\" 不是 hh:mm:ss 格式",                   // ClockTimeForm
    "时钟：%1",                                               // ClockRefused
};

// A typed reading's refusals, as IndicatorReadingRefusal words them, and in Chinese.
struct ReadingForm {
    // Outside the groups this must equal the core's English character for character, or the form
    // goes unrecognised.
    const char* english;  // a pattern of the English, its figures in groups
    const char* chinese;  // %1 ... the groups in order
};

// The raw strings use the delimiter re because the first pattern holds a bracket followed by a
// quote, which would end a plain raw string. "protocol 1 shows at most 7 characters, sign and
// point included: -1234.56 has 8" gives the groups 1, -1234.56 and 8, which fill %1, %2 and %3 of
// the Chinese.
constexpr ReadingForm kReadingForms[] = {
    {R"re(^not a reading: "(.*)" \(a sign, digits and at most one decimal point\)$)re",
     "不是读数：\"%1\"（读数为正负号、数字和至多一个小数点）"},
    {R"re(^protocol (\d+) shows at most 7 characters, sign and point included: (.*) has (\d+)$)re",
     "协议 %1 最多显示 7 个字符（含正负号和小数点）：%2 有 %3 个"},
    {R"re(^protocol (\d+) carries at most 6 digits: (.*) has (\d+)$)re",
     "协议 %1 最多传送 6 位数字：%2 有 %3 位"},
    {R"re(^no indicator protocol (-?\d+) \(0-2\)$)re", "没有仪表协议 %1（0～2）"},
};

}  // namespace

std::string ProfileRefusalText(int language, const FileRefusal& refusal) {
    // The reason's value is its row in kChineseReasons, so a new FileReason needs its Chinese at
    // the same position; a row left out at the end would be a null pointer.
    const auto index = static_cast<std::size_t>(refusal.reason);
    // Count or a value beyond it has no row. The check comes before either language's pattern is
    // looked up, and the answer is then an empty text.
    if (index >= kChineseReasons.size()) {
        return {};
    }
    const bool chinese = language == kLanguageChinese;
    // A copy, since refusal is const and its first value may be replaced below.
    std::vector<std::string> values = refusal.values;
    // The clock's own refusal comes from the core: said again in the language when it is
    // of a known form.
    if (refusal.reason == FileReason::ClockRefused && !values.empty()) {
        values[0] = RefusalText(language, values[0]);
    }
    const std::string why = FillPattern(
        chinese ? kChineseReasons[index] : EnglishReasonPattern(refusal.reason), values);
    if (refusal.line <= 0) {
        return why;
    }
    return FillPattern(chinese ? "第 %1 行：%2" : "line %1: %2",
                       {std::to_string(refusal.line), why});
}

std::string ProfileFileText(int language, const std::string& fileName, const std::string& why) {
    if (language != kLanguageChinese) {
        return why;
    }
    // For p.toml the inner call gives "无法读写 p.toml", which the outer one follows with why in
    // brackets. The temporary strings behind the views live until the whole return expression is
    // done.
    return FillText(UiText(language, PanelText::WithDetail),
                    {FillText(UiText(language, UI_TEXT_FILE_UNUSABLE), {fileName}), why});
}

std::string SaveFailureWords(int language, const SaveFailure& failure) {
    if (language != kLanguageChinese) {
        return SaveFailureText(failure);
    }
    // Stays in force when no case matches, so that the path alone is shown.
    const char* pattern = "%1";
    switch (failure.reason) {
        case SaveReason::NoFileName:
            pattern = "未给出文件名";
            break;
        case SaveReason::CannotRead:
            pattern = "无法读取 %1：%2";
            break;
        case SaveReason::CannotOpen:
            pattern = "无法打开 %1：%2";
            break;
        case SaveReason::CannotWrite:
            pattern = "无法写入 %1：%2";
            break;
        case SaveReason::CannotWriteInFolder:
            pattern = "无法在 %1 所在的文件夹中写入：%2";
            break;
        case SaveReason::CannotReadLink:
            pattern = "无法读取链接 %1：%2";
            break;
        case SaveReason::TooManyLinks:
            pattern = "%1 经过的符号链接太多";
            break;
        case SaveReason::PlantedLink:
            pattern = "%1 是共享文件夹中属于其他用户的符号链接：不予跟随";
            break;
        case SaveReason::ChangedWhileSaving:
            pattern = "%1 在保存过程中被改动";
            break;
        case SaveReason::TooLargeInPlace:
            // The 4 MiB is part of the text, not a value of failure, so it has to follow the limit
            // of the code that saves.
            pattern = "%1 只能原地写入（它有其他链接，或所在文件夹不可写），且大于 4 MiB：未保存";
            break;
        case SaveReason::NotReplaced:
            pattern =
                "%1 "
                "属于其他用户，无法在此用你自己的文件替换：未保存（写入它会让所保存的内容归其所有、"
                "可被其读取）";
            break;
        case SaveReason::NotRegular:
            pattern = "%1 不是普通文件";
            break;
        case SaveReason::ReadOnly:
            pattern = "%1 是只读文件";
            break;
    }
    return FillPattern(pattern, {failure.path, failure.system});
}

std::optional<std::string> ReadingRefusalText(int language, const std::string& refusal) {
    for (const ReadingForm& form : kReadingForms) {
        const std::regex pattern(form.english);
        std::smatch match;
        if (std::regex_match(refusal, match, pattern)) {
            // The form is recognised before the language is looked at, so nullopt means the same
            // in both: not a reading's refusal.
            if (language != kLanguageChinese) {
                return refusal;
            }
            std::vector<std::string> groups;
            // match[0] is the whole refusal, so the figures start at 1 and group n fills %n.
            for (std::size_t i = 1; i < match.size(); ++i) {
                groups.push_back(match[i].str());
            }
            return FillPattern(form.chinese, groups);
        }
    }
    return std::nullopt;
}

}  // namespace screensetup
