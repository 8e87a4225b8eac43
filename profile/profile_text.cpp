/*
 * Turns TOML text into a ScreenProfile, or into one refusal that carries a line and a reason, and
 * checks the ranges of a profile already in memory. ReadProfileText parses the text, then hands
 * the root table to one function per section; these share a Reader, whose typed getters write into
 * the profile and record what is wrong. The sections are chained with &&, so reading ends at the
 * first refusal and the half-filled profile is then thrown away. A getter that finds no key
 * succeeds and leaves its target alone, which is how start-up values survive.
 */
#include "profile/profile_text.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <sstream>
#include <utility>

#include "link/printable_text.h"
#include "picture/picture_dots.h"
#include "profile/toml_reading.h"
#include "profile/utf16_text.h"

namespace screensetup {
namespace {

// ---- reading -------------------------------------------------------------------------

class Reader {
  public:
    // The first problem found; once set it is not replaced, and ok() depends on it alone.
    std::optional<FileRefusal> refusal;

    bool Fail(const toml::node* node, FileReason reason, std::vector<std::string> values = {}) {
        if (!refusal) {
            const int line = node != nullptr ? static_cast<int>(node->source().begin.line) : 0;
            refusal = FileRefusal{line, reason, std::move(values)};
        }
        return false;
    }

    bool ok() const { return !refusal; }

    // The table at key of root, or null when it is left out.
    const toml::table* Table(const toml::table& root, std::string_view key) {
        const toml::node* node = root.get(key);
        if (node == nullptr) {
            return nullptr;
        }
        // Null is returned both for a missing table and for a value of another kind. Callers tell
        // them apart with ok(), which is false only once a refusal is recorded.
        if (!node->is_table()) {
            Fail(node, FileReason::NotATable, {std::string(key)});
            return nullptr;
        }
        return node->as_table();
    }

    bool OnlyKeys(const toml::table& table, std::string_view path,
                  std::initializer_list<std::string_view> known) {
        for (const auto& [key, node] : table) {
            if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
                // The key comes from the file and may hold unprintable characters, so it goes
                // through PrintableText before it enters a message.
                return Fail(&node, FileReason::UnknownKey, {Path(path, PrintableText(key.str()))});
            }
        }
        return true;
    }

    // Both low and high are allowed values. out is written only after all checks pass.
    bool Integer(const toml::table& table, std::string_view path, std::string_view key, int low,
                 int high, int& out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            return true;
        }
        // Only an integer: the parser's own conversion of a float out of range is undefined.
        const auto value =
            node->is_integer() ? node->value<std::int64_t>() : std::optional<std::int64_t>();
        if (!value) {
            return Fail(node, FileReason::NotWholeNumber, {Path(path, key)});
        }
        // Compared as 64-bit before the cast to int, so a huge number is refused and not cut down
        // to one that seems to fit.
        if (*value < low || *value > high) {
            return Fail(node, FileReason::OutsideRange,
                        {Path(path, key), std::to_string(*value), std::to_string(low),
                         std::to_string(high)});
        }
        out = static_cast<int>(*value);
        return true;
    }

