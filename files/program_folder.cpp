/*
 * Reads the executable's own link without throwing on failure, so the fallback can be returned.
 */
#include "files/program_folder.h"

namespace screensetup {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace screensetup
