#include "app/session_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "link/number_text.h"

namespace screensetup {
namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// Byte counts as the operator reads them: "8,037".
QString Count(std::size_t bytes) {
    return QString::fromStdString(FormatCount(bytes));
}

}  // namespace

SessionRunner::SessionRunner(QWidget& panel, PortFactory makePort, Pause& pause)
    : QObject(&panel), panel_(panel), makePort_(std::move(makePort)), pause_(pause) {}

void SessionRunner::Cancel() {
    if (running_) {
        stop_.request_stop();
    }
}

SendResult SessionRunner::Run(const SessionRequest& request, const FrameBuilder& build,
                              const QString& progressText) {
    SendResult result;
    std::atomic<bool> portSetUp{false};
    stop_ = std::stop_source();
    running_ = true;
    qApp->installEventFilter(this);
    {
        QProgressDialog progress(&panel_);
        progress.setObjectName(QStringLiteral("sendProgress"));
        progress.setWindowTitle(panel_.windowTitle());
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setRange(0, 0);  // busy until the first piece has gone
        progress.setMinimumWidth(320);
        // Shown by the timer below only; the dialog's own guess would come later.
        progress.setMinimumDuration(24 * 60 * 60 * 1000);
        connect(&progress, &QProgressDialog::canceled, this, &SessionRunner::Cancel);
        QTimer showProgress;
        showProgress.setSingleShot(true);
        connect(&showProgress, &QTimer::timeout, &progress, [&progress] {
            progress.show();
            progress.raise();
        });
        showProgress.start(kProgressDelayMs);

        QEventLoop waiting;
        std::thread worker([&] {
            // The port lives and dies on this thread, the one that uses it.
            if (std::unique_ptr<SerialPort> port = makePort_()) {
                SerialSession session(*port, pause_);
                const auto builder = [&] {
                    portSetUp = true;
                    return build();
                };
                const auto progressed = [&](std::size_t written, std::size_t total) {
                    QMetaObject::invokeMethod(
                        &progress,
                        [&progress, &progressText, written, total] {
                            // A frame holds at most 65,535 bytes, well inside int.
                            progress.setRange(0, static_cast<int>(total));
                            progress.setValue(static_cast<int>(written));
                            progress.setLabelText(progressText.arg(Count(written), Count(total)));
                        },
                        Qt::QueuedConnection);
                };
                result.outcome = session.Run(request, builder, progressed, stop_.get_token());
            } else {
                result.outcome.stage = SessionOutcome::Stage::NotOpened;
                result.outcome.error =
                    MakePortError(PortErrorKind::Other, request.portName, "no port to open");
            }
            QMetaObject::invokeMethod(
                &waiting, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
        });
        waiting.exec();
        worker.join();
        // Progress updates still queued die with the window.
    }
    qApp->removeEventFilter(this);
    running_ = false;
    result.portSetUp = portSetUp;
    result.cancelled = result.outcome.cancelled();
    return result;
}

bool SessionRunner::eventFilter(QObject* watched, QEvent* event) {
    // Clicks and keys meant for the panel during a send are dropped, so none of them
    // runs a command later with values that have gone stale meanwhile.
    if (running_ && IsInput(event->type()) && watched->isWidgetType()) {
        const QWidget* widget = static_cast<QWidget*>(watched);
        if (widget->window() == &panel_) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace screensetup