    bool Boolean(const toml::table& table, std::string_view path, std::string_view key, bool& out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            return true;
        }
        // Checking the kind first means the optional below surely holds a value when it is
        // dereferenced.
        if (!node->is_boolean()) {
            return Fail(node, FileReason::NotBoolean, {Path(path, key)});
        }
        out = *node->value<bool>();
        return true;
    }

    // A string; present tells whether the key was there.
    bool String(const toml::table& table, std::string_view path, std::string_view key,
                std::string& out, bool* present = nullptr) {
        const toml::node* node = table.get(key);
        // Set before the kind is checked, so it reports that the key exists even when its value is
        // then refused. ReadClock and ReadMessage need it to tell a missing key from an empty
        // string.
        if (present != nullptr) {
            *present = node != nullptr;
        }
        if (node == nullptr) {
            return true;
        }
        if (!node->is_string()) {
            return Fail(node, FileReason::NotText, {Path(path, key)});
        }
        out = *node->value<std::string>();
        return true;
    }

    // One of names, as a string (or, for numbers such as baud rates, a whole number).
    bool Choice(const toml::table& table, std::string_view path, std::string_view key,
                std::span<const std::string_view> names, int& out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            return true;
        }
        std::string text;
        // A number is compared by its decimal text, so baud = 9600 and baud = "9600" both match
        // the fifth name and give index 4.
        if (node->is_string()) {
            text = *node->value<std::string>();
        } else if (node->is_integer()) {
            text = std::to_string(*node->value<std::int64_t>());
        } else {
            return Fail(node, FileReason::NotAChoice, {Path(path, key), Listed(names)});
        }
        // The match is exact, including case and spaces, and the position in names becomes the
        // stored index. Reordering a name list therefore changes what a file means.
        const auto found = std::find(names.begin(), names.end(), text);
        if (found == names.end()) {
            return Fail(node, FileReason::NotOneOf,
                        {Path(path, key), PrintableText(text), Listed(names)});
        }
        out = static_cast<int>(found - names.begin());
        return true;
    }

    // 16 rows of dots; columns is the width every row must have, or -1 for any one width.
    bool Dots(const toml::node& node, const std::string& path, int columns,
              std::vector<std::string>& rows) {
        // Rows are appended to the caller's vector, which has to be empty at the start for the row
        // count to be right.
        if (!node.is_string()) {
            return Fail(&node, FileReason::DotsNotText, {path});
        }
        std::string_view text = node.value<std::string_view>().value_or("");
        // Empty text passes here only when the width is free. With a fixed width it falls through,
        // yields no rows and is refused by the row count.
        if (text.empty() && columns < 0) {
            return true;  // a message of no columns
        }
        while (!text.empty()) {
            // The last row may lack a newline: find then gives npos, which min turns into the
            // text's length. A closing newline adds no extra row, so "#.\n.#\n" is two rows, but a
            // blank line in between counts as a row of width 0.
            const std::size_t end = std::min(text.find('\n'), text.size());
            std::string_view row = text.substr(0, end);
            // Drops the carriage return of a CRLF line end, which would otherwise count as a dot
            // and make the row too wide.
            if (row.ends_with('\r')) {
                row.remove_suffix(1);
            }
            rows.emplace_back(row);
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        if (rows.size() != static_cast<std::size_t>(kPictureRows)) {
            return Fail(&node, FileReason::DotsRows, {path, std::to_string(rows.size())});
        }
        // With a free width the first row sets it for the others. The row count was checked above,
        // so rows[0] exists.
        const std::size_t width = columns < 0 ? rows[0].size() : static_cast<std::size_t>(columns);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].size() != width) {
                // Rows are numbered from 1 in the refusal, while r counts from 0.
                return Fail(&node, FileReason::DotsRowWidth,
                            {path, std::to_string(r + 1), std::to_string(rows[r].size()),
                             std::to_string(width)});
            }
            if (rows[r].find_first_not_of("#.") != std::string::npos) {
                return Fail(&node, FileReason::DotsCharacter, {path, std::to_string(r + 1)});
            }
        }
        return true;
    }

  private:
    // Builds the dotted name used in refusals: "link" and "baud" give "link.baud", and a key of
    // the root table, whose path is empty, stays bare as "language".
    static std::string Path(std::string_view table, std::string_view key) {
        return table.empty() ? std::string(key) : std::string(table) + "." + std::string(key);
    }

    // Joins the allowed names for a refusal, as in "even, odd, none".
    static std::string Listed(std::span<const std::string_view> names) {
        std::string text;
        for (const std::string_view name : names) {
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
        return text;
    }
};

// A missing table is accepted and keeps the start-up values, while a link that is no table fails
// through ok(). The fields are read left to right, and the first refusal skips the rest.
bool ReadLink(Reader& reader, const toml::table& root, ScreenProfile& profile) {
    const toml::table* link = reader.Table(root, "link");
    return reader.ok() &&
           (link == nullptr ||
            (reader.OnlyKeys(*link, "link", {"baud", "parity"}) &&
             reader.Choice(*link, "link", "baud", kProfileBaudNames, profile.screenBaudIndex) &&
             reader.Choice(*link, "link", "parity", kProfileParityNames,
                           profile.screenParityIndex)));
}

