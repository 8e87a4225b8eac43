#include "profile/toml_reading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "link/printable_text.h"
#include "profile/profile_file.h"

namespace screensetup {
namespace {

// 'x', the character shown as printable text. Built by appending: GCC 12 for MinGW warns
// (-Wrestrict, wrongly) on the same string built with operator+.
std::string InQuotes(std::string_view character) {
    std::string quoted = "'";
    quoted += PrintableText(character);
    quoted += '\'';
    return quoted;
}

FileRefusal Refusal(int line, FileReason reason, std::vector<std::string> values = {}) {
    return {line, reason, std::move(values)};
}

// A lexical pass over the TOML text that follows strings, comments, table headers, keys
// and the brackets of values, enough to measure nesting without building anything.
class ShapeScan {
  public:
    explicit ShapeScan(std::string_view text) : text_(text) {}

    std::optional<FileRefusal> Run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' && bare_ && DateBeforeBlank()) {
                // "1979-05-27 07:32:00": the parser reads a date and a time parted by a
                // blank as one value and may read on through the rest of the line, strings
                // and comments alike. No such line belongs in these files, which hold no
                // dates: a character beyond ASCII on it is refused.
                for (std::size_t i = at_; i < text_.size() && text_[i] != '\n'; ++i) {
                    if (static_cast<unsigned char>(text_[i]) >= 0x80) {
                        return Unexpected(i);
                    }
                }
                ++at_;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                bare_ = false;
                ++at_;
                continue;
            }
            if (c == '\n') {
                bare_ = false;
                ++line_;
                ++at_;
                if (brackets_.empty()) {
                    StartKey();
                    last_ = '\n';
                }
                continue;
            }
            if (c == '#') {
                bare_ = false;
                SkipComment();
                continue;
            }
            const char before = last_;
            last_ = c;
            if ((c == '"' || c == '\'') && !bare_ && OpensString(before)) {
                SkipString(c, !expectKey_);  // a key is a one-line string
                if (found_) {
                    return found_;
                }
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                // Outside strings and comments TOML is ASCII; the parser's test of such a
                // character for white space can reach an unreachable branch.
                return Unexpected(at_);
            } else if (c == '[' && expectKey_ && brackets_.empty()) {
                if (std::optional<FileRefusal> refused = Header()) {
                    return refused;
                }
            } else if (bare_ && c != ']' && c != '}' && c != ',') {
                // Inside a bare value (a number, a date, a word) the parser reads on to
                // the next blank, bracket, comma or comment: a quote or bracket there
                // opens nothing, and it tests every character for white space.
                ++at_;
            } else if (c == '[' || c == '{') {
                brackets_.push_back(c);
                ++at_;
                if (static_cast<int>(brackets_.size()) > kDeepestTomlNesting) {
                    return Deep();
                }
                if (c == '{') {
                    StartKey();
                } else {
                    expectKey_ = false;
                }
            } else if (c == ']' || c == '}') {
                bare_ = false;
                if (!brackets_.empty()) {
                    brackets_.pop_back();
                }
                expectKey_ = false;
                ++at_;
            } else if (c == ',') {
                bare_ = false;
                if (!brackets_.empty() && brackets_.back() == '{') {
                    StartKey();
                }
                ++at_;
            } else if (c == '=' && expectKey_) {
                expectKey_ = false;
                ++at_;
            } else if (c == '.' && expectKey_) {
                if (++keyParts_ > kDeepestTomlNesting) {
                    return Deep();
                }
                ++at_;
            } else {
                if (!bare_ && !expectKey_) {
                    bareStart_ = at_;
                }
                bare_ = !expectKey_;
                ++at_;
            }
        }
        return std::nullopt;
    }

  private:
    std::optional<FileRefusal> Deep() const {
        return Refusal(line_, FileReason::TooDeep, {std::to_string(kDeepestTomlNesting)});
    }

    // Whether a quote after the character before it opens a string, as it does where a
    // key or a value begins; elsewhere the parser reads it as part of a malformed value,
    // and so does this scan.
    static bool OpensString(char before) {
        return before == '\n' || before == '=' || before == '[' || before == '{' || before == ',' ||
               before == '.';
    }

    void StartKey() {
        expectKey_ = true;
        keyParts_ = 1;
    }

    // Whether the bare value ending at a blank looks like a date ("1979-05-27") and a digit
    // follows the blank.
    bool DateBeforeBlank() const {
        return at_ - bareStart_ == 10 && text_[bareStart_ + 4] == '-' &&
               text_[bareStart_ + 7] == '-' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' &&
               text_[at_ + 1] <= '9';
    }

    void SkipComment() {
        while (at_ < text_.size() && text_[at_] != '\n') {
            ++at_;
        }
    }

    // A string of any of TOML's four kinds, from its opening quote; counts its lines. One
    // that is not closed runs to the end of its line (or of the file, for a multi-line
    // one): the parser tells of it.
    void SkipString(char quote, bool multiLine = true) {
        if (!multiLine && text_.substr(at_, 3) == std::string(3, quote)) {
            // Where a key begins, three quotes are no key TOML allows: an empty key and a
            // quote, but the parser reads a multi-line string first, whose contents this
            // scan would not have looked at.
            found_ = Unexpected(at_ + 2);
            return;
        }
        const bool multi = multiLine && text_.substr(at_, 3) == std::string(3, quote);
        at_ += multi ? 3 : 1;
        while (at_ < text_.size() && !found_) {
            const char c = text_[at_];
            if (c == '\\' && quote == '"') {
                // Every escape TOML knows is ASCII; after a backslash in a multi-line
                // string the parser tests a character beyond it for white space, the
                // test that can reach an unreachable branch (Hiragana, Arabic forms).
                if (at_ + 1 < text_.size() && static_cast<unsigned char>(text_[at_ + 1]) >= 0x80) {
                    found_ = Refusal(line_, FileReason::UnknownEscape);
                    return;
                }
                if (!multi || !LineEndingBackslash()) {
                    at_ += 2;
                }
                continue;
            }
            if (c == '\n') {
                if (!multi) {
                    return;
                }
                ++line_;
            }
            if (c == quote && (!multi || text_.substr(at_, 3) == std::string(3, quote))) {
                at_ += multi ? 3 : 1;
                // A multi-line string may end in up to two more quotes of its own.
                while (multi && at_ < text_.size() && text_[at_] == quote) {
                    ++at_;
                }
                return;
            }
            ++at_;
        }
    }

    // At a backslash in a multi-line string: when only white space follows it on its
    // line, moves past it and the white space and line breaks after it, which the string
    // leaves out, and returns true. The parser asks of the first other character whether
    // it is white space, a test that reaches an unreachable branch for many characters
    // beyond ASCII (Latin-1, Greek, Cyrillic, CJK punctuation): such a character there
    // is refused.
    bool LineEndingBackslash() {
        std::size_t next = at_ + 1;
        while (next < text_.size() && (text_[next] == ' ' || text_[next] == '\t')) {
            ++next;
        }
        if (next > at_ + 1 && next < text_.size() &&
            static_cast<unsigned char>(text_[next]) >= 0x80) {
            // The parser skips the blanks after the backslash with the same test.
            found_ = Unexpected(next);
            return true;
        }
        if (next == text_.size() || (text_[next] != '\n' && text_[next] != '\r')) {
            return false;
        }
        while (next < text_.size() && (text_[next] == ' ' || text_[next] == '\t' ||
                                       text_[next] == '\r' || text_[next] == '\n')) {
            line_ += text_[next] == '\n' ? 1 : 0;
            ++next;
        }
        at_ = next;
        if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80) {
            found_ = Unexpected(at_);
        }
        return true;
    }

    FileRefusal Unexpected(std::size_t at) const {
        return Refusal(line_, FileReason::UnexpectedCharacter,
                       {InQuotes(text_.substr(at, CharacterLength(at)))});
    }

    // A [table] or [[table]] header: its dotted parts counted up to the closing bracket
    // or the end of the line; refused when there are too many. Its first character must
    // begin a key: the parser takes that for granted once it has seen the bracket (it
    // asserts it, and an optimiser told so may drop the check that follows).
    std::optional<FileRefusal> Header() {
        ++at_;
        if (at_ < text_.size() && text_[at_] == '[') {
            ++at_;
        }
        std::size_t first = at_;
        while (first < text_.size() && (text_[first] == ' ' || text_[first] == '\t')) {
            ++first;
        }
        if (first < text_.size() && !BeginsKey(text_[first]) && text_[first] != ']') {
            return Refusal(line_, FileReason::UnexpectedCharacter,
                           {InQuotes(text_.substr(first, CharacterLength(first)))});
        }
        int parts = 1;
        char before = '[';  // the last character of the header outside strings and blanks
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != ']') {
            const char c = text_[at_];
            if (c == ' ' || c == '\t') {
                ++at_;
                continue;
            }
            const char previous = before;
            before = c;
            if ((c == '"' || c == '\'') && (previous == '[' || previous == '.')) {
                SkipString(c, false);  // a key is a one-line string
                if (found_) {
                    return found_;
                }
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                return Unexpected(at_);
            }
            if (c == '.' && ++parts > kDeepestTomlNesting) {
                return Deep();
            }
            ++at_;
        }
        expectKey_ = false;  // what follows the header on its line is the parser's to judge
        return std::nullopt;
    }

    static bool BeginsKey(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '"' || c == '\'';
    }

    // The bytes of the UTF-8 character at at (one for a byte that begins none).
    std::size_t CharacterLength(std::size_t at) const {
        const auto lead = static_cast<unsigned char>(text_[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return std::min(length, text_.size() - at);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::vector<char> brackets_;        // the open '[' and '{' of the value being read
    std::optional<FileRefusal> found_;  // a fault found inside a string
    char last_ = '\n';                  // the last character outside strings and comments
    bool expectKey_ = true;
    bool bare_ = false;  // inside a bare value
    std::size_t bareStart_ = 0;
    int keyParts_ = 1;
};

// The line of text numbered line (from 1), without its line break.
std::string_view LineOf(std::string_view text, int line) {
    for (int at = 1; at < line; ++at) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return {};
        }
        text.remove_prefix(end + 1);
    }
    text = text.substr(0, text.find('\n'));
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether text holds a control character other than a tab.
bool HoldsControl(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The parser's error in this program's words. Its descriptions read "Error while parsing
// CONTEXT: REASON"; what they describe is sorted into a few reasons a person can act on.
FileRefusal OwnWords(std::string_view text, const toml::parse_error& error) {
    const int line = static_cast<int>(error.source().begin.line);
    const std::string_view description = error.description();
    std::string_view context;
    std::string_view reason = description;
    if (const std::size_t colon = description.find(": "); colon != std::string_view::npos) {
        context = description.substr(0, colon);
        reason = description.substr(colon + 2);
        constexpr std::string_view kLead = "Error while parsing ";
        if (context.starts_with(kLead)) {
            context.remove_prefix(kLead.size());
        }
    }
    if (Holds(description, "utf-8")) {
        return Refusal(line, FileReason::NotUtf8);
    }
    if (Holds(reason, "nested value depth")) {
        return Refusal(line, FileReason::TooDeep, {std::to_string(kDeepestTomlNesting)});
    }
    if (Holds(reason, "end-of-file") || Holds(reason, "saw EOF")) {
        return Refusal(line, context == "string" || context == "literal string"
                                 ? FileReason::TextNotClosed
                                 : FileReason::FileEndsEarly);
    }
    if (Holds(reason, "control character")) {
        // The parser says the same of a line break inside a one-line string, which is a
        // string whose closing quote is missing.
        return Refusal(line, HoldsControl(LineOf(text, line)) ? FileReason::ControlCharacter
                                                              : FileReason::TextNotClosed);
    }
    if (Holds(reason, "escape sequence") || Holds(reason, "surrogates") ||
        Holds(reason, "U+10FFFF") || context == "unicode scalar sequence") {
        return Refusal(line, FileReason::UnknownEscape);
    }
    if (Holds(reason, "cannot redefine") || Holds(reason, "cannot insert")) {
        return Refusal(line, FileReason::GivenTwice);
    }
    if (context.starts_with("date") || context == "time") {
        return Refusal(line, FileReason::NotADate);
    }
    if (Holds(context, "integer") || Holds(context, "floating-point") || Holds(reason, "digit") ||
        Holds(reason, "underscore") || Holds(reason, "zeroes") || Holds(reason, "exponent") ||
        Holds(reason, "numeric value")) {
        return Refusal(line, FileReason::NotANumber);
    }
    if (Holds(reason, "expected value") || Holds(reason, "could not determine value type")) {
        return Refusal(line, FileReason::NoValue);
    }
    if (const std::size_t saw = reason.find("saw '"); saw != std::string_view::npos) {
        std::string_view character = reason.substr(saw + 5);
        if (character.ends_with('\'')) {
            character.remove_suffix(1);
        }
        return Refusal(line, FileReason::UnexpectedCharacter, {InQuotes(character)});
    }
    return Refusal(line, FileReason::NotToml);
}

}  // namespace

std::optional<FileRefusal> TomlShapeRefusal(std::string_view text) {
    if (text.size() > kLongestProfileFile) {
        return Refusal(0, FileReason::TooLarge, {std::to_string(kLongestProfileFile)});
    }
    // TOML has no place for a control character but the tab and the line break: in a text
    // it is written as an escape. The parser is not handed one (it stumbles on a NUL in a
    // table header).
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            ++line;
        } else if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F) {
            return Refusal(line, FileReason::ControlCharacter);
        }
    }
    return ShapeScan(text).Run();
}

std::optional<FileRefusal> ParseBoundedToml(std::string_view text, toml::table& root) {
    if (std::optional<FileRefusal> refused = TomlShapeRefusal(text)) {
        return refused;
    }
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& error) {
        return OwnWords(text, error);
    }
    return std::nullopt;
}

}  // namespace screensetup
