/*
 * Paints either a strip of dots or a text, whichever was shown last. Each Show method fills its
 * own state, clears the other's, and asks for a new layout and a repaint. The dots are sized from
 * the widget's current size; the pitch that SetPitch stores only feeds the size hint.
 */
#include "app/dot_preview.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "picture/picture_dots.h"

namespace screensetup {
namespace {

const QColor kBackground{12, 12, 12};
const QColor kLit{255, 64, 32};
const QColor kDark{52, 16, 12};
const QColor kTextColour{170, 170, 170};

constexpr int kMinPitch = 2;  // smaller dots no longer read as dots

}  // namespace

DotPreview::DotPreview(int minColumns, QWidget* parent)
    : QWidget(parent), minColumns_(std::max(1, minColumns)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DotPreview::ShowColumns(const std::uint8_t* bytes, std::size_t size) {
    // Clearing the lowest bit rounds the size down to whole columns: 7 bytes become 6, three
    // columns.
    lit_.assign(bytes, bytes + (size & ~std::size_t{1}));
    text_.clear();
    updateGeometry();
    update();
}

void DotPreview::ShowPicture(const MonoPicture& picture) {
    lit_.assign(2 * kPictureColumns, 0);
    for (int column = 0; column < kPictureColumns; ++column) {
        for (int row = 0; row < kPictureRows; ++row) {
            // Column 5, row 10 goes to byte 2 * 5 + 1 = 11, bit 2.
            if (IsDotLit(picture, column, row)) {
                lit_[static_cast<std::size_t>(2 * column + row / 8)] |=
                    static_cast<std::uint8_t>(1u << (row % 8));
            }
        }
    }
    text_.clear();
    updateGeometry();
    update();
}

void DotPreview::ShowText(const QString& text) {
    lit_.clear();
    text_ = text;
    updateGeometry();
    update();
}

int DotPreview::Columns() const {
    if (!text_.isEmpty()) {
        return 0;
    }
    return std::max(minColumns_, static_cast<int>(lit_.size() / 2));
}

bool DotPreview::IsLit(int column, int row) const {
    if (column < 0 || row < 0 || row >= kRows) {
        return false;
    }
    const std::size_t at = 2 * static_cast<std::size_t>(column) + static_cast<std::size_t>(row / 8);
    // Columns beyond the stored bytes, which pad a short message to the minimum width, read as
    // dark.
    return at < lit_.size() && (lit_[at] & (1u << (row % 8))) != 0;
}

void DotPreview::SetPitch(int pixels) {
    pitch_ = std::max(kMinPitch, pixels);
    updateGeometry();
    update();
}

QSize DotPreview::sizeHint() const {
    return {std::max(Columns(), minColumns_) * pitch_, kRows * pitch_};
}

QSize DotPreview::minimumSizeHint() const {
    return {std::max(Columns(), minColumns_) * kMinPitch, kRows * kMinPitch};
}

double DotPreview::Pitch() const {
    // Columns() is 0 while a text shows; minColumns_, at least 1, keeps the division valid.
    const int columns = std::max(Columns(), minColumns_);
    // The smaller ratio lets the whole strip fit: 640 x 100 pixels with 64 columns gives min(10,
    // 6.25) = 6.25. DotCentre then halves the spare 240 pixels into margins of 120.
    return std::min(width() / static_cast<double>(columns), height() / double{kRows});
}

QPointF DotPreview::DotCentre(int column, int row) const {
    const double pitch = Pitch();
    const int columns = std::max(Columns(), minColumns_);
    const double left = (width() - pitch * columns) / 2;
    const double top = (height() - pitch * kRows) / 2;
    return {left + (column + 0.5) * pitch, top + (row + 0.5) * pitch};
}

void DotPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!text_.isEmpty()) {
        painter.setPen(kTextColour);
        painter.drawText(rect(), Qt::AlignCenter, text_);
        return;
    }
    const double pitch = Pitch();
    // A widget without width or height would lead to a division by zero below.
    if (pitch <= 0) {
        return;
    }
    const double radius = pitch * 0.4;
    painter.setRenderHint(QPainter::Antialiasing, pitch >= 4);
    painter.setPen(Qt::NoPen);
    // A long message is far wider than the part in view: only the exposed columns.
    const QPointF origin = DotCentre(0, 0);
    const double firstLeft = origin.x() - pitch / 2;
    // With the strip's left edge at 0 and pitch 3, exposed pixels 30 to 59 give columns 10 to 20.
    // The extra one covers rounding, and the limits keep margins out.
    const int first = std::max(0, static_cast<int>((event->rect().left() - firstLeft) / pitch));
    const int last =
        std::min(Columns() - 1, static_cast<int>((event->rect().right() - firstLeft) / pitch) + 1);
    for (int column = first; column <= last; ++column) {
        for (int row = 0; row < kRows; ++row) {
            painter.setBrush(IsLit(column, row) ? kLit : kDark);
            painter.drawEllipse(DotCentre(column, row), radius, radius);
        }
    }
}

}  // namespace screensetup
