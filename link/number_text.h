// How the panel reads a number typed into a text: the leading decimal integer
// (leading white space skipped, an optional sign, then digits up to the first other
// character); a text without such digits counts as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screensetup {

// The leading integer, saturated at the limits of long long, for range checks.
long long LeadingInteger(std::string_view text);

// The leading integer's low eight bits, exact however long the digits run
// ("300" gives 44, "2014" gives 222, "-1" gives 255).
std::uint8_t NumberInTextByte(std::string_view text);

// Why a number that does not fit a byte is refused, naming the range the field takes:
// "spacing 300 is not 0-64".
std::string NotInRange(std::string_view field, long long value, unsigned low, unsigned high);

// A count with its thousands grouped by commas, as messages show it: 8037 gives "8,037".
std::string FormatCount(std::uint64_t count);

// A selector's item index as a byte: its low eight bits, so no selection (-1) gives 0xFF.
std::uint8_t SelectionByte(int index);

}  // namespace screensetup
