// Where the glyph font files are looked up: all ten names in one folder.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace screensetup {

// True when folder holds any of the ten font file names.
bool HoldsFontFiles(const std::filesystem::path& folder);

// The folder given by the user when there is one; else the working directory when it
// holds any font file; else the first of the installed folders that does; else the
// working directory (every code then draws blank).
std::filesystem::path ChooseFontFolder(const std::optional<std::filesystem::path>& given,
                                       const std::filesystem::path& workingDirectory,
                                       const std::vector<std::filesystem::path>& installedFolders);

// The folders a program at programDir ships its default font files in:
// programDir/fonts, then programDir/../share/screensetup/fonts.
std::vector<std::filesystem::path> InstalledFontFolders(const std::filesystem::path& programDir);

}  // namespace screensetup
