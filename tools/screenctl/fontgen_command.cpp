#include "tools/screenctl/fontgen_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "files/path_text.h"
#include "text/font_generator.h"
#include "tools/screenctl/exit_codes.h"
#include "tools/screenctl/whole_number_check.h"

namespace screensetup::screenctl {
namespace {

struct FontgenOptions {
    std::string source;
    std::string out;
    int pixelSize = kDefaultPixelSize;
    std::string ranges = FormatCodeRanges(DefaultCodeRanges());
};

int GenerateFonts(const FontgenOptions& options) {
    std::string error;
    const auto ranges = ParseCodeRanges(options.ranges, error);
    if (!ranges) {
        std::cerr << "screenctl fontgen: " << error << '\n';
        return kExitUsage;
    }
    const auto source = OpenGlyphSource(PathFromUtf8(options.source), options.pixelSize, error);
    if (!source) {
        std::cerr << "refused: " << error << '\n';
        return kExitRefused;
    }
    const FontGeneration made = GenerateFontFiles(*source, *ranges, PathFromUtf8(options.out));
    for (const auto& file : made.files) {
        std::cout << "wrote " << PathToUtf8(file.file) << ": " << FormatCodeRange(file.range)
                  << ", " << file.drawn << " glyphs";
        if (file.blank > 0) {
            std::cout << " and " << file.blank << " codes without one (blank)";
        }
        std::cout << ", " << file.recordSize << "-byte records\n";
    }
    for (const auto& range : made.empty) {
        std::cerr << "note: " << options.source << " has no glyph in " << FormatCodeRange(range)
                  << "; no file for it\n";
    }
    for (const auto& stale : made.removed) {
        std::cout << "removed " << PathToUtf8(stale) << " (from an earlier set)\n";
    }
    if (!made.error.empty()) {
        std::cerr << "refused: " << made.error << '\n';
        return kExitRefused;
    }
    if (made.files.empty()) {
        std::cerr << "refused: " << options.source << " has no glyph in any of the ranges\n";
        return kExitRefused;
    }
    return kExitOk;
}

}  // namespace

void AddFontgenCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<FontgenOptions>();
    CLI::App* fontgen = app.add_subcommand(
        "fontgen",
#if defined(_WIN32)
        "make the glyph font files TrueType01.txt ... from a Unifont .hex file: 16 rows, one "
        "file per range (this Windows build has no FreeType, so other fonts are made on Linux)");
#else
        "make the glyph font files TrueType01.txt ... from a font (TrueType, OpenType, "
        "collections, PCF, BDF) or a Unifont .hex file: 16 rows, one file per range");
#endif
    fontgen->add_option("source", options->source, "font file, or a Unifont .hex file")->required();
    fontgen->add_option("--out", options->out, "folder to write the font files into")->required();
    fontgen
        ->add_option("--pixel-size", options->pixelSize,
                     "pixels per em for outline fonts; drawn smaller when ascenders and "
                     "descenders would not fit 16 rows")
        ->capture_default_str()
        ->check(WholeNumberCheck())
        ->check(CLI::Range(6, 64));
    fontgen
        ->add_option("--ranges", options->ranges,
                     "hex code ranges, one font file each, at most ten")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string error;
                return ParseCodeRanges(text, error) ? std::string() : error;
            },
            "RANGES"));
    fontgen->callback([&exitCode, options] { exitCode = GenerateFonts(*options); });
}

}  // namespace screensetup::screenctl
