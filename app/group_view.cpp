/*
 * Keeps controls and the panel model's values in step. Each Bind connects a control's change
 * signal to a write into the model and stores a function that puts the model's value back into the
 * control. Show() runs those functions under a flag that the change handlers test, so showing a
 * value never writes it back.
 */
#include "app/group_view.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/qt_text.h"
#include "app/selector.h"

namespace screensetup {
namespace {

// The selectors whose items are words of the panel's language.
bool ItemsFollowLanguage(SelectorId id) {
    // A selector with translated items must be listed here, or Relabel() leaves them in the former
    // language.
    switch (id) {
        case SelectorId::PcParity:
        case SelectorId::ScreenParity:
        case SelectorId::StableDelay:
        case SelectorId::Unit:
        case SelectorId::Direction:
        case SelectorId::Protocol:
            return true;
        default:
            return false;
    }
}

}  // namespace

QLineEdit* NumberEdit(int id) {
    QLineEdit* edit = NamedControl(new QLineEdit, id);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return edit;
}

GroupView::GroupView(PanelModel& model) : model_(model) {}

void GroupView::Show() {
    Quietly([this] {
        for (const auto& show : shows_) {
            show();
        }
    });
}

void GroupView::Relabel() {
    Quietly([this] {
        // Without the flag, emptying a selector could overwrite the model's choice, which Show()
        // needs afterwards to restore the selection.
        for (const auto& [selector, id] : relabelled_) {
            selector->clear();
            Fill(selector, id);
        }
    });
    Show();
}

void GroupView::Quietly(const std::function<void()>& change) {
    // Restoring the former state, not false, lets calls nest: an inner one does not switch writing
    // back on for the outer.
    const bool was = showing_;
    showing_ = true;
    change();
    showing_ = was;
}

QString GroupView::Text(int index) const {
    return FromUtf8(UiText(model_.Language(), index));
}

QString GroupView::Text(PanelText text) const {
    return FromUtf8(UiText(model_.Language(), text));
}

void GroupView::Fill(Selector* selector, SelectorId id) {
    for (const std::string& item : SelectorItems(id, model_.Language())) {
        selector->addItem(FromUtf8(item));
    }
}

void GroupView::Bind(Selector* selector, SelectorId id) {
    // The port selector lists its ports itself.
    if (id != SelectorId::Port) {
        Quietly([&] { Fill(selector, id); });
    }
    if (ItemsFollowLanguage(id)) {
        relabelled_.emplace_back(selector, id);
    }
    connect(selector, &Selector::valueChanged, this, [this, selector, id] {
        if (!showing_) {
            model_.Choose(id, {selector->SelectionIndex(), selector->currentText().toStdString()});
        }
    });
    AddShow([this, selector, id] { selector->ShowText(FromUtf8(model_.Selection(id).text)); });
}

// The handlers keep a reference to value, so the string must outlive this view. Text is stored as
// typed, without a check, even when empty.
void GroupView::Bind(QLineEdit* edit, std::string& value) {
    connect(edit, &QLineEdit::textChanged, this, [this, &value](const QString& text) {
        if (!showing_) {
            value = text.toStdString();
        }
    });
    AddShow([edit, &value] {
        if (edit->text() != FromUtf8(value)) {  // leaves the cursor alone otherwise
            edit->setText(FromUtf8(value));
        }
    });
}

void GroupView::Bind(QCheckBox* check, bool& value) {
    connect(check, &QCheckBox::toggled, this, [this, &value](bool checked) {
        if (!showing_) {
            value = checked;
        }
    });
    AddShow([check, &value] { check->setChecked(value); });
}

}  // namespace screensetup
