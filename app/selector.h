// The panel's drop-down selectors: editable lists whose text may also be typed in.
#pragma once

#include <QComboBox>
#include <QString>

#include <vector>

#include "app/port_choices.h"

namespace screensetup {

class Selector : public QComboBox {
    Q_OBJECT

  public:
    explicit Selector(QWidget* parent = nullptr);

    // The item the selector shows: its current item, or the item whose text was typed
    // exactly; -1 when the text names no item.
    int SelectionIndex() const;

    // Shows a stored text: chooses the item with exactly that text, else shows the text
    // as typed.
    void ShowText(const QString& text);

  signals:
    // The text shown or the item it names changed, by a choice from the list or by
    // typing.
    void valueChanged();

  protected:
    // The wheel turns only a selector that has the focus: scrolling the panel past the
    // language selector must not send a language frame.
    void wheelEvent(QWheelEvent* event) override;

  protected:
    void NoteSelection();
};

// The port selector: "COM1" ... "COM30", then the ports found on this machine and the
// ports offered by the panel itself (the demo's virtual screen), listed afresh each time
// the list opens so an adapter plugged in meanwhile shows up. Each item's tooltip tells
// what it is: the device a COM name leads to, a port's description and VID:PID.
class PortSelector : public Selector {
    Q_OBJECT

  public:
    static constexpr int kComPortCount = 30;

    // listPorts: the ports to list after COM30; DetectedPortChoices when empty.
    explicit PortSelector(PortLister listPorts = {}, QWidget* parent = nullptr);

    // Lists port after the detected ones for as long as the selector lives.
    void OfferPort(const PortChoice& port);

    void showPopup() override;

  private:
    void RelistDetectedPorts();

    PortLister listPorts_;
    std::vector<PortChoice> offered_;
};

}  // namespace screensetup
