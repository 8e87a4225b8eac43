// Reading back what `apply --json` or `--json-lines` wrote about a run, so that a later
// run sends each screen only what it missed: the screens that did not take what they
// were asked, and of a cancelled screen only the parts it did not get.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile_send.h"

namespace screensetup {

// A part by the name the reports give it ("display mode"), that name with hyphens
// ("display-mode") or its short name: clock, display, text, picture, logo, no-signal,
// language, link.
std::optional<ProfilePart> ProfilePartFromName(std::string_view name);

struct ReportedScreen {
    std::string name;
    std::string result;  // sent, failed or cancelled
    ProfileParts sent;
    ProfileParts asked = AllProfileParts();  // every part when the report does not say

    // What a retry sends it: nothing once it took what it was asked; the parts it did not
    // get when it was cancelled; when it failed, all it was asked (a screen that failed
    // midway may have lost the state of the part it was in).
    ProfileParts Owed() const;
};

struct FleetReportReadOutcome {
    std::vector<ReportedScreen> screens;
    std::string refusal;  // one line, empty when read

    bool read() const { return refusal.empty(); }
};

// Reads a --json document ({"screens": [...]}) or --json-lines (one screen object a line).
// Refused, saying where, for text that is neither, a screen without a name or result, or
// a part no report names.
FleetReportReadOutcome ReadFleetReport(std::string_view text);

}  // namespace screensetup
