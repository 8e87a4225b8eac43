#include "app/screen_setup_app.h"

#include <QElapsedTimer>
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
    // The whole panel, however small the screen it is drawn for.
    const QSize unbounded(1 << 15, 1 << 15);
    // Layouts settle through posted events, each group's own layout after the panel's has
    // sized the group; the picture waits until a round changes nothing more.
    QSize settled;
    for (int round = 0; round < 10 && panel.size() != settled; ++round) {
        settled = panel.size();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        panel.FitWithin(unbounded);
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

// Waits a few seconds at most for the window manager to frame a window just shown.
void WaitForFrame(const QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (window.frameGeometry().size() == window.size() && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Puts a framed window's frame corner at the point given. A window manager that frames
// the window late may place the window itself, not its frame, at that point (its title
// bar then above the screen): the frame's corner is checked once the move has been
// handled and put right, a few times at most.
void MoveFrameTo(QWidget& window, const QPoint& at) {
    window.move(at);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const QPoint off = at - window.frameGeometry().topLeft();
        if (off.isNull()) {
            return;
        }
        window.move(window.pos() + off);
    }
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
        // Where the screen is too small for both, the panel leaves the virtual screen its
        // least height and scrolls.
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        constexpr int kMargin = 8;                 // at the desktop's left, between the two
        constexpr int kScreenWidthAtLeast = 600;   // the virtual screen's, to its right
        constexpr int kScreenHeightAtLeast = 200;  // its least window below, with its frame
        const QSize room = desktop.size() - QSize(2 * kMargin, 0);
        // Sized and placed once shown, when its controls have their sizes, and once
        // framed, so that the corner given is its frame's.
        panel.show();
        WaitForFrame(panel);
        const QPoint panelAt = desktop.topLeft() + QPoint(kMargin, 0);
        const QSize frame = panel.FrameRoom();
        // The panel's room ends where the virtual screen starts: a language change that
        // needs more room grows the panel only within it, never over the virtual screen.
        const QSize size = panel.FitWithin(room);
        QPoint screenAt = panelAt + QPoint(size.width() + frame.width() + kMargin, 0);
        if (desktop.right() - screenAt.x() < kScreenWidthAtLeast) {
            const QSize above = room - QSize(0, kScreenHeightAtLeast);
            panel.FitWithin(above);
            screenAt = panelAt + QPoint(0, above.height());
        } else {
            panel.FitWithin(QSize(screenAt.x() - kMargin - panelAt.x(), room.height()));
        }
        MoveFrameTo(panel, panelAt);
        QString error;
        demo = StartDemo(parsed.options.virtualScreenProgram, error, screenAt);
        if (!demo) {
            PrintLine(stderr, FromTable(CommandLineText::NoDemo).arg(error));
            return 1;
        }
        panel.UseDemoPort(demo->Device());
        panel.FitWithin(*panel.Room());  // the port's name may widen its selector
    }
    panel.exec();  // the panel's result does not matter: closing it ends the program
    return 0;      // the demo's virtual screen is stopped on the way out
}

}  // namespace screensetup