// Three runs of digits joined by separator, as the clock writes them ("26-12-18"): the
// panel's fields read a sign or a space before a number as a separator, so "-1-01-01"
// would be year 1.
bool ClockTextForm(std::string_view text, char separator) {
    // parts counts separators passed, and digits the length of the current run. "26-12-18" ends
    // with parts 2 and digits 2 and passes; "26--18" fails at the second dash, where digits is 0,
    // and "26-12-" fails at the end for the same reason. Whether the numbers make a real date is
    // left to BuildSetClockFrame.
    int parts = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == separator && digits > 0 && parts < 2) {
            ++parts;
            digits = 0;
        } else {
            return false;
        }
    }
    return parts == 2 && digits > 0;
}

// Why a fixed clock's date and time cannot be sent, or nothing.
std::optional<std::pair<FileReason, std::string>> ClockProblem(const std::string& date,
                                                               const std::string& time) {
    // The form is checked before a frame is built, so BuildSetClockFrame sees only plain runs of
    // digits. The reason returned also tells ReadClock which key to point at.
    if (!ClockTextForm(date, '-')) {
        return std::pair{FileReason::ClockDateForm, PrintableText(date)};
    }
    if (!ClockTextForm(time, ':')) {
        return std::pair{FileReason::ClockTimeForm, PrintableText(time)};
    }
    // The same checks the panel's Set button makes.
    if (const FrameOutcome built = BuildSetClockFrame(date, time); !built.built()) {
        return std::pair{FileReason::ClockRefused, built.refusal};
    }
    return std::nullopt;
}

bool ReadClock(Reader& reader, const toml::table& root, ScreenProfile& profile) {
    const toml::table* clock = reader.Table(root, "clock");
    if (clock == nullptr) {
        return reader.ok();
    }
    // A clock table without a rule follows the PC's time, just as rule = "pc" does.
    std::string rule = "pc";
    bool hasDate = false;
    bool hasTime = false;
    if (!reader.OnlyKeys(*clock, "clock", {"rule", "date", "time"}) ||
        !reader.String(*clock, "clock", "rule", rule) ||
        !reader.String(*clock, "clock", "date", profile.date, &hasDate) ||
        !reader.String(*clock, "clock", "time", profile.time, &hasTime)) {
        return false;
    }
    // Null when the rule was left out. In that case rule is still "pc" and the function returns in
    // the next branch, so the later uses of ruleNode always have a node.
    const toml::node* ruleNode = clock->get("rule");
    if (rule == "pc") {
        profile.clockRule = ClockRule::PcTime;
        // A date or time next to the pc rule would have no effect, so it is refused rather than
        // ignored. With both present the refusal points at date.
        if (hasDate || hasTime) {
            return reader.Fail(clock->get(hasDate ? "date" : "time"), FileReason::ClockWithPcRule);
        }
        return true;
    }
    if (rule != "fixed") {
        return reader.Fail(ruleNode, FileReason::ClockRuleUnknown, {PrintableText(rule)});
    }
    profile.clockRule = ClockRule::Fixed;
    // This asks whether the keys exist, not whether they hold text: an empty date gets past here
    // and is refused by ClockProblem for its form.
    if (!hasDate || !hasTime) {
        return reader.Fail(ruleNode, FileReason::ClockFixedNeeds);
    }
    if (const auto problem = ClockProblem(profile.date, profile.time)) {
        // A badly formed time points at the time key. The other reasons, including a refusal from
        // BuildSetClockFrame that may concern either value, point at date.
        return reader.Fail(
            clock->get(problem->first == FileReason::ClockTimeForm ? "time" : "date"),
            problem->first, {problem->second});
    }
    return true;
}

