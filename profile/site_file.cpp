/*
 * Turns the TOML text of a site file into a list of screens, or into one refusal line and no
 * screens. ReadSiteText has the text parsed, checks the top-level keys and the format, and only
 * then passes the array's elements one by one to ReadScreen. The helpers report through a shared
 * refusal string, where empty means no fault so far, so a later step runs only while it is still
 * empty. The first fault ends the reading. Names and values quoted from the file go through
 * PrintableText on their way into a message.
 */
#include "profile/site_file.h"

#include <algorithm>
#include <set>

#include "link/command_frame.h"
#include "link/printable_text.h"
#include "profile/toml_reading.h"

namespace screensetup {
namespace {

std::string At(const toml::node* node, const std::string& why) {
    return node != nullptr && node->source().begin.line > 0
               ? "line " + std::to_string(node->source().begin.line) + ": " + why
               : why;
}

// C0 and C1 control characters and DEL: whatever PrintableText would escape. A C1 CSI
// (U+009B) starts a terminal's control sequence as the ESC [ of C0 does.
bool HoldsControl(std::string_view text) {
    return PrintableText(text) != text;
}

// The screen's one string value at key; refusal set when it is missing or no text. A name,
// a port or a file name holds no control character: a NUL would cut the name short where
// the system reads it ("/dev/pts/1\u0000x" opens /dev/pts/1), and the others could forge
// the lines that report on the screen.
std::string Text(const toml::table& screen, std::string_view key, std::size_t number,
                 std::string& refusal) {
    const toml::node* node = screen.get(key);
    const std::string where = "screen " + std::to_string(number) + " ";
    // The order of the tests matters: value<std::string>() is dereferenced only once is_string()
    // has held, as it is an empty optional for other types.
    if (node == nullptr) {
        // A missing key has no line of its own, so the line of the screen's table is named.
        refusal = At(&screen, where + "has no " + std::string(key));
    } else if (!node->is_string() || node->value<std::string>()->empty()) {
        refusal = At(node, where + std::string(key) + " must be a text in quotes");
    } else if (std::string text = *node->value<std::string>(); HoldsControl(text)) {
        refusal = At(node, where + std::string(key) + " \"" + PrintableText(text) +
                               "\" holds a control character");
    } else {
        return text;
    }
    return {};
}

// Gives the rate's position in BaudRateTable. A missing key gives 0 without a refusal, and a bad
// rate gives 0 with one, so the caller has to look at refusal and not at the result.
int BaudIndex(const toml::table& screen, std::size_t number, std::string& refusal) {
    const toml::node* node = screen.get("baud");
    if (node == nullptr) {
        return 0;
    }
    // Only an integer: the parser's own conversion of a float out of range is undefined.
    const auto rate =
        node->is_integer() ? node->value<std::int64_t>() : std::optional<std::int64_t>();
    // Without a rate the search result is end(), so the test below covers both a wrong type and an
    // unlisted rate.
    const auto found =
        rate ? std::find(BaudRateTable.begin(), BaudRateTable.end(), *rate) : BaudRateTable.end();
    if (!node->is_integer() || found == BaudRateTable.end()) {
        refusal = At(node, "screen " + std::to_string(number) +
                               " baud is not one of 600, 1200, 2400, 4800, 9600, 14400, "
                               "19200, 38400");
        return 0;
    }
    return static_cast<int>(found - BaudRateTable.begin());
}

// Either appends one complete entry and returns true, or sets site.refusal, appends nothing and
// returns false. site.refusal must be empty on entry, or the fields would be skipped.
bool ReadScreen(const toml::node& node, std::size_t number, SiteReadOutcome& site) {
    const toml::table* screen = node.as_table();
    if (screen == nullptr) {
        site.refusal = At(&node, "screen " + std::to_string(number) + " must be a [[screen]]");
        return false;
    }
    // Unknown keys are looked for before missing ones, so a mistyped "prot" is reported by that
    // name and not as a missing port.
    for (const auto& [key, value] : *screen) {
        const std::string_view name = key.str();
        if (name != "name" && name != "port" && name != "profile" && name != "baud") {
            site.refusal = At(&value, "unknown key screen." + PrintableText(name));
            return false;
        }
    }
    SiteScreen entry;
    entry.name = Text(*screen, "name", number, site.refusal);
    // Each guard keeps the first fault: a further call could overwrite its message with a later
    // one.
    if (site.refusal.empty()) {
        entry.port = Text(*screen, "port", number, site.refusal);
    }
    if (site.refusal.empty()) {
        entry.profile = Text(*screen, "profile", number, site.refusal);
    }
    if (site.refusal.empty()) {
        entry.pcBaudIndex = BaudIndex(*screen, number, site.refusal);
    }
    if (!site.refusal.empty()) {
        return false;
    }
    site.screens.push_back(std::move(entry));
    return true;
}

}  // namespace

SiteReadOutcome ReadSiteText(std::string_view text) {
    SiteReadOutcome site;
    toml::table root;
    if (const std::optional<FileRefusal> refused = ParseBoundedToml(text, root)) {
        site.refusal = DescribeRefusal(*refused);
        return site;
    }
    for (const auto& [key, value] : root) {
        if (key.str() != "format" && key.str() != "screen") {
            site.refusal = At(&value, "unknown key " + PrintableText(key.str()));
            return site;
        }
    }
    const toml::node* format = root.get("format");
    // A format that is no integer, such as "1" in quotes, leaves version empty and is refused
    // below like a missing one.
    const auto version = format != nullptr && format->is_integer() ? format->value<std::int64_t>()
                                                                   : std::optional<std::int64_t>();
    if (format == nullptr || !format->is_integer() || !version) {
        site.refusal = At(format, "not a site file: no format = 1 line");
        return site;
    }
    // Format 2 "is newer than" and format 0 "is not" this version's format 1.
    if (*version > kSiteFormat || *version < 1) {
        site.refusal = At(format, "site file format " + std::to_string(*version) +
                                      (*version > kSiteFormat ? " is newer than" : " is not") +
                                      " this version's format 1");
        return site;
    }
    // Null when the key is missing or is a single [screen] table; an array written as [] is there
    // but empty. All three get the same refusal.
    const toml::array* screens = root["screen"].as_array();
    if (screens == nullptr || screens->empty()) {
        site.refusal = "the site file lists no [[screen]]";
        return site;
    }
    std::set<std::string> names;
    std::size_t number = 0;
    for (const toml::node& node : *screens) {
        if (!ReadScreen(node, ++number, site)) {
            // Screens read before the faulty one are dropped, so a refused file never yields part
            // of its list.
            site.screens.clear();
            return site;
        }
        // ReadScreen has already appended the entry, so its name is at the back. The comparison is
        // exact: "A" and "a" are two names. The line reported is that of the second screen with
        // the name.
        if (!names.insert(site.screens.back().name).second) {
            site.refusal = At(&node, "screen name \"" + PrintableText(site.screens.back().name) +
                                         "\" is given twice");
            site.screens.clear();
            return site;
        }
    }
    return site;
}

}  // namespace screensetup
