/*
 * Reads site files, TOML lists that give each screen a name, a port and a profile, and checks both
 * the screens that come out and the refusals.
 */
#include "profile/site_file.h"

#include <gtest/gtest.h>

namespace screensetup {
namespace {

TEST(SiteFile, ListsTheScreensInOrder) {
    const SiteReadOutcome site = ReadSiteText(R"(format = 1
[[screen]]
name = "scale-1"
port = "/dev/ttyUSB0"
profile = "deli.toml"

[[screen]]
name = "scale-3"
port = "rfc2217://scale-3.example:4001"
profile = "profiles/fish.toml"
baud = 9600
)");
    ASSERT_TRUE(site.read()) << site.refusal;
    // The last field is an index into the list of rates: 9600 is entry 4, counted from 0, and a
    // screen without a baud gets 0.
    const std::vector<SiteScreen> expected = {
        {"scale-1", "/dev/ttyUSB0", "deli.toml", 0},
        {"scale-3", "rfc2217://scale-3.example:4001", "profiles/fish.toml", 4},
    };
    EXPECT_EQ(site.screens, expected);
}

TEST(SiteFile, RefusesWithTheReason) {
    const std::string one = "[[screen]]\nname = \"a\"\nport = \"COM1\"\nprofile = \"p.toml\"\n";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"format = 2\n" + one, "line 1: site file format 2 is newer than this version's format 1"},
        {one, "not a site file: no format = 1 line"},
        {"format = 1\n", "the site file lists no [[screen]]"},
        {"format = 1\n" + one + "colour = 1\n", "line 6: unknown key screen.colour"},
        {"format = 1\n[[screen]]\nname = \"a\"\nprofile = \"p.toml\"\n",
         "line 2: screen 1 has no port"},
        {"format = 1\n" + one + "baud = 300\n",
         "line 6: screen 1 baud is not one of 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400"},
        {"format = 1\n" + one + one, "line 6: screen name \"a\" is given twice"},
    };
    for (const auto& c : cases) {
        const SiteReadOutcome site = ReadSiteText(c.text);
        EXPECT_EQ(site.refusal, c.reason) << c.text;
        EXPECT_TRUE(site.screens.empty());
    }
}

}  // namespace
}  // namespace screensetup
