// A site file: the screens of one site, each with a name, a port and the profile it
// takes, so that one command sets up them all.
//
//   format = 1
//   [[screen]]
//   name = "scale-3"
//   port = "rfc2217://scale-3.example:4001"
//   profile = "deli.toml"     # relative to the site file's folder
//   baud = 9600               # the rate the screen listens at now; 600 when left out
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screensetup {

inline constexpr int kSiteFormat = 1;

struct SiteScreen {
    std::string name;
    std::string port;
    std::string profile;  // as written in the file
    int pcBaudIndex = 0;  // BaudRateTable order

    bool operator==(const SiteScreen&) const = default;
};

struct SiteReadOutcome {
    std::vector<SiteScreen> screens;
    std::string refusal;  // one line, empty when read

    bool read() const { return refusal.empty(); }
};

// Refused, with the line, for a later format, an unknown key, a missing name, port or
// profile, a name given twice, a rate that is no PC baud rate, or no screen at all.
SiteReadOutcome ReadSiteText(std::string_view text);

}  // namespace screensetup
