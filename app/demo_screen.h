// The demo: a virtual-screen child process beside the panel, whose pseudo-terminal the
// panel offers and selects, so every Set button visibly does something without hardware.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace screensetup {

class DemoScreen : public QObject {
    Q_OBJECT

  public:
    // How long the virtual screen may take to announce its device.
    static constexpr int kStartTimeoutMs = 10000;
    // How long it may take to end after SIGTERM before it is killed.
    static constexpr int kStopTimeoutMs = 5000;

    // Starts program, with its window or, with showWindow false, --headless. Returns
    // null with the reason in error when it cannot start or announces no device in time.
    // windowAt: where the window's top-left corner goes; the system's choice when null.
    static std::unique_ptr<DemoScreen> Start(const QString& program, bool showWindow,
                                             QString& error, std::optional<QPoint> windowAt = {});

    // Stops the virtual screen: SIGTERM, so it removes its link, and waits for its end.
    ~DemoScreen() override;

    // The pseudo-terminal it listens on, as it announced it: "/dev/pts/3".
    const QString& Device() const { return device_; }
    bool Running() const { return process_.state() != QProcess::NotRunning; }

  signals:
    // A line the virtual screen printed after its announcement (its JSON lines when it
    // runs headless).
    void linePrinted(const QString& line);

  private:
    DemoScreen() = default;
    void TakeOutput();

    QProcess process_;
    QString device_;
    QByteArray pending_;  // output after the last full line
};

// The demo of the panel's --demo: program when given, else the virtual-screen
// FindVirtualScreen finds for the panel's folder and PATH. It shows its window unless the
// panel itself draws offscreen (tests, screenshots), where it runs --headless.
std::unique_ptr<DemoScreen> StartDemo(const QString& program, QString& error,
                                      std::optional<QPoint> windowAt = {});

// The virtual-screen program for a program in programDir: ../tools/virtual-screen/
// virtual-screen (the build's layout), then virtual-screen in programDir (an install's),
// then the first in searchPath (folders separated by ':', as in PATH). Empty when no
// executable file is found.
std::filesystem::path FindVirtualScreen(const std::filesystem::path& programDir,
                                        std::string_view searchPath);

}  // namespace screensetup
