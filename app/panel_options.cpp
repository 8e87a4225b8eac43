#include "app/panel_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include "files/regular_file.h"

namespace screensetup {

ParsedPanelOptions ParsePanelOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures a serial LED dot-matrix screen beside a weighing scale."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption fonts(QStringLiteral("fonts"),
                                   QStringLiteral("Draw text with the glyph font files in DIR."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the panel to the PNG file FILE and end; no port is opened."),
        QStringLiteral("FILE"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("The screenshot's language: zh or en (the default)."),
        QStringLiteral("zh|en"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Run a virtual screen beside the panel and select its port, so every "
                       "Set button shows what it sends; the virtual screen ends with the panel."));
    const QCommandLineOption virtualScreen(
        QStringLiteral("virtual-screen"),
        QStringLiteral("The virtual-screen program --demo runs (default: the one beside this "
                       "program, else the first on PATH)."),
        QStringLiteral("FILE"));
    parser.addOptions({fonts, demo, virtualScreen, screenshot, language});

    ParsedPanelOptions parsed;
    parsed.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        parsed.help = true;
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error =
            QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return parsed;
    }
    if (parser.isSet(fonts)) {
        parsed.options.fontFolder =
            std::filesystem::path(QFile::encodeName(parser.value(fonts)).toStdString());
    }
    if (parser.isSet(screenshot)) {
        parsed.options.screenshotFile = parser.value(screenshot);
        if (parsed.options.screenshotFile.isEmpty()) {
            parsed.error = QStringLiteral("--screenshot needs a file name");
            return parsed;
        }
        // Writing into a named pipe would wait for a reader for ever.
        if (const auto why = NotRegularFileReason(
                QFile::encodeName(parsed.options.screenshotFile).toStdString())) {
            parsed.error = QStringLiteral("--screenshot: ") + QString::fromStdString(*why);
            return parsed;
        }
    }
    parsed.options.demo = parser.isSet(demo);
    if (parser.isSet(virtualScreen)) {
        parsed.options.virtualScreenProgram = parser.value(virtualScreen);
        if (!parsed.options.demo || parsed.options.virtualScreenProgram.isEmpty()) {
            parsed.error = QStringLiteral("--virtual-screen names a program for --demo");
            return parsed;
        }
    }
    if (parsed.options.demo && parser.isSet(screenshot)) {
        // A screenshot opens no port, so a virtual screen would listen for nothing.
        parsed.error = QStringLiteral("--demo and --screenshot do not go together");
        return parsed;
    }
    if (parser.isSet(language)) {
        const QString value = parser.value(language);
        if (value == QStringLiteral("zh")) {
            parsed.options.screenshotLanguage = 0;
        } else if (value == QStringLiteral("en")) {
            parsed.options.screenshotLanguage = 1;
        } else {
            parsed.error = QStringLiteral("--language takes zh or en, not ") + value;
            return parsed;
        }
        if (!parser.isSet(screenshot)) {
            // The panel itself always starts in English and tells the screen every change.
            parsed.error = QStringLiteral("--language goes with --screenshot");
            return parsed;
        }
    }
    return parsed;
}

}  // namespace screensetup