// The limits 1-255 and 0-64 appear again in ProfileRangeProblem, so a change here has to be made
// there too.
bool ReadDisplay(Reader& reader, const toml::table& root, ScreenProfile& profile) {
    const toml::table* display = reader.Table(root, "display");
    if (display == nullptr) {
        return reader.ok();
    }
    const char* path = "display";
    return reader.OnlyKeys(*display, path,
                           {"scroll_seconds", "stable_delay", "unit", "spacing", "show_date",
                            "show_time", "show_calendar", "direction"}) &&
           reader.Integer(*display, path, "scroll_seconds", 1, 255, profile.scrollSeconds) &&
           reader.Choice(*display, path, "stable_delay", kProfileStableDelayNames,
                         profile.stableDelayIndex) &&
           reader.Choice(*display, path, "unit", kProfileUnitNames, profile.unitIndex) &&
           reader.Integer(*display, path, "spacing", 0, 64, profile.spacing) &&
           reader.Boolean(*display, path, "show_date", profile.showDate) &&
           reader.Boolean(*display, path, "show_time", profile.showTime) &&
           reader.Boolean(*display, path, "show_calendar", profile.showCalendar) &&
           reader.Choice(*display, path, "direction", kProfileDirectionNames,
                         profile.directionIndex);
}

// Takes the whole outcome and not just the profile, because it also records the line where the
// message stands.
bool ReadMessage(Reader& reader, const toml::table& root, ProfileReadOutcome& outcome) {
    ScreenProfile& profile = outcome.profile;
    const toml::table* message = reader.Table(root, "message");
    if (message == nullptr) {
        return reader.ok();
    }
    std::string text;
    bool hasText = false;
    if (!reader.OnlyKeys(*message, "message", {"text", "dots"}) ||
        !reader.String(*message, "message", "text", text, &hasText)) {
        return false;
    }
    const toml::node* dots = message->get("dots");
    if (hasText && dots != nullptr) {
        return reader.Fail(dots, FileReason::TextAndDots);
    }
    if (dots == nullptr) {
        profile.messageText = Utf8ToUtf16Text(text);
        // Without this condition a missing text key would be dereferenced as null; messageLine
        // then stays 0, meaning left out.
        if (hasText) {
            outcome.messageLine = static_cast<int>(message->get("text")->source().begin.line);
        }
        return true;
    }
    std::vector<std::string> rows;
    if (!reader.Dots(*dots, "message.dots", -1, rows)) {
        return false;
    }
    // rows is empty for a message of no columns, and then there is no rows[0] to measure.
    const std::size_t columns = rows.empty() ? 0 : rows[0].size();
    // Two bytes a column after the frame's seven: the frame's length field limits them.
    if (2 * columns > kMaxFrameLength - kFrameOverhead) {
        return reader.Fail(
            dots, FileReason::TooManyColumns,
            {std::to_string(columns), std::to_string((kMaxFrameLength - kFrameOverhead) / 2)});
    }
    // Each column takes two bytes: the even one holds rows 0-7, the odd one rows 8-15, with the
    // upper row in the lowest bit. A '#' at row 10, column 3 sets bit 2 of byte 7, which is 0x04.
    // Here a set bit is a lit dot, the opposite of ReadPicture.
    std::vector<std::uint8_t> bytes(2 * columns, 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            if (rows[row][column] == '#') {
                bytes[2 * column + (row >= 8 ? 1 : 0)] |=
                    static_cast<std::uint8_t>(1u << (row % 8));
            }
        }
    }
    profile.messageColumns = std::move(bytes);
    outcome.messageLine = static_cast<int>(dots->source().begin.line);
    return true;
}

