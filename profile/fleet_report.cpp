/*
 * Reads a fleet report back into a list of screens, each with its result and the parts asked for
 * and sent, from which Owed works out what is still to be sent. ReadFleetReport tries the text as
 * one JSON document first and then line by line. JsonReader turns text into a Json tree, and
 * ReadScreen checks one object of it and copies out what is needed. The first fault ends the
 * reading and is described in refusal; screens read before it stay in the outcome, so look at
 * refusal first.
 */
#include "profile/fleet_report.h"

#include <cstdint>

namespace screensetup {
namespace {

// A JSON value, as far as a report needs one: strings, arrays and objects kept; numbers,
// true, false and null read and dropped.
struct JsonMember;

struct Json {
    // Other stands for numbers, true, false and null, so a member set to null is present but fails
    // every test for a kind. It is also the default, which lets Scalar leave the value untouched.
    enum class Kind { Other, String, Array, Object } kind = Kind::Other;
    std::string text;
    std::vector<Json> items;
    // Not pair<string, Json>: a pair of a type still being defined is refused by Clang
    // with libstdc++, where a vector of it is allowed.
    std::vector<JsonMember> members;

    const Json* Member(std::string_view key) const;
};

struct JsonMember {
    std::string name;
    Json value;
};

const Json* Json::Member(std::string_view key) const {
    // Of members with the same name the first is found. The pointer leads into this tree and holds
    // only while the tree lives unchanged.
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// Reads one JSON value at a time; fails with where and why.
class JsonReader {
  public:
    // Only a view is kept, so the text must outlive the reader.
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Expects a fresh value, since strings, items and members are appended to what is there. On
    // success at_ stands just past the value; on failure the value may be half filled.
    bool Value(Json& value, int depth = 0) {
        // Bounds the recursion, and so the stack, whatever the input. The outermost value has
        // depth 0, so 33 nested brackets are read and a 34th is refused.
        if (depth > kDeepest) {
            return Fail("nested too deep");
        }
        Space();
        if (at_ >= text_.size()) {
            return Fail("a value is missing");
        }
        switch (text_[at_]) {
            case '"':
                value.kind = Json::Kind::String;
                return String(value.text);
            case '[':
                return Array(value, depth);
            case '{':
                return Object(value, depth);
            default:
                return Scalar();
        }
    }

    // Past the blanks, true when nothing else follows.
    bool AtEnd() {
        // Value stops after one value without looking further, so a caller that wants just one
        // must ask here afterwards.
        Space();
        return at_ >= text_.size();
    }
    const std::string& why() const { return why_; }

  private:
    static constexpr int kDeepest = 32;

    bool Fail(const std::string& why) {
        // The first reason stays. The position counts bytes from 1, so it runs ahead of the
        // visible characters after any non-ASCII text.
        if (why_.empty()) {
            why_ = "character " + std::to_string(at_ + 1) + ": " + why;
        }
        return false;
    }

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool Take(char c) {
        // Blanks are skipped even when c does not follow, but another character is left in place,
        // so the caller can try Take with a different one.
        Space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool Scalar() {
        const std::size_t begin = at_;
        // Gathers the whole run before judging it, so that "nul" or "truefalse" is not accepted
        // for its beginning. The letters are those of true, false, null and the exponent.
        while (at_ < text_.size() && std::string_view("+-.0123456789eEtrufalsn").find(text_[at_]) !=
                                         std::string_view::npos) {
            ++at_;
        }
        const std::string_view word = text_.substr(begin, at_ - begin);
        const bool number = !word.empty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9'));
        if (word == "true" || word == "false" || word == "null" || number) {
            return true;
        }
        // Back to the start of the word, so that the message points there and not behind it.
        at_ = begin;
        return Fail("not JSON");
    }

    static void PutUtf8(std::uint32_t code, std::string& out) {
        // Codes must be at most 0x10FFFF and no surrogate halves, which String sees to. For
        // example 0xE9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& code) {
        code = 0;
        // Starts at the first digit and ends past the fourth: "00e9" runs through 0, 0, 14 and
        // 233. On a fault at_ stays on the offending character.
        for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= text_.size()) {
                return Fail("a \\u escape is cut short");
            }
            const char c = text_[at_];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return Fail("a \\u escape is not hexadecimal");
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool String(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= text_.size()) {
                return Fail("a string does not end");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // Bytes of UTF-8 text are negative where char is signed; without the cast they would
            // be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("a control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return Fail("a string does not end");
            }
            const char escaped = text_[at_++];
            // The two strings are paired by position, so they must be changed together: 'n' is at
            // index 5 in plain, and the line feed at index 5 in meant.
            const std::string_view plain = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t k = plain.find(escaped); k != std::string_view::npos) {
                out += meant[k];
            } else if (escaped == 'u') {
                std::uint32_t code = 0;
                if (!Hex4(code)) {
                    return false;
                }
                // Characters above 0xFFFF come as two escapes: D83D and DE00 give 0x10000 + (0x3D
                // << 10) + 0x200 = 0x1F600. A half that stands alone becomes U+FFFD below, as it
                // has no valid UTF-8 form. Near the end of the text substr just gives fewer
                // characters.
                if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                    at_ += 2;
                    std::uint32_t low = 0;
                    if (!Hex4(low)) {
                        return false;
                    }
                    code = low >= 0xDC00 && low < 0xE000
                               ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                               : 0xFFFD;
                } else if (code >= 0xD800 && code < 0xE000) {
                    code = 0xFFFD;  // half of a pair
                }
                PutUtf8(code, out);
            } else {
                return Fail("an unknown escape in a string");
            }
        }
    }

