// The virtual screen's window: the dot matrix with the message scrolling or the message
// picture, the weight, the logo and no-signal pictures, and a log of every frame.
// Its parts carry object names ("message", "logo", "no-signal", "weight", "status",
// "log") so that tests can find them.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/screen_state.h"
#include "widgets/dot_matrix.h"

class QLabel;

namespace screensetup::virtual_screen {

class EventLog;

inline const QColor kLitColour = kLitDotColour;
inline const QColor kDarkColour = kDarkDotColour;

using screensetup::DotMatrix;

class ScreenWindow : public QWidget {
  public:
    ScreenWindow(int columns, const std::string& device);

    void Show(const DecodedEvent& event, const std::string& time);

  private:
    void Refresh();
    void Tick();

    ScreenState state_;
    int columns_;
    long long scrolled_ = 0;
    QElapsedTimer sinceMessage_;
    QTimer scrollTimer_;
    DotMatrix* message_;
    DotMatrix* logo_;
    DotMatrix* noSignal_;
    QLabel* weight_;
    QLabel* status_;
    QLabel* logoCaption_;
    QLabel* noSignalCaption_;
    EventLog* log_;
};

}  // namespace screensetup::virtual_screen
