#include "app/selector.h"

#include <QLineEdit>
#include <QWheelEvent>

#include <QSignalBlocker>
#include <QStringList>

#include <string>
#include <utility>

#include "port/serial_port.h"

namespace screensetup {

Selector::Selector(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text stays typed text: it never joins the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Both languages' item texts fit whenever the list is refilled.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::StrongFocus);
    // Typed text is taken as typed: no completion while typing ("1" stays "1", not
    // "1200"), and no snapping to a matching item when the edit is left ("KG" stays
    // "KG"), which the combo box would otherwise do when its edit finishes.
    setCompleter(nullptr);
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::currentIndexChanged, this, &Selector::NoteSelection);
    connect(this, &QComboBox::editTextChanged, this, &Selector::NoteSelection);
}

void Selector::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

int Selector::SelectionIndex() const {
    const QString shown = currentText();
    const int current = currentIndex();
    if (current >= 0 && itemText(current) == shown) {
        return current;
    }
    return findText(shown, Qt::MatchExactly);
}

void Selector::ShowText(const QString& text) {
    const int index = findText(text, Qt::MatchExactly);
    if (index >= 0) {
        setCurrentIndex(index);
    } else {
        setEditText(text);
    }
}

void Selector::NoteSelection() {
    emit valueChanged();
}

PortSelector::PortSelector(PortLister listPorts, QWidget* parent)
    : Selector(parent), listPorts_(std::move(listPorts)) {
    if (!listPorts_) {
        listPorts_ = [] { return DetectedPortChoices(); };
    }
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        addItem(name);
        setItemData(count() - 1, QString::fromStdString(MapPortName(name.toStdString())),
                    Qt::ToolTipRole);
    }
    RelistDetectedPorts();
}

void PortSelector::OfferPort(const PortChoice& port) {
    offered_.push_back(port);
    RelistDetectedPorts();
}

void PortSelector::showPopup() {
    RelistDetectedPorts();
    Selector::showPopup();
}

void PortSelector::RelistDetectedPorts() {
    const QString shown = currentText();
    const bool detectedShown = currentIndex() >= kComPortCount;
    {
        // Re-listing is no choice of the operator's; the shown text is put back below.
        const QSignalBlocker quiet(this);
        while (count() > kComPortCount) {
            removeItem(count() - 1);
        }
        std::vector<PortChoice> ports = listPorts_();
        ports.insert(ports.end(), offered_.begin(), offered_.end());
        for (const PortChoice& port : ports) {
            // Each device once: the demo's virtual screen is also the one announced.
            if (!port.device.isEmpty() && findText(port.device, Qt::MatchExactly) < 0) {
                addItem(port.device);
                setItemData(count() - 1, port.tooltip, Qt::ToolTipRole);
            }
        }
    }
    if (detectedShown) {
        const int index = findText(shown, Qt::MatchExactly);
        if (index >= 0) {
            setCurrentIndex(index);
        } else {
            setEditText(shown);
        }
    }
    // The shown item may have moved while the list was refilled.
    NoteSelection();
}

}  // namespace screensetup
