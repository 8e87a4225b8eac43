// The message edit: several lines with a vertical scroll bar. The message is kept as its
// own text, character for character as typed or loaded; the edit only displays it.
// A plain text edit would rewrite some characters (U+00A0 read back as a space, a lone
// CR, U+2028 and U+2029 turned into its own line breaks), so each displayed character
// stands for a piece of the message:
//   - a line break for CR LF (typed with Enter or Ctrl+Enter), or for a lone LF loaded;
//   - "␍" (U+240D) for a lone CR, "␤" (U+2424) for U+2028, "¶" for U+2029;
//   - any other character for itself.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <utility>

class QAction;

namespace screensetup {

class MessageEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit MessageEdit(QWidget* parent = nullptr);

    // Shown after the edit's own items in its context menu (the load and save commands).
    void SetExtraActions(QList<QAction*> actions) { extraActions_ = std::move(actions); }

    // The message exactly as typed or loaded; a line break typed is CR LF.
    QString MessageText() const;
    void SetMessageText(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Pasted or dropped text joins the message character for character: a lone CR or LF
    // stays one, where the display alone would make each a typed line break (CR LF).
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The pieces text is made of and the characters the display shows for them.
    static std::pair<QStringList, QString> PiecesOf(const QString& text);
    // Takes an edit of the display into the message: the displayed characters that
    // changed replace the pieces they stood for.
    void FollowDisplay();
    QString DisplayedText() const;

    QStringList pieces_;  // the message, one piece per displayed character
    QString shown_;       // the displayed characters the pieces stand for
    bool settingText_ = false;
    QList<QAction*> extraActions_;
};

}  // namespace screensetup
