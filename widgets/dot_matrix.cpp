#include "widgets/dot_matrix.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "picture/picture_dots.h"

namespace screensetup {
namespace {

const QColor kBackground{12, 12, 12};
const QColor kTextColour{170, 170, 170};
// A note is no LED's colour, so it never reads as lit dots.
const QColor kNoteColour{110, 170, 220};

// Smaller dots no longer read as dots; at fractions of a pixel a dot, dots of one strip
// differ in size and the strip shimmers, so the pitch is always whole pixels.
constexpr int kMinPitch = 3;

}  // namespace

DotMatrix::DotMatrix(int minColumns, QWidget* parent)
    : QWidget(parent), minColumns_(std::max(1, minColumns)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DotMatrix::ShowColumns(const std::uint8_t* bytes, std::size_t size) {
    lit_.assign(bytes, bytes + (size & ~std::size_t{1}));
    litFunction_ = nullptr;
    text_.clear();
    updateGeometry();
    update();
}

void DotMatrix::ShowPicture(const MonoPicture& picture) {
    lit_.assign(2 * kPictureColumns, 0);
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            if (IsDotLit(picture, column, row)) {
                lit_[static_cast<std::size_t>(2 * column + row / 8)] |=
                    static_cast<std::uint8_t>(1u << (row % 8));
            }
        }
    }
    litFunction_ = nullptr;
    text_.clear();
    updateGeometry();
    update();
}

void DotMatrix::ShowDots(std::function<bool(int, int)> lit) {
    lit_.clear();
    litFunction_ = std::move(lit);
    text_.clear();
    updateGeometry();
    update();
}

void DotMatrix::SetNote(const QString& note) {
    if (note != note_) {
        note_ = note;
        update();
    }
}

void DotMatrix::ShowText(const QString& text) {
    lit_.clear();
    litFunction_ = nullptr;
    text_ = text;
    updateGeometry();
    update();
}

int DotMatrix::Columns() const {
    if (!text_.isEmpty()) {
        return 0;
    }
    return std::max(minColumns_, static_cast<int>(lit_.size() / 2));
}

bool DotMatrix::IsLit(int column, int row) const {
    if (column < 0 || row < 0 || row >= kRows || column >= Columns()) {
        return false;
    }
    if (litFunction_) {
        return litFunction_(column, row);
    }
    const std::size_t at = 2 * static_cast<std::size_t>(column) + static_cast<std::size_t>(row / 8);
    return at < lit_.size() && (lit_[at] & (1u << (row % 8))) != 0;
}

MonoPicture DotMatrix::Picture() const {
    MonoPicture picture;
    picture.fill(0xFF);  // no dot lit
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            if (IsLit(column, row)) {
                picture[static_cast<std::size_t>(2 * column + row / 8)] &=
                    static_cast<std::uint8_t>(~(1u << (row % 8)));
            }
        }
    }
    return picture;
}

