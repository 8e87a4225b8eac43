// The virtual screen's window: the dot matrix with the message scrolling or the message
// picture, the weight, the logo and no-signal pictures, and a log of every frame.
// Its parts carry object names ("message", "logo", "no-signal", "weight", "status",
// "log") so that tests can find them.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/screen_state.h"
#include "widgets/dot_matrix.h"

class QBoxLayout;
class QLabel;

namespace screensetup::virtual_screen {

class EventLog;

inline const QColor kLitColour = kLitDotColour;
inline const QColor kDarkColour = kDarkDotColour;

using screensetup::DotMatrix;

class ScreenWindow : public QWidget {
  public:
    ScreenWindow(int columns, const std::string& device);

    // Shows what the event changes and logs it with its time and how it came over the line.
    void Show(const DecodedEvent& event, const std::string& time, const std::string& line = {});

    // Puts the window's top-left corner at `at` on the desktop and shrinks it, down to
    // what its layout needs, to fit the desktop's free area from there. Shown, it does
    // not take the keyboard from the window that had it.
    void PlaceAt(QPoint at);

    // Shrinks the window, down to what its layout needs, to fit the desktop. Until then
    // it has the size it prefers, which a screenshot (on no desktop) keeps.
    void FitToDesktop();

  private:
    // Shrinks the window to fit room, frame included, but not below what its layout needs;
    // when that leaves it short, the log goes beside the rest and the window takes the
    // room's width.
    void FitWithin(const QRect& room);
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
    QBoxLayout* layout_;         // the display and details, and the log when beside them
    QBoxLayout* detailsLayout_;  // the details: status, pictures, and the log below them
};

}  // namespace screensetup::virtual_screen
