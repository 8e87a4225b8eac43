/*
 * Builds a CLI11 validator that accepts an optional minus sign followed by ASCII digits and
 * refuses everything else with a message.
 */
#include "tools/screenctl/whole_number_check.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace screensetup::screenctl {

CLI::Validator WholeNumberCheck() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            const std::string_view digits =
                std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
            // all_of is true for an empty range, so "" and "-" need the separate empty test.
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                               [](char c) { return c >= '0' && c <= '9'; })) {
                return "must be a whole number, not " + text;
            }
            return {};
        },
        "INT");
}

}  // namespace screensetup::screenctl