void DotMatrix::SetEditable(bool editable) {
    editable_ = editable;
    setCursor(editable ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DotMatrix::SetPitch(int pixels) {
    pitch_ = std::max(kMinPitch, pixels);
    updateGeometry();
    update();
}

QSize DotMatrix::sizeHint() const {
    return {std::max(Columns(), minColumns_) * pitch_, kRows * pitch_};
}

QSize DotMatrix::minimumSizeHint() const {
    return {std::max(Columns(), minColumns_) * kMinPitch, kRows * kMinPitch};
}

double DotMatrix::Pitch() const {
    // The largest whole pitch the widget holds (1 when laid out below its minimum size).
    const int columns = std::max(Columns(), minColumns_);
    return std::max(1, std::min(width() / columns, height() / kRows));
}

QPointF DotMatrix::DotCentre(int column, int row) const {
    const double pitch = Pitch();
    const int columns = std::max(Columns(), minColumns_);
    // Whole pixels from the widget's edge, so every dot covers the same pixels of its cell.
    const double left = std::floor((width() - pitch * columns) / 2);
    const double top = std::floor((height() - pitch * kRows) / 2);
    return {left + (column + 0.5) * pitch, top + (row + 0.5) * pitch};
}

bool DotMatrix::DotAt(QPointF point, int& column, int& row) const {
    const double pitch = Pitch();
    if (pitch <= 0) {
        return false;
    }
    const QPointF origin = DotCentre(0, 0);
    column = static_cast<int>(std::floor((point.x() - origin.x()) / pitch + 0.5));
    row = static_cast<int>(std::floor((point.y() - origin.y()) / pitch + 0.5));
    return column >= 0 && column < kPictureColumns && row >= 0 && row < kRows;
}

bool DotMatrix::SetDot(int column, int row) {
    if (IsLit(column, row) == paintLit_) {
        return false;
    }
    std::uint8_t& byte = lit_[static_cast<std::size_t>(2 * column + row / 8)];
    const auto bit = static_cast<std::uint8_t>(1u << (row % 8));
    byte =
        paintLit_ ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    return true;
}

void DotMatrix::PaintAlong(QPointF from, QPointF to) {
    // The pointer reports where it is now and then, far apart in a fast drag: every dot
    // on the straight line between two reports is passed.
    const double pitch = Pitch();
    const QPointF corner = DotCentre(0, 0) - QPointF(pitch / 2, pitch / 2);
    const auto inDots = [&](QPointF point) {
        return DotPosition{(point.x() - corner.x()) / pitch, (point.y() - corner.y()) / pitch};
    };
    bool changed = false;
    for (const Dot& dot : DotsAlongLine(inDots(from), inDots(to))) {
        changed = SetDot(dot.column, dot.row) || changed;
    }
    lastPoint_ = to;
    if (changed) {
        update();
        emit PictureEdited();
    }
}

void DotMatrix::mousePressEvent(QMouseEvent* event) {
    if (!editable_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!text_.isEmpty() || litFunction_ || lit_.size() != 2 * kPictureColumns) {
        MonoPicture dark;
        dark.fill(0xFF);
        ShowPicture(dark);  // a text starts as a dark picture
    }
    int column = 0;
    int row = 0;
    if (!DotAt(event->position(), column, row)) {
        return;
    }
    painting_ = true;
    paintLit_ = !IsLit(column, row);
    PaintAlong(event->position(), event->position());
}

void DotMatrix::mouseMoveEvent(QMouseEvent* event) {
    if (painting_) {
        PaintAlong(lastPoint_, event->position());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DotMatrix::mouseReleaseEvent(QMouseEvent* event) {
    painting_ = false;
    QWidget::mouseReleaseEvent(event);
}

void DotMatrix::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!text_.isEmpty()) {
        painter.setPen(kTextColour);
        painter.drawText(rect(), Qt::AlignCenter, text_);
        return;
    }
    const double pitch = Pitch();
    if (pitch <= 0) {
        return;
    }
    const double radius = pitch * 0.4;
    // Too small for a round dot: a square of its cell, with a pixel's gap on its top
    // and left, so the pixel under the dot's centre is the dot's however it is rounded.
    const bool square = pitch < 5;
    const int side = static_cast<int>(pitch) - 1;
    painter.setRenderHint(QPainter::Antialiasing, !square);
    painter.setPen(Qt::NoPen);
    // A long message is far wider than the part in view: only the exposed columns.
    const QPointF origin = DotCentre(0, 0);
    const double firstLeft = origin.x() - pitch / 2;
    const int first = std::max(0, static_cast<int>((event->rect().left() - firstLeft) / pitch));
    const int last =
        std::min(Columns() - 1, static_cast<int>((event->rect().right() - firstLeft) / pitch) + 1);
    for (int column = first; column <= last; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const QColor& colour = IsLit(column, row) ? kLitDotColour : kDarkDotColour;
            const QPointF centre = DotCentre(column, row);
            if (square) {
                painter.fillRect(static_cast<int>(centre.x() - pitch / 2) + 1,
                                 static_cast<int>(centre.y() - pitch / 2) + 1, side, side, colour);
            } else {
                painter.setBrush(colour);
                painter.drawEllipse(centre, radius, radius);
            }
        }
    }
    if (!note_.isEmpty()) {
        // In the top right corner on a plate of the background, so it reads over lit dots.
        QFont font = painter.font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QRect plate(width() - metrics.horizontalAdvance(note_) - 6, 0,
                          metrics.horizontalAdvance(note_) + 6, metrics.height() + 2);
        QColor shade = kBackground;
        shade.setAlpha(210);
        painter.fillRect(plate, shade);
        painter.setPen(kNoteColour);
        painter.drawText(plate, Qt::AlignCenter, note_);
    }
}

}  // namespace screensetup
