// The panel's previews: a strip of LED dots, 16 rows high, lit as the screen will light
// them, or a short text in their place ("no picture").
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "picture/picture_packing.h"

namespace screensetup {

class DotPreview : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRows = 16;

    // minColumns: the strip is never narrower than this many dots, so a short message
    // still shows the width of the screen.
    explicit DotPreview(int minColumns, QWidget* parent = nullptr);

    // Columns in the text frame's layout: two bytes per column, rows 0-7 in the first
    // (row 0 in the lowest bit), rows 8-15 in the second; a set bit is a lit dot.
    // An odd last byte is ignored.
    void ShowColumns(const std::uint8_t* bytes, std::size_t size);
    // The 64 x 16 picture as the screen lights it (IsDotLit).
    void ShowPicture(const MonoPicture& picture);
    // No dots at all, the text in their place.
    void ShowText(const QString& text);

    int Columns() const;  // the dots across, at least minColumns; 0 while a text shows
    bool IsLit(int column, int row) const;
    const QString& Text() const { return text_; }

    // Dots are drawn at a fixed pitch of this many pixels, the whole strip at once.
    void SetPitch(int pixels);
    // Where the dot's centre lies in the widget as it is sized now.
    QPointF DotCentre(int column, int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double Pitch() const;

    int minColumns_;
    int pitch_ = 3;
    std::vector<std::uint8_t> lit_;  // two bytes a column, a set bit lit
    QString text_;
};

}  // namespace screensetup