// Serves the three picture tables. An empty modes list means that the table has no mode, and a
// mode key in it is then refused as unknown.
bool ReadPicture(Reader& reader, const toml::table& root, const char* name,
                 std::span<const std::string_view> modes, ProfilePicture& picture) {
    const toml::table* table = reader.Table(root, name);
    if (table == nullptr) {
        return reader.ok();
    }
    const bool known =
        modes.empty() ? reader.OnlyKeys(*table, name, {"contrast", "fineness", "dots"})
                      : reader.OnlyKeys(*table, name, {"mode", "contrast", "fineness", "dots"});
    if (!known || (!modes.empty() && !reader.Choice(*table, name, "mode", modes, picture.mode)) ||
        !reader.Integer(*table, name, "contrast", 1, 250, picture.contrast) ||
        !reader.Integer(*table, name, "fineness", 1, 5, picture.fineness)) {
        return false;
    }
    const toml::node* dots = table->get("dots");
    // Without dots the other values still count, and picture.picture keeps what it had.
    if (dots == nullptr) {
        return true;
    }
    std::vector<std::string> rows;
    // The fixed width guarantees kPictureRows rows of kPictureColumns dots, which the unchecked
    // indexing below relies on.
    if (!reader.Dots(*dots, std::string(name) + ".dots", kPictureColumns, rows)) {
        return false;
    }
    MonoPicture packed;
    packed.fill(0xFF);  // a set bit is a dark dot
    for (int row = 0; row < kPictureRows; ++row) {
        for (int column = 0; column < kPictureColumns; ++column) {
            if (rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#') {
                // The byte layout is that of ReadMessage, but a lit dot clears its bit. A '#' at
                // row 9, column 5 clears bit 1 of byte 11, turning 0xFF into 0xFD if it is the
                // sole lit dot there.
                packed[static_cast<std::size_t>(2 * column + (row >= 8 ? 1 : 0))] &=
                    static_cast<std::uint8_t>(~(1u << (row % 8)));
            }
        }
    }
    picture.picture = packed;
    return true;
}

// Must run before the root's keys are checked: a file of a later format may hold keys unknown
// here, and should be refused for its format and not for the first such key.
bool ReadFormat(Reader& reader, const toml::table& root) {
    const toml::node* format = root.get("format");
    if (format == nullptr) {
        return reader.Fail(nullptr, FileReason::NoFormat, {std::to_string(kProfileFormat)});
    }
    // Only an integer is taken, so a float such as 1.0 or a quoted "1" is refused as not a number
    // of a format.
    const auto version =
        format->is_integer() ? format->value<std::int64_t>() : std::optional<std::int64_t>();
    if (!version) {
        return reader.Fail(format, FileReason::FormatNotNumber);
    }
    if (*version > kProfileFormat) {
        return reader.Fail(format, FileReason::FormatNewer,
                           {std::to_string(*version), std::to_string(kProfileFormat)});
    }
    if (*version < 1) {
        return reader.Fail(format, FileReason::FormatOutside,
                           {std::to_string(*version), std::to_string(kProfileFormat)});
    }
    return true;
}

// Both ends are inside the range, and an empty result means that the value fits.
std::string OutsideRange(const char* name, int value, int low, int high) {
    if (value >= low && value <= high) {
        return {};
    }
    return std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           "-" + std::to_string(high);
}

// The highest index of a name list, taken from the array's own size: three unit names give 2. A
// name added to a list widens its range check without a change here.
template <std::size_t N>
int Last(const std::string_view (&)[N]) {
    return static_cast<int>(N) - 1;
}

}  // namespace

