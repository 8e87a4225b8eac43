// Reading a TOML file of a known, shallow shape (a profile, a site file): its size and
// nesting bounded before the parser sees it, since the parser recurses once a level and
// a file of 150,000 nested levels would overflow the stack; the parser's errors said
// again in this program's own words, with their line.
#pragma once

#include <optional>
#include <string_view>

// The parser states what it takes for granted of its input as assertions, which a build
// without NDEBUG checks and an optimised build may hand to the compiler to assume. Some
// are not true of malformed text ("[}" in a list, say): the parser's own error path is
// what follows them, and that is what these readers want, in every build.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>

#include "profile/profile_refusal.h"

namespace screensetup {

// Deeper than any profile or site file is (two levels), by enough to name an unknown
// table or key in the reader's own words rather than refuse its depth.
inline constexpr int kDeepestTomlNesting = 8;

// Why text is refused before it is parsed: larger than kLongestProfileFile, holding a
// control character other than a tab or a line break, or a table header, a dotted key or
// the lists and inline tables of one value nested more than kDeepestTomlNesting levels
// deep. Linear in the text's length; reads no further than
// the first fault.
std::optional<FileRefusal> TomlShapeRefusal(std::string_view text);

// Parses text into root once its shape is within bounds; the refusal otherwise.
std::optional<FileRefusal> ParseBoundedToml(std::string_view text, toml::table& root);

}  // namespace screensetup
