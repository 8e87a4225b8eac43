/*
 * Draws a send's progress as a text line above a bar in a window-modal dialog; ShowProgress
 * updates both whether or not Appear has already shown the window.
 */
#include "app/send_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace screensetup {

SendProgress::SendProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sendProgress"));
    setWindowTitle(parent != nullptr ? parent->windowTitle() : QString());
    setWindowModality(Qt::WindowModal);
    label_ = new QLabel(QStringLiteral("sending…"), this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);  // busy until the first piece has gone
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    setMinimumWidth(320);
}

void SendProgress::ShowProgress(std::size_t written, std::size_t total) {
    // A frame holds at most 65,535 bytes, well inside int.
    bar_->setRange(0, static_cast<int>(total));
    // Set after the range, because QProgressBar ignores values beyond its maximum: 512 of 2048
    // shows 25%. A total of 0 leaves the bar busy.
    bar_->setValue(static_cast<int>(written));
    label_->setText(QStringLiteral("sent %1 of %2 bytes").arg(written).arg(total));
}

void SendProgress::Appear() {
    show();
    raise();
}

}  // namespace screensetup
