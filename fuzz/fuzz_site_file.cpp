// The site-file reader on any bytes: a refusal is one printable line; a site it reads
// lists at least one screen, each with a name, a port and a profile that hold no control
// character, and no name twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "link/printable_text.h"
#include "profile/site_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace screensetup;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SiteReadOutcome site = ReadSiteText(text);
    if (!site.read()) {
        if (PrintableText(site.refusal) != site.refusal || !site.screens.empty()) {
            std::abort();
        }
        return 0;
    }
    if (site.screens.empty()) {
        std::abort();
    }
    std::set<std::string> names;
    for (const SiteScreen& screen : site.screens) {
        for (const std::string& value : {screen.name, screen.port, screen.profile}) {
            if (value.empty() || PrintableText(value) != value) {
                std::abort();
            }
        }
        if (!names.insert(screen.name).second || screen.pcBaudIndex < 0 || screen.pcBaudIndex > 7) {
            std::abort();
        }
    }
    return 0;
}
