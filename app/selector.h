// The panel's drop-down selectors: editable lists whose text may also be typed in.
#pragma once

#include <QComboBox>
#include <QString>

namespace screensetup {

class Selector : public QComboBox {
    Q_OBJECT

  public:
    explicit Selector(QWidget* parent = nullptr);

    // The item the selector shows: its current item, or the item whose text was typed
    // exactly; -1 when the text names no item.
    int SelectionIndex() const;

    // Shows a stored text: chooses the first item that begins with it (any letter case),
    // else shows the text as typed.
    void ShowText(const QString& text);

  signals:
    // The selection index changed, by a choice from the list or by typing.
    void selectionChanged(int index);

  private:
    void NoteSelection();

    int lastSelection_ = -1;
};

// The port selector: "COM1" ... "COM30", then the ports found on this machine, listed
// afresh each time the list opens so an adapter plugged in meanwhile shows up.
class PortSelector : public Selector {
    Q_OBJECT

  public:
    explicit PortSelector(QWidget* parent = nullptr);

    void showPopup() override;

  private:
    void RelistDetectedPorts();
};

}  // namespace screensetup
