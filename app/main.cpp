// screensetup: the panel that configures the LED screen.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "app/panel_options.h"
#include "app/screen_setup_app.h"

namespace {

// --help needs no display: it is answered before the panel's application (which opens
// one) exists.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* help : {"--help", "-h", "-?", "--help-all"}) {
            if (std::strcmp(argv[i], help) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) {
        const QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("screensetup"));
        const screensetup::ParsedPanelOptions parsed =
            screensetup::ParsePanelOptions(QCoreApplication::arguments());
        if (parsed.help) {
            std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
            return 0;
        }
        // A wrong command line with --help in it is reported as any other.
        std::fprintf(stderr, "%s\n", parsed.error.toLocal8Bit().constData());
        return 2;
    }
    screensetup::CScreenSetupApp app(argc, argv);
    return app.InitInstance();
}
