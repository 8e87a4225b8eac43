#include <windows.h>

#include <string>

#include "files/program_folder.h"

namespace screensetup {

std::filesystem::path ProgramFolder() {
    // The name may be longer than MAX_PATH: grow the buffer until it fits.
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            break;
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
    return std::filesystem::current_path();
}

}  // namespace screensetup