// Checks values that may not have come through ReadProfileText, so its limits must match those the
// Read functions apply. Problems are reported one at a time, in the order of the table, then the
// clock, then the message columns.
std::string ProfileRangeProblem(const ScreenProfile& p) {
    const struct {
        const char* name;
        int value;
        int low;
        int high;
    } checks[] = {
        {"link.baud", p.screenBaudIndex, 0, Last(kProfileBaudNames)},
        {"link.parity", p.screenParityIndex, 0, Last(kProfileParityNames)},
        {"display.scroll_seconds", p.scrollSeconds, 1, 255},
        {"display.stable_delay", p.stableDelayIndex, 0, Last(kProfileStableDelayNames)},
        {"display.unit", p.unitIndex, 0, Last(kProfileUnitNames)},
        {"display.spacing", p.spacing, 0, 64},
        {"display.direction", p.directionIndex, 0, Last(kProfileDirectionNames)},
        {"language", p.languageIndex, 0, Last(kProfileLanguageNames)},
        {"picture.contrast", p.pictureMessage.contrast, 1, 250},
        {"picture.fineness", p.pictureMessage.fineness, 1, 5},
        {"logo.mode", p.logo.mode, 0, Last(kProfileLogoModeNames)},
        {"logo.contrast", p.logo.contrast, 1, 250},
        {"logo.fineness", p.logo.fineness, 1, 5},
        {"no_signal.mode", p.noSignal.mode, 0, Last(kProfileNoSignalModeNames)},
        {"no_signal.contrast", p.noSignal.contrast, 1, 250},
        {"no_signal.fineness", p.noSignal.fineness, 1, 5},
    };
    for (const auto& check : checks) {
        if (std::string why = OutsideRange(check.name, check.value, check.low, check.high);
            !why.empty()) {
            return why;
        }
    }
    // Date and time are looked at only under the fixed rule; under the pc rule their content does
    // not matter.
    if (p.clockRule == ClockRule::Fixed) {
        if (const auto problem = ClockProblem(p.date, p.time)) {
            return FillPattern(EnglishReasonPattern(problem->first), {problem->second});
        }
    }
    // The size is in bytes, two to a column, so an odd size would leave half a column. The upper
    // limit is the one ReadMessage applies to 2 * columns.
    if (p.messageColumns && (p.messageColumns->size() % 2 != 0 ||
                             p.messageColumns->size() > kMaxFrameLength - kFrameOverhead)) {
        return "message.dots: not whole columns that fit a frame";
    }
    return {};
}

// Scroll time and spacing become decimal text because the mode's fields hold them as text, while
// the selector indexes are copied as they are. Nothing is range-checked here.
DisplayModeValues ProfileDisplayMode(const ScreenProfile& profile) {
    DisplayModeValues mode;
    mode.scrollSpeedText = std::to_string(profile.scrollSeconds);
    mode.stableDelayIndex = profile.stableDelayIndex;
    mode.unitIndex = profile.unitIndex;
    mode.spacingText = std::to_string(profile.spacing);
    mode.showDate = profile.showDate;
    mode.showTime = profile.showTime;
    mode.showCalendar = profile.showCalendar;
    mode.directionIndex = profile.directionIndex;
    return mode;
}

ProfileReadOutcome ReadProfileText(std::string_view text) {
    ProfileReadOutcome outcome;
    toml::table root;
    // Here a returned value means refusal. The profile has not been touched yet, so it can go back
    // with its start-up values.
    if (std::optional<FileRefusal> refused = ParseBoundedToml(text, root)) {
        outcome.why = std::move(*refused);
        outcome.refusal = DescribeRefusal(outcome.why);
        return outcome;
    }
    Reader reader;
    ScreenProfile& profile = outcome.profile;
    // The order decides which problem is reported when a file has several: format first, then
    // unknown root keys, then the sections as listed, whatever their order in the file.
    const bool read =
        ReadFormat(reader, root) &&
        reader.OnlyKeys(root, "",
                        {"format", "language", "link", "clock", "display", "message", "picture",
                         "logo", "no_signal"}) &&
        reader.Choice(root, "", "language", kProfileLanguageNames, profile.languageIndex) &&
        ReadLink(reader, root, profile) && ReadClock(reader, root, profile) &&
        ReadDisplay(reader, root, profile) && ReadMessage(reader, root, outcome) &&
        ReadPicture(reader, root, "picture", {}, profile.pictureMessage) &&
        ReadPicture(reader, root, "logo", kProfileLogoModeNames, profile.logo) &&
        ReadPicture(reader, root, "no_signal", kProfileNoSignalModeNames, profile.noSignal);
    // Sections read before the refusal have already written into the profile, so it is reset
    // together with messageLine, and a refused file never yields a mix of its values and the
    // defaults. The text in refusal is what makes read() false.
    if (!read && reader.refusal) {
        outcome.why = std::move(*reader.refusal);
        outcome.refusal = DescribeRefusal(outcome.why);
        outcome.profile = {};
        outcome.messageLine = 0;
    }
    return outcome;
}

}  // namespace screensetup
