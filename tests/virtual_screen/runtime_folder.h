// A runtime folder of the test's own: while it lives, XDG_RUNTIME_DIR names a fresh
// folder, so a virtual screen announces itself there and readers look there, never in
// the user's own runtime folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace screensetup::testing {

class ScopedRuntimeFolder {
  public:
    ScopedRuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            old_ = old;
        }
        // As the system makes a runtime folder: the user's own, mode 0700.
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    ~ScopedRuntimeFolder() {
        if (old_) {
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    const TempDir& folder() const { return folder_; }

  private:
    TempDir folder_;
    std::optional<std::string> old_;
};

}  // namespace screensetup::testing
