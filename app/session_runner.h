// Sends one frame off the user-interface thread: the serial session runs on a worker
// while the panel keeps painting. Input to the panel during the send is discarded, not
// replayed after it; a send still running after a second shows a progress window whose
// Cancel stops the send after the piece on the line.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <stop_token>

#include "port/serial_port.h"
#include "port/serial_session.h"

class QProgressDialog;
class QWidget;

namespace screensetup {

struct SendResult {
    SessionOutcome outcome;
    bool portSetUp = false;  // the port opened and took its line settings
    bool cancelled = false;  // stopped by Cancel before the whole frame had left
};

class SessionRunner : public QObject {
    Q_OBJECT

  public:
    static constexpr int kProgressDelayMs = 1000;

    // panel: the window whose input is discarded during a send and that owns the
    // progress window.
    SessionRunner(QWidget& panel, PortFactory makePort, Pause& pause);

    // Runs the session and returns once it has ended and the port is closed.
    // progressText: the progress window's line, "%1" the bytes sent, "%2" the frame's.
    SendResult Run(const SessionRequest& request, const FrameBuilder& build,
                   const QString& progressText);

    bool Running() const { return running_; }
    // Stops the running send after the piece on the line; nothing when none runs.
    void Cancel();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& panel_;
    PortFactory makePort_;
    Pause& pause_;
    bool running_ = false;
    std::stop_source stop_;  // one per send
};

}  // namespace screensetup
