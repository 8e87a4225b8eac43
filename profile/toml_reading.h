// Reading a TOML file of a known, shallow shape (a profile, a site file): its size and
// nesting bounded before the parser sees it, since the parser recurses once a level and
// a file of 150,000 nested levels would overflow the stack; the parser's errors said
// again in this program's own words, with their line.
#pragma once

#include <optional>
#include <string_view>

#include <toml++/toml.h>

#include "profile/profile_refusal.h"

namespace screensetup {

// Deeper than any profile or site file is (two levels), by enough to name an unknown
// table or key in the reader's own words rather than refuse its depth.
inline constexpr int kDeepestTomlNesting = 8;

// Why text is refused before it is parsed: larger than kLongestProfileFile, or a table
// header, a dotted key or the lists and inline tables of one value nested more than
// kDeepestTomlNesting levels deep. Linear in the text's length; reads no further than
// the first fault.
std::optional<FileRefusal> TomlShapeRefusal(std::string_view text);

// Parses text into root once its shape is within bounds; the refusal otherwise.
std::optional<FileRefusal> ParseBoundedToml(std::string_view text, toml::table& root);

}  // namespace screensetup
