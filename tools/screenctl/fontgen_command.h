// `screenctl fontgen SOURCE --out DIR [--pixel-size 16] [--ranges ...]`: makes the glyph
// font files "TrueType01.txt" ... from a font FreeType reads or a Unifont .hex file.
#pragma once

#include <CLI/CLI.hpp>

namespace screensetup::screenctl {

// Registers the subcommand; its outcome goes to exitCode: 0 written, 3 refused (a source
// that cannot be read, a folder that cannot be written). Bad ranges are usage errors.
void AddFontgenCommand(CLI::App& app, int& exitCode);

}  // namespace screensetup::screenctl
