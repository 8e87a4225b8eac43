// The panel's command line: --fonts DIR; --demo [--virtual-screen FILE], which runs a
// virtual screen beside the panel and selects its port; and --screenshot FILE
// [--language zh|en], which renders the panel to a PNG file and ends without touching a
// port.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace screensetup {

struct PanelOptions {
    std::optional<std::filesystem::path> fontFolder;
    QString screenshotFile;      // empty: run the panel
    int screenshotLanguage = 1;  // 0 Chinese, 1 English
    bool demo = false;
    QString virtualScreenProgram;  // empty: the one beside the panel, else from PATH
};

struct ParsedPanelOptions {
    PanelOptions options;
    QString error;      // one line for stderr when the command line is wrong
    bool help = false;  // --help: print helpText and end
    QString helpText;
};

// arguments as main receives them, the program name first.
ParsedPanelOptions ParsePanelOptions(const QStringList& arguments);

}  // namespace screensetup
