#include "app/screen_setup_app.h"

#include <QPixmap>

#include <cstdio>

#include "app/app_icon.h"
#include "app/panel_options.h"
#include "app/screen_setup_dlg.h"

namespace screensetup {
namespace {

void PrintLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
}

int RenderScreenshot(const PanelOptions& options) {
    PanelSetup setup;
    setup.fontFolder = options.fontFolder;
    setup.makePort = [] { return std::unique_ptr<SerialPort>(); };  // never a real port
    CScreenSetupDlg panel(setup);
    panel.ShowLanguage(options.screenshotLanguage);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    // Layouts settle through posted events; the picture waits until all have run.
    QCoreApplication::processEvents();
    panel.adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QPixmap shot = panel.grab();
    if (!shot.save(options.screenshotFile, "PNG")) {
        PrintLine(stderr, QStringLiteral("cannot write ") + options.screenshotFile);
        return 1;
    }
    return 0;
}

}  // namespace

CScreenSetupApp::CScreenSetupApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("screensetup"));
    setApplicationVersion(QStringLiteral("2.0"));
    setWindowIcon(AppIcon());
}

int CScreenSetupApp::InitInstance() {
    const ParsedPanelOptions parsed = ParsePanelOptions(arguments());
    if (parsed.help) {
        PrintLine(stdout, parsed.helpText);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        PrintLine(stderr, parsed.error);
        return 2;
    }
    if (!parsed.options.screenshotFile.isEmpty()) {
        return RenderScreenshot(parsed.options);
    }
    PanelSetup setup;
    setup.fontFolder = parsed.options.fontFolder;
    CScreenSetupDlg panel(setup);
    panel.exec();  // the panel's result does not matter: closing it ends the program
    return 0;
}

}  // namespace screensetup
