// The profiles of a site file, each read and built once however many screens name it and
// however the site spells its path ("p.toml", "./a/../p.toml", a link to it): they are
// kept by the file's identity. A site names at most kMostSiteProfiles different files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "files/file_identity.h"
#include "profile/profile_send.h"

namespace screensetup::screenctl {

inline constexpr std::size_t kMostSiteProfiles = 256;

class SiteProfiles {
  public:
    // Reads and builds the profile in a file; null, with the reason, when it is refused.
    using Prepare = std::function<std::shared_ptr<const PreparedProfile>(
        const std::filesystem::path& file, std::string& why)>;

    explicit SiteProfiles(Prepare prepare) : prepare_(std::move(prepare)) {}

    // The profile in file, prepared on the first request for that file; null, with the
    // reason, when it is refused or would be the site's kMostSiteProfiles + 1st.
    std::shared_ptr<const PreparedProfile> Get(const std::filesystem::path& file, std::string& why);

    std::size_t prepared() const { return prepared_; }  // how many files were prepared

  private:
    Prepare prepare_;
    std::map<FileIdentity, std::shared_ptr<const PreparedProfile>> byFile_;
    std::size_t prepared_ = 0;
};

}  // namespace screensetup::screenctl
