// Text from outside (a file's content, a screen's or a port's name) made safe to print:
// nothing in it can move the cursor, clear the screen, start a new line or make a JSON
// document invalid.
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

}  // namespace screensetup
