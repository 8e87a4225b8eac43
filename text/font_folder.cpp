/*
 * Picks the folder that glyph files are read from by probing for regular files named in
 * FontFileNameTable; names alone count, as contents are not opened here.
 */
#include "text/font_folder.h"

#include "text/glyph_font.h"

namespace screensetup {

bool HoldsFontFiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto name : FontFileNameTable) {
        // The error_code overload keeps a missing or unreadable folder from throwing; such a
        // folder simply counts as holding nothing.
        if (std::filesystem::is_regular_file(folder / name, error)) {
            return true;
        }
    }
    return false;
}

std::filesystem::path ChooseFontFolder(const std::optional<std::filesystem::path>& given,
                                       const std::filesystem::path& workingDirectory,
                                       const std::vector<std::filesystem::path>& installedFolders) {
    // Taken without probing, so a given folder wins even when it holds no font file.
    if (given) {
        return *given;
    }
    if (HoldsFontFiles(workingDirectory)) {
        return workingDirectory;
    }
    for (const auto& folder : installedFolders) {
        if (HoldsFontFiles(folder)) {
            return folder;
        }
    }
    return workingDirectory;
}

std::vector<std::filesystem::path> InstalledFontFolders(const std::filesystem::path& programDir) {
    return {programDir / "fonts", programDir / ".." / "share" / "screensetup" / "fonts"};
}

}  // namespace screensetup
