// A strip of LED dots, 16 rows high, lit as the screen lights them: the panel's previews
// and the virtual screen's display. It shows columns in the screen's layout, a 64 x 16
// picture, dots given by a function, or a short text in their place ("no picture").
// An editable strip showing a picture lets the operator light or darken dots by hand.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/picture_packing.h"

namespace screensetup {

inline const QColor kLitDotColour{255, 64, 32};
inline const QColor kDarkDotColour{52, 16, 12};

class DotMatrix : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRows = 16;

    // minColumns: the strip is never narrower than this many dots, so a short message
    // still shows the width of the screen.
    explicit DotMatrix(int minColumns, QWidget* parent = nullptr);

    // Columns in the text frame's layout: two bytes per column, rows 0-7 in the first
    // (row 0 in the lowest bit), rows 8-15 in the second; a set bit is a lit dot.
    // An odd last byte is ignored.
    void ShowColumns(const std::uint8_t* bytes, std::size_t size);
    // The 64 x 16 picture as the screen lights it (IsDotLit).
    void ShowPicture(const MonoPicture& picture);
    // minColumns dots, lit where lit(column, row) says, asked at every paint.
    void ShowDots(std::function<bool(int column, int row)> lit);
    // No dots at all, the text in their place.
    void ShowText(const QString& text);

    // A short note drawn in a corner over the dots ("sent"); empty for none. It stays
    // until it is set again, whatever the strip shows.
    void SetNote(const QString& note);
    const QString& Note() const { return note_; }

    int Columns() const;  // the dots across, at least minColumns; 0 while a text shows
    bool IsLit(int column, int row) const;
    const QString& Text() const { return text_; }

    // The first 64 columns as a MonoPicture: a lit dot is a 0 bit.
    MonoPicture Picture() const;

    // Clicking a dot of an editable strip turns it over, and dragging on from there gives
    // every dot passed the same state; clicking a text starts from a dark picture.
    // PictureEdited follows each change.
    void SetEditable(bool editable);

    // The pitch the widget asks for, in pixels a dot (at least 3). Dots are drawn at the
    // largest whole number of pixels that the widget's size holds.
    void SetPitch(int pixels);
    // Where the dot's centre lies in the widget as it is sized now.
    QPointF DotCentre(int column, int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void PictureEdited();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double Pitch() const;
    // The dot under a point of the widget; false when there is none.
    bool DotAt(QPointF point, int& column, int& row) const;
    // Gives the dot the drag's state; true when that changed it.
    bool SetDot(int column, int row);
    // Gives every dot on the line from one pointer position to the next the drag's state.
    void PaintAlong(QPointF from, QPointF to);

    int minColumns_;
    int pitch_ = 3;
    std::vector<std::uint8_t> lit_;  // two bytes a column, a set bit lit
    std::function<bool(int, int)> litFunction_;
    QString text_;
    QString note_;
    bool editable_ = false;
    bool painting_ = false;  // a press on a dot is being dragged
    bool paintLit_ = false;  // the state the drag gives
    QPointF lastPoint_;      // where the drag was last reported
};

}  // namespace screensetup
