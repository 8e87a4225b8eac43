/*
 * Hands out prepared profiles by file identity, so a second request for a file that succeeded
 * returns the same shared object without reading it again.
 */
#include "tools/screenctl/site_profiles.h"

namespace screensetup::screenctl {

std::shared_ptr<const PreparedProfile> SiteProfiles::Get(const std::filesystem::path& file,
                                                         std::string& why) {
    const std::optional<FileIdentity> identity = IdentifyFile(file);
    if (identity) {
        if (const auto found = byFile_.find(*identity); found != byFile_.end()) {
            return found->second;
        }
    }
    // prepared_ counts preparations, refused ones included, and a refusal is not kept in byFile_:
    // asking again for a refused file spends another of the 256.
    if (prepared_ >= kMostSiteProfiles) {
        why = "the site file names more than " + std::to_string(kMostSiteProfiles) +
              " different profile files; a site takes at most " + std::to_string(kMostSiteProfiles);
        return nullptr;
    }
    // A file that cannot be looked at is refused by the reading itself, with its reason.
    ++prepared_;
    std::shared_ptr<const PreparedProfile> profile = prepare_(file, why);
    if (profile && identity) {
        byFile_.emplace(*identity, profile);
    }
    return profile;
}

}  // namespace screensetup::screenctl
