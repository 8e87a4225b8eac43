#include "app/message_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include <memory>
#include <tuple>

namespace screensetup {
namespace {

constexpr QChar kParagraph = QChar::ParagraphSeparator;  // a line break in the document
constexpr QChar kShownCr = QChar(0x240D);
constexpr QChar kShownLineSeparator = QChar(0x2424);
constexpr QChar kShownParagraphSeparator = QChar(0x00B6);

// The piece of the message a character typed or pasted into the display stands for.
QString PieceTyped(QChar shown) {
    if (shown == kParagraph || shown == QChar::LineSeparator) {
        return QStringLiteral("\r\n");
    }
    return QString(shown);
}

}  // namespace

MessageEdit::MessageEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MessageEdit::FollowDisplay);
}

QString MessageEdit::MessageText() const {
    return pieces_.join(QString());
}

std::pair<QStringList, QString> MessageEdit::PiecesOf(const QString& text) {
    QStringList pieces;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            pieces << QStringLiteral("\r\n");
            shown += kParagraph;
            ++i;
        } else if (c == u'\n') {
            pieces << QStringLiteral("\n");
            shown += kParagraph;
        } else if (c == u'\r') {
            pieces << QString(c);
            shown += kShownCr;
        } else if (c == QChar::LineSeparator) {
            pieces << QString(c);
            shown += kShownLineSeparator;
        } else if (c == QChar::ParagraphSeparator) {
            pieces << QString(c);
            shown += kShownParagraphSeparator;
        } else {
            pieces << QString(c);
            shown += c;
        }
    }
    return {pieces, shown};
}

void MessageEdit::SetMessageText(const QString& text) {
    std::tie(pieces_, shown_) = PiecesOf(text);
    settingText_ = true;
    QString display = shown_;
    display.replace(kParagraph, QChar(u'\n'));
    setPlainText(display);
    settingText_ = false;
    // The document may store a character differently from how it was given; what the
    // display holds now is what later edits are compared with.
    const QString stored = DisplayedText();
    if (stored.size() == shown_.size()) {
        shown_ = stored;
    }
}

QString MessageEdit::DisplayedText() const {
    // The document's own characters: a line break as U+2029, U+00A0 kept.
    return document()->toRawText();
}

void MessageEdit::FollowDisplay() {
    if (settingText_) {
        return;
    }
    const QString now = DisplayedText();
    // The edit is where the old and the new display differ: a common start and end stay.
    qsizetype start = 0;
    const qsizetype common = std::min(now.size(), shown_.size());
    while (start < common && now[start] == shown_[start]) {
        ++start;
    }
    qsizetype end = 0;
    while (end < common - start && now[now.size() - 1 - end] == shown_[shown_.size() - 1 - end]) {
        ++end;
    }
    const qsizetype removed = shown_.size() - start - end;
    const qsizetype added = now.size() - start - end;
    QStringList typed;
    for (qsizetype i = 0; i < added; ++i) {
        typed << PieceTyped(now[start + i]);
    }
    pieces_.remove(start, removed);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        pieces_.insert(start + i, typed[i]);
    }
    shown_ = now;
}

void MessageEdit::keyPressEvent(QKeyEvent* event) {
    // Enter and Ctrl+Enter break the line (CR LF in the message); neither reaches the
    // panel, where Enter used to end the program and lose the message.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MessageEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const auto [pieces, shown] = PiecesOf(source->text());
    QString display = shown;
    display.replace(kParagraph, QChar(u'\n'));
    QTextCursor cursor = textCursor();
    // Document positions are indexes into the displayed characters, one a piece. The
    // message changes first, so whoever the edit tells of the change reads it whole.
    const qsizetype at = cursor.selectionStart();
    const qsizetype replaced = cursor.selectionEnd() - at;
    pieces_.remove(at, replaced);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        pieces_.insert(at + i, pieces[i]);
    }
    shown_.replace(at, replaced, shown);
    settingText_ = true;
    cursor.insertText(display);
    settingText_ = false;
    const QString now = DisplayedText();
    if (now.size() == shown_.size()) {
        shown_ = now;  // the document may store a character its own way
    } else {
        FollowDisplay();
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MessageEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!extraActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(extraActions_);
    }
    menu->exec(event->globalPos());
}

}  // namespace screensetup
