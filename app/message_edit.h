// The message edit: several lines with a vertical scroll bar, where Enter does not break
// the line but reaches the panel (which it closes, like Escape).
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>

#include <utility>

class QAction;

namespace screensetup {

class MessageEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit MessageEdit(QWidget* parent = nullptr);

    // Shown after the edit's own items in its context menu (the load and save commands).
    void SetExtraActions(QList<QAction*> actions) { extraActions_ = std::move(actions); }

    // The text as the message holds it: a line break is CR LF, two characters drawn one
    // after the other, as on the system the screen's fonts were made for.
    QString MessageText() const;
    void SetMessageText(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QList<QAction*> extraActions_;
};

}  // namespace screensetup
