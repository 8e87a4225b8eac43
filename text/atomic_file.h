// Replacing a file without ever leaving it half written.
#pragma once

#include <filesystem>
#include <string_view>

namespace screensetup {

// Writes bytes to a temporary file beside path, flushes it and renames it over path.
// False when any step failed; an existing file at path is then left as it was.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace screensetup
