#include "profile/toml_reading.h"

#include <string>
#include <vector>

#include "link/printable_text.h"
#include "profile/profile_file.h"

namespace screensetup {
namespace {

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
            if (c == '\n') {
                ++line_;
                ++at_;
                if (brackets_.empty()) {
                    StartKey();
                }
            } else if (c == '#') {
                SkipComment();
            } else if (c == '"' || c == '\'') {
                SkipString(c);
            } else if (c == '[' && expectKey_ && brackets_.empty()) {
                if (!Header()) {
                    return Deep();
                }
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
                if (!brackets_.empty()) {
                    brackets_.pop_back();
                }
                expectKey_ = false;
                ++at_;
            } else if (c == ',' && !brackets_.empty() && brackets_.back() == '{') {
                StartKey();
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
                ++at_;
            }
        }
        return std::nullopt;
    }

  private:
    std::optional<FileRefusal> Deep() const {
        return Refusal(line_, FileReason::TooDeep, {std::to_string(kDeepestTomlNesting)});
    }

    void StartKey() {
        expectKey_ = true;
        keyParts_ = 1;
    }

    void SkipComment() {
        while (at_ < text_.size() && text_[at_] != '\n') {
            ++at_;
        }
    }

    // A string of any of TOML's four kinds, from its opening quote; counts its lines. One
    // that is not closed runs to the end of its line (or of the file, for a multi-line
    // one): the parser tells of it.
    void SkipString(char quote) {
        const bool multi = text_.substr(at_, 3) == std::string(3, quote);
        at_ += multi ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\\' && quote == '"') {
                at_ += 2;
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

    // A [table] or [[table]] header: its dotted parts counted up to the closing bracket
    // or the end of the line. False when there are too many.
    bool Header() {
        ++at_;
        int parts = 1;
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != ']') {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                SkipString(c);
                continue;
            }
            if (c == '.' && ++parts > kDeepestTomlNesting) {
                return false;
            }
            ++at_;
        }
        expectKey_ = false;  // what follows the header on its line is the parser's to judge
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::vector<char> brackets_;  // the open '[' and '{' of the value being read
    bool expectKey_ = true;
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
        return Refusal(line, FileReason::UnexpectedCharacter,
                       {"'" + PrintableText(character) + "'"});
    }
    return Refusal(line, FileReason::NotToml);
}

}  // namespace

std::optional<FileRefusal> TomlShapeRefusal(std::string_view text) {
    if (text.size() > kLongestProfileFile) {
        return Refusal(0, FileReason::TooLarge, {std::to_string(kLongestProfileFile)});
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
