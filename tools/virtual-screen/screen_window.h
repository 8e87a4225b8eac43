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

class QLabel;

namespace screensetup::virtual_screen {

class EventLog;

inline const QColor kLitColour{255, 64, 32};
inline const QColor kDarkColour{52, 16, 12};

// Draws a grid of LED dots, 16 rows high; lit(column, row) says which dots shine.
class DotMatrix : public QWidget {
  public:
    DotMatrix(int columns, QWidget* parent = nullptr);

    void SetDots(std::function<bool(int column, int row)> lit);
    QSize sizeHint() const override;

    // Where the dot's centre lies in the widget as it is sized now.
    QPointF DotCentre(int column, int row) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double Pitch() const;

    int columns_;
    std::function<bool(int, int)> lit_;
};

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
