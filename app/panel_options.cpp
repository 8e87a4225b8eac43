/*
 * Turns the argument list into a ParsedPanelOptions in one pass: it declares the options, parses,
 * then checks them one after another. The first failure fills error and returns at once, so
 * options may then be half filled, and a caller has to look at error and help before using them.
 * Checks that need two options together, such as demo with screenshot, run after the single values
 * have been read.
 */
#include "app/panel_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include "app/qt_text.h"
#include "files/regular_file.h"

namespace screensetup {

ParsedPanelOptions ParsePanelOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(FromTable(CommandLineText::Description));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption fonts(QStringLiteral("fonts"), FromTable(CommandLineText::FontsOption),
                                   QStringLiteral("DIR"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        FromTable(CommandLineText::ScreenshotOption),
                                        QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      FromTable(CommandLineText::LanguageOption),
                                      QStringLiteral("zh|en"));
    const QCommandLineOption demo(QStringLiteral("demo"), FromTable(CommandLineText::DemoOption));
    const QCommandLineOption virtualScreen(QStringLiteral("virtual-screen"),
                                           FromTable(CommandLineText::VirtualScreenOption),
                                           QStringLiteral("FILE"));
    parser.addOptions({fonts, demo, virtualScreen, screenshot, language});

    ParsedPanelOptions parsed;
    // Taken after every option is registered, so the text lists them all, and before parsing, so
    // it is filled even when an error is returned.
    parsed.helpText = parser.helpText();
    // parse only reports a failure, whereas process would print the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // addHelpOption also registers help-all, which the returned option does not cover, so it is
    // asked for by name. Help wins over the later checks: "--help extra" gives help, not an error.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        parsed.help = true;
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error = FromTable(CommandLineText::UnexpectedArgument)
                           .arg(parser.positionalArguments().first());
        return parsed;
    }
    if (parser.isSet(fonts)) {
        parsed.options.fontFolder =
            std::filesystem::path(QFile::encodeName(parser.value(fonts)).toStdString());
    }
    if (parser.isSet(screenshot)) {
        parsed.options.screenshotFile = parser.value(screenshot);
        // "--screenshot=" gives an empty value, which in PanelOptions means running the panel, so
        // it is refused here instead of being passed on.
        if (parsed.options.screenshotFile.isEmpty()) {
            parsed.error = FromTable(CommandLineText::ScreenshotNeedsFile);
            return parsed;
        }
        // Writing into a named pipe would wait for a reader for ever.
        if (const auto why = NotRegularFileReason(
                QFile::encodeName(parsed.options.screenshotFile).toStdString())) {
            parsed.error =
                FromTable(CommandLineText::ScreenshotNotRegular).arg(QString::fromStdString(*why));
            return parsed;
        }
    }
    parsed.options.demo = parser.isSet(demo);
    if (parser.isSet(virtualScreen)) {
        parsed.options.virtualScreenProgram = parser.value(virtualScreen);
        // Both "--virtual-screen FILE" without --demo and "--demo --virtual-screen=" end here;
        // demo must therefore be stored before this test.
        if (!parsed.options.demo || parsed.options.virtualScreenProgram.isEmpty()) {
            parsed.error = FromTable(CommandLineText::VirtualScreenNeedsDemo);
            return parsed;
        }
    }
    if (parsed.options.demo && parser.isSet(screenshot)) {
        // A screenshot opens no port, so a virtual screen would listen for nothing.
        parsed.error = FromTable(CommandLineText::DemoWithScreenshot);
        return parsed;
    }
    // The value is judged before the pairing: "--language fr" alone reports the unknown language,
    // "--language zh" alone the absent screenshot. The match is case-sensitive, so "EN" is
    // refused. Without the option the default 1 stays.
    if (parser.isSet(language)) {
        const QString value = parser.value(language);
        if (value == QStringLiteral("zh")) {
            parsed.options.screenshotLanguage = 0;
        } else if (value == QStringLiteral("en")) {
            parsed.options.screenshotLanguage = 1;
        } else {
            parsed.error = FromTable(CommandLineText::LanguageNotKnown).arg(value);
            return parsed;
        }
        if (!parser.isSet(screenshot)) {
            // The panel itself always starts in English and tells the screen every change.
            parsed.error = FromTable(CommandLineText::LanguageNeedsScreenshot);
            return parsed;
        }
    }
    return parsed;
}

}  // namespace screensetup
