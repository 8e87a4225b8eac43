/*
 * Words a file refusal in English from its parts. The reason picks a pattern out of a table, the
 * values fill the pattern's placeholders, and the line number, when there is one, goes in front.
 * The pattern lookup and the filling are separate functions, so a caller with patterns in another
 * language can use the same filling with the same values.
 */
#include "profile/profile_refusal.h"

#include <array>
#include <cstddef>

namespace screensetup {
namespace {

// Indexed by the number of the reason, so the entries must stand in the order of FileReason; a new
// reason needs its pattern at the same place. One pattern too many does not compile, but one too
// few leaves a null pointer at the end, which DescribeRefusal would turn into a std::string, and
// that is undefined. The %n figures must also match the order in which the values are given.
constexpr std::array<const char*, static_cast<std::size_t>(FileReason::Count)> kEnglish = {
    "the file is larger than %1 bytes, more than any profile or site file",  // TooLarge
    "tables, lists or keys nested deeper than %1 levels",                    // TooDeep
    "the file is not UTF-8 text",                                            // NotUtf8
    "a text in quotes is not closed",                                        // TextNotClosed
    "the file ends before a value, list or table is closed",                 // FileEndsEarly
    "the file holds a control character; in a text write it as \\uXXXX",     // ControlCharacter
    "a \\ escape that TOML does not know",                                   // UnknownEscape
    "unexpected character %1",                                               // UnexpectedCharacter
    "a key has no value that TOML can read after =",                         // NoValue
    "a number that TOML cannot read",                                        // NotANumber
    "a date or time that TOML cannot read",                                  // NotADate
    "a key or table is given twice",                                         // GivenTwice
    "not a TOML text",                                                       // NotToml
    "not a screen profile: no format = %1 line",                             // NoFormat
    "format must be a whole number",                                         // FormatNotNumber
    "written in profile format %1 by a newer version; this one reads format %2",  // FormatNewer
    "format %1 is outside 1-%2",                                                  // FormatOutside
    "%1 must be a table ([%1])",                                                  // NotATable
    "unknown key %1",                                                             // UnknownKey
    "%1 must be a whole number",                                                  // NotWholeNumber
    "%1 %2 is outside %3-%4",                                                     // OutsideRange
    "%1 must be true or false",                                                   // NotBoolean
    "%1 must be a text in quotes",                                                // NotText
    "%1 must be one of %2",                                                       // NotAChoice
    "%1 \"%2\" is not one of %3",                                                 // NotOneOf
    "%1 must be a text of 16 rows in \"\"\"",                                     // DotsNotText
    "%1 has %2 rows, not 16",                                                     // DotsRows
    "%1 row %2 has %3 dots, not %4",                                              // DotsRowWidth
    "%1 row %2 holds a character other than '#' (lit) and '.' (dark)",            // DotsCharacter
    "message holds text or dots, not both",                                       // TextAndDots
    "message.dots has %1 columns; a frame holds at most %2",                      // TooManyColumns
    "clock.date and clock.time go with rule = \"fixed\"",                         // ClockWithPcRule
    "clock.rule \"%1\" is not one of pc, fixed",               // ClockRuleUnknown
    "clock.rule = \"fixed\" needs clock.date and clock.time",  // ClockFixedNeeds
    "clock.date \"%1\" is not yy-mm-dd",                       // ClockDateForm
    "clock.time \"%1\" is not hh:mm:ss",                       // ClockTimeForm
    "clock: %1",                                               // ClockRefused
};

}  // namespace

// A value outside the table, Count and negative ones included, gives an empty pattern: a negative
// number becomes a very large index in the cast.
const char* EnglishReasonPattern(FileReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    return index < kEnglish.size() ? kEnglish[index] : "";
}

// Goes through the pattern once and never looks again at what it has added, which is why a %
// inside a value stays as it is. A placeholder may come twice, as in "%1 must be a table ([%1])".
std::string FillPattern(const std::string& pattern, const std::vector<std::string>& values) {
    std::string filled;
    filled.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Just one digit counts, so "%12" is the first value followed by a 2. "%0", or a % at the
        // very end, is ordinary text.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A placeholder without a value stays in the text as written, so a missing value shows
            // up in the message instead of being read out of range.
            if (n < values.size()) {
                filled += values[n];
                // Steps over the digit; the loop's own step takes the next character.
                ++i;
                continue;
            }
        }
        filled += pattern[i];
    }
    return filled;
}

std::string DescribeRefusal(const FileRefusal& refusal) {
    const std::string why = FillPattern(EnglishReasonPattern(refusal.reason), refusal.values);
    return refusal.line > 0 ? "line " + std::to_string(refusal.line) + ": " + why : why;
}

}  // namespace screensetup
