// Which file a path leads to, whatever its spelling: "p.toml", "./a/../p.toml" and a link
// to it are the same file. The device and inode number on POSIX, the volume serial number
// and file index on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace screensetup {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file path leads to (through links), or nothing when it cannot be
// looked at (a missing file, say).
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path);

}  // namespace screensetup
