// Why a profile or site file is refused: the line, a reason of a fixed set and the values
// the reason names (key paths, figures, the file's own words made printable). The core
// words a refusal in English (DescribeRefusal); the panel says the same reason in its own
// language from the same parts.
#pragma once

#include <string>
#include <vector>

namespace screensetup {

// Each reason's English wording, %1 ... the values in order, stands beside it.
enum class FileReason : int {
    // The file as a whole, checked before it is parsed.
    TooLarge,  // "the file is larger than %1 bytes, more than any profile or site file"
    TooDeep,   // "tables, lists or keys nested deeper than %1 levels"
    // TOML the reader cannot read, in its own words rather than the parser's.
    NotUtf8,              // "the file is not UTF-8 text"
    TextNotClosed,        // "a text in quotes is not closed"
    FileEndsEarly,        // "the file ends before a value, list or table is closed"
    ControlCharacter,     // "the file holds a control character; in a text write it as \uXXXX"
    UnknownEscape,        // "a \\ escape that TOML does not know"
    UnexpectedCharacter,  // "unexpected character %1"
    NoValue,              // "a key has no value that TOML can read after ="
    NotANumber,           // "a number that TOML cannot read"
    NotADate,             // "a date or time that TOML cannot read"
    GivenTwice,           // "a key or table is given twice"
    NotToml,              // "not a TOML text"
    // The profile's keys and values.
    NoFormat,         // "not a screen profile: no format = %1 line"
    FormatNotNumber,  // "format must be a whole number"
    FormatNewer,      // "written in profile format %1 by a newer version; this one reads format %2"
    FormatOutside,    // "format %1 is outside 1-%2"
    NotATable,        // "%1 must be a table ([%1])"
    UnknownKey,       // "unknown key %1"
    NotWholeNumber,   // "%1 must be a whole number"
    OutsideRange,     // "%1 %2 is outside %3-%4"
    NotBoolean,       // "%1 must be true or false"
    NotText,          // "%1 must be a text in quotes"
    NotAChoice,       // "%1 must be one of %2"
    NotOneOf,         // "%1 \"%2\" is not one of %3"
    DotsNotText,      // "%1 must be a text of 16 rows in \"\"\""
    DotsRows,         // "%1 has %2 rows, not 16"
    DotsRowWidth,     // "%1 row %2 has %3 dots, not %4"
    DotsCharacter,    // "%1 row %2 holds a character other than '#' (lit) and '.' (dark)"
    TextAndDots,      // "message holds text or dots, not both"
    TooManyColumns,   // "message.dots has %1 columns; a frame holds at most %2"
    ClockWithPcRule,  // "clock.date and clock.time go with rule = \"fixed\""
    ClockRuleUnknown,  // "clock.rule \"%1\" is not one of pc, fixed"
    ClockFixedNeeds,   // "clock.rule = \"fixed\" needs clock.date and clock.time"
    ClockDateForm,     // "clock.date \"%1\" is not yy-mm-dd"
    ClockTimeForm,     // "clock.time \"%1\" is not hh:mm:ss"
    ClockRefused,      // "clock: %1", the clock frame's own refusal
    Count
};

struct FileRefusal {
    int line = 0;  // 1 on; 0 when the reason is of no one line
    FileReason reason = FileReason::NotToml;
    std::vector<std::string> values;
};

// The reason's English pattern, with %1 ... for its values.
const char* EnglishReasonPattern(FileReason reason);

// pattern with %1 ... %9 replaced by values, all at once ("%2" inside a value stays).
std::string FillPattern(const std::string& pattern, const std::vector<std::string>& values);

// One line in English: "line 4: display.spacing 65 is outside 0-64".
std::string DescribeRefusal(const FileRefusal& refusal);

}  // namespace screensetup
