#include "app/screen_setup_app.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <cstdio>
#include <memory>

#include "app/app_icon.h"
#include "app/demo_screen.h"
#include "app/panel_options.h"
#include "app/qt_text.h"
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
    // Layouts settle through posted events, each group's own layout after the panel's has
    // sized the group; the picture waits until a round changes nothing more.
    QSize settled;
    for (int round = 0; round < 10 && panel.size() != settled; ++round) {
        settled = panel.size();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        panel.adjustSize();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QPixmap shot = panel.grab();
    if (!shot.save(options.screenshotFile, "PNG")) {
        PrintLine(stderr,
                  FromTable(CommandLineText::ScreenshotNotWritten).arg(options.screenshotFile));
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
    std::unique_ptr<DemoScreen> demo;
    if (parsed.options.demo) {
        // The panel at the desktop's top left and the virtual screen beside it, so
        // neither covers the other: to its right where a useful width is free, else
        // below it, where a laptop's screen still shows the dot matrix and the weight.
        panel.adjustSize();
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        constexpr int kMargin = 8;
        constexpr int kFrame = 24;                // room for the window manager's borders
        constexpr int kTitleBar = 32;             // and for its title bar
        constexpr int kScreenWidthAtLeast = 600;  // the virtual screen's, to its right
        const QPoint panelAt = desktop.topLeft() + QPoint(kMargin, kMargin);
        panel.move(panelAt);
        QPoint screenAt = panelAt + QPoint(panel.width() + kFrame, 0);
        if (desktop.right() - screenAt.x() < kScreenWidthAtLeast) {
            screenAt = panelAt + QPoint(0, panel.height() + kTitleBar + kMargin);
        }
        QString error;
        demo = StartDemo(parsed.options.virtualScreenProgram, error, screenAt);
        if (!demo) {
            PrintLine(stderr, FromTable(CommandLineText::NoDemo).arg(error));
            return 1;
        }
        panel.UseDemoPort(demo->Device());
    }
    panel.exec();  // the panel's result does not matter: closing it ends the program
    return 0;      // the demo's virtual screen is stopped on the way out
}

}  // namespace screensetup
