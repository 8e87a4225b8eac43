/*
 * Turns a path into a comparable pair of numbers with one stat call, without opening the file.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

namespace screensetup {

std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows links, so a dangling link gives nothing, just as a missing file does.
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace screensetup
