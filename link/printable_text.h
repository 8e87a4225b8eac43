// Text from outside (a file's content, a screen's or a port's name) made safe to print:
// nothing in it can move the cursor, clear the screen, start a new line or make a JSON
// document invalid. Beside them the quoting of a text as a TOML basic string for a profile,
// with the same escapes as in JSON.
#pragma once

#include <string>
#include <string_view>

namespace screensetup {

// text with every control character written as an escape: "\n", "\r", "\t", "\x1B" for
// the other C0 controls and DEL, "\u009B" for the C1 controls, and every byte that is not
// part of valid UTF-8 as "\xFF". Any other character, a backslash included, stays as it
// is, so a text without controls prints unchanged and making it printable twice changes
// nothing more.
std::string PrintableText(std::string_view text);

// text as a JSON string, quotes included: valid JSON for any bytes. Quotes, backslashes
// and control characters are escaped; a byte that is not part of valid UTF-8 appears as
// the visible text "\xFF" (its backslash escaped).
std::string JsonQuoted(std::string_view text);

// text as a TOML basic string, quotes included, as a profile keeps it: quotes and
// backslashes escaped, CR, LF and tab as "\r", "\n", "\t", the other C0 controls and DEL
// as "\u001B". Every other byte stays as it is: a C1 control is a character TOML takes
// as it stands, and a byte that is not part of valid UTF-8 is not changed either (the
// callers hand over UTF-8).
std::string TomlQuoted(std::string_view text);

}  // namespace screensetup
