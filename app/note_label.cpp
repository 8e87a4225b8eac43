#include "app/note_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>

namespace screensetup {

NoteLabel::NoteLabel(int lines) : lines_(lines) {
    // The label draws the lines it is given; it wraps nothing itself, so the text it shows
    // is exactly the lines Fit() measured.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its width comes from the column around it, never from its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    KeepHeight();
}

void NoteLabel::SetNote(const QString& text, const QString& tooltip) {
    note_ = text;
    setToolTip(tooltip);
    Fit();
}

void NoteLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void NoteLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        KeepHeight();
        Fit();
    }
}

void NoteLabel::KeepHeight() {
    const QFontMetrics metrics(font());
    // A Chinese note may be drawn from a fallback font whose lines are taller.
    const int line =
        std::max(metrics.lineSpacing(), metrics.boundingRect(QStringLiteral("Ag中")).height());
    const QMargins margins = contentsMargins();
    setFixedHeight(line * lines_ + 2 * margin() + margins.top() + margins.bottom());
}

void NoteLabel::Fit() {
    const int width = contentsRect().width() - 2 * margin();
    if (width <= 0) {
        setText(note_);
        return;
    }
    const QFontMetrics metrics(font());
    QTextLayout layout(note_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    layout.beginLayout();
    for (int i = 0; i < lines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        if (i == lines_ - 1 && end < note_.size()) {
            // The rest does not fit: the last line takes what it can and ends in "…".
            shown << metrics.elidedText(note_.mid(line.textStart()).simplified(), Qt::ElideRight,
                                        width);
        } else {
            shown << note_.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    setText(shown.join(u'\n'));
}

}  // namespace screensetup