    bool Array(Json& value, int depth) {
        ++at_;
        value.kind = Json::Kind::Array;
        // The empty array is settled first, because the loop demands a value after the bracket and
        // after each comma; "[1,]" is therefore refused.
        if (Take(']')) {
            return true;
        }
        do {
            // The item is made first and filled in place. Reading it grows only its own vectors,
            // so the reference stays good.
            value.items.emplace_back();
            if (!Value(value.items.back(), depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take(']') || Fail("',' or ']' expected");
    }

    bool Object(Json& value, int depth) {
        ++at_;
        value.kind = Json::Kind::Object;
        if (Take('}')) {
            return true;
        }
        // As in Array, a comma must be followed by another member, so a trailing one ends in "a
        // member name expected".
        do {
            Space();
            if (at_ >= text_.size() || text_[at_] != '"') {
                return Fail("a member name expected");
            }
            std::string name;
            if (!String(name)) {
                return false;
            }
            if (!Take(':')) {
                return Fail("':' expected");
            }
            value.members.push_back({std::move(name), Json{}});
            if (!Value(value.members.back().value, depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take('}') || Fail("',' or '}' expected");
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string why_;
};

// The list must not be null; ReadScreen checks before it calls.
bool ReadParts(const Json* list, ProfileParts& parts, std::string& why) {
    if (list->kind != Json::Kind::Array) {
        why = "a list of parts expected";
        return false;
    }
    // Afterwards parts holds just what the list names: an empty list gives none, and a name given
    // twice counts once.
    parts.reset();
    for (const Json& item : list->items) {
        const std::optional<ProfilePart> part =
            item.kind == Json::Kind::String ? ProfilePartFromName(item.text) : std::nullopt;
        if (!part) {
            why = "not a part: " + (item.kind == Json::Kind::String ? item.text : "(not a name)");
            return false;
        }
        // The enumerator's number is the index of its bit.
        parts.set(static_cast<std::size_t>(*part));
    }
    return true;
}

// One screen's object; the refusal says why it is not one.
bool ReadScreen(const Json& object, ReportedScreen& screen, std::string& why) {
    if (object.kind != Json::Kind::Object) {
        why = "a screen is not an object";
        return false;
    }
    const Json* name = object.Member("screen");
    const Json* result = object.Member("result");
    // The null tests come first in each pair, so a missing member is not dereferenced.
    if (name == nullptr || name->kind != Json::Kind::String || result == nullptr ||
        result->kind != Json::Kind::String) {
        why = "a screen without \"screen\" or \"result\"";
        return false;
    }
    screen.name = name->text;
    screen.result = result->text;
    // Owed treats every word but "sent" and "cancelled" as a failure, so an unknown result must be
    // stopped here.
    if (screen.result != "sent" && screen.result != "failed" && screen.result != "cancelled") {
        why = "screen " + screen.name + ": result \"" + screen.result +
              "\" is none of sent, "
              "failed, cancelled";
        return false;
    }
    // The lists may be absent, and the screen's set then stays as it was. One that is present must
    // be an array, so null is refused.
    if (const Json* sent = object.Member("sent"); sent != nullptr) {
        if (!ReadParts(sent, screen.sent, why)) {
            why = "screen " + screen.name + ": " + why;
            return false;
        }
    }
    if (const Json* asked = object.Member("asked"); asked != nullptr) {
        if (!ReadParts(asked, screen.asked, why)) {
            why = "screen " + screen.name + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ProfilePart> ProfilePartFromName(std::string_view name) {
    // Full names are tried only for the parts in this table, so a new part needs a row here before
    // a report can name it.
    static constexpr std::pair<std::string_view, ProfilePart> kShort[] = {
        {"clock", ProfilePart::Clock},       {"display", ProfilePart::DisplayMode},
        {"text", ProfilePart::TextMessage},  {"picture", ProfilePart::PictureMessage},
        {"logo", ProfilePart::Logo},         {"no-signal", ProfilePart::NoSignal},
        {"language", ProfilePart::Language}, {"link", ProfilePart::LinkSettings},
    };
    for (const auto& [shortName, part] : kShort) {
        std::string hyphened(ProfilePartName(part));
        // Lets a name of several words be given without blanks, "a b" as "a-b". Case counts in all
        // three spellings.
        for (char& c : hyphened) {
            c = c == ' ' ? '-' : c;
        }
        if (name == shortName || name == ProfilePartName(part) || name == hyphened) {
            return part;
        }
    }
    return std::nullopt;
}

ProfileParts ReportedScreen::Owed() const {
    if (result == "sent") {
        return {};
    }
    // If clock and logo were asked for and clock was sent, a cancelled screen owes logo, while a
    // failed one owes both.
    return result == "cancelled" ? asked & ~sent : asked;
}

FleetReportReadOutcome ReadFleetReport(std::string_view text) {
    FleetReportReadOutcome outcome;
    const auto add = [&](const Json& object, const std::string& where) {
        ReportedScreen screen;
        std::string why;
        if (!ReadScreen(object, screen, why)) {
            outcome.refusal = where + why;
            return false;
        }
        outcome.screens.push_back(std::move(screen));
        return true;
    };
    // A --json document is one object with its screens.
    {
        JsonReader reader(text);
        Json whole;
        // A failure here is not reported, since a report of several lines fails AtEnd after its
        // first object. A single screen's object passes but has no "screens", and so goes on to
        // the line loop as well.
        if (reader.Value(whole) && reader.AtEnd() && whole.kind == Json::Kind::Object) {
            if (const Json* screens = whole.Member("screens"); screens != nullptr) {
                if (screens->kind != Json::Kind::Array) {
                    outcome.refusal = "\"screens\" is not a list";
                    return outcome;
                }
                for (const Json& object : screens->items) {
                    if (!add(object, "")) {
                        return outcome;
                    }
                }
                return outcome;
            }
        }
    }
    // Else one screen's object a line, as --json-lines writes them.
    std::size_t lineNumber = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        // The last line may lack its newline. begin then moves one past the end of the text, which
        // ends the loop.
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        // Blank lines are counted too, so that the number in a refusal is the one an editor shows.
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        JsonReader reader(line);
        Json object;
        if (!reader.Value(object) || !reader.AtEnd()) {
            // An empty why means that the value itself was read and something follows it.
            // Positions count within the line, as each line has its own reader.
            outcome.refusal = where + (reader.why().empty() ? "more than one value" : reader.why());
            return outcome;
        }
        if (!add(object, where)) {
            return outcome;
        }
    }
    // Reached by text that is empty or holds only blank lines.
    if (outcome.screens.empty()) {
        outcome.refusal = "no screen in the report";
    }
    return outcome;
}

}  // namespace screensetup
