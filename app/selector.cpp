#include "app/selector.h"

#include <QSignalBlocker>
#include <QStringList>

#include "app/port_choices.h"

namespace screensetup {
namespace {

constexpr int kComPortCount = 30;

}  // namespace

Selector::Selector(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text stays typed text: it never joins the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Both languages' item texts fit whenever the list is refilled.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::currentIndexChanged, this, &Selector::NoteSelection);
    connect(this, &QComboBox::editTextChanged, this, &Selector::NoteSelection);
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
    const int index = findText(text, Qt::MatchStartsWith);
    if (index >= 0) {
        setCurrentIndex(index);
    } else {
        setEditText(text);
    }
}

void Selector::NoteSelection() {
    const int index = SelectionIndex();
    if (index != lastSelection_) {
        lastSelection_ = index;
        emit selectionChanged(index);
    }
}

PortSelector::PortSelector(QWidget* parent) : Selector(parent) {
    for (int n = 1; n <= kComPortCount; ++n) {
        addItem(QStringLiteral("COM%1").arg(n));
    }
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
        for (const std::string& path : DetectedPortPaths()) {
            const QString name = QString::fromStdString(path);
            if (findText(name, Qt::MatchExactly) < 0) {
                addItem(name);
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
}

}  // namespace screensetup
