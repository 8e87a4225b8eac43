// A note under a control that keeps its height whatever it says: it wraps at words into a
// fixed number of lines, and a text that needs more ends in "…" on the last one. The whole
// text stays readable in the tooltip. A note that grew with its text would make its group
// taller and give the panel scroll bars as the operator types.
#pragma once

#include <QLabel>
#include <QString>

namespace screensetup {

class NoteLabel : public QLabel {
  public:
    explicit NoteLabel(int lines);
    // Shows text, wrapped and shortened to the lines there are; tooltip is shown on hover
    // and should hold the whole text.
    void SetNote(const QString& text, const QString& tooltip);
    // The whole text, as it was given.
    const QString& Note() const { return note_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void KeepHeight();
    void Fit();

    const int lines_;
    QString note_;
};

}  // namespace screensetup
