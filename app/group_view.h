// A group of the panel's controls bound to the values the panel model holds. Each control
// writes its value into the model as the operator changes it, so the model always holds
// what the panel shows; Show() puts the model's values back into the controls once the
// model has changed them (start-up, a language change, a send's outcome, a clock tick).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_model.h"
#include "panel/panel_presenter.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace screensetup {

class Selector;

// What a group asks of the panel around it.
class PanelHost {
  public:
    virtual ~PanelHost() = default;
    // The window the group's own dialogs belong to.
    virtual QWidget* Window() = 0;
    // Every workflow of the panel: the group forwards its commands and changes there.
    virtual PanelPresenter& Presenter() = 0;
};

// widget with its control's object name: its identifier in decimal.
template <typename Widget>
Widget* NamedControl(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// An edit for a number, wide enough for a few more digits than any valid value has.
QLineEdit* NumberEdit(int id);

class GroupView : public QObject {
  public:
    explicit GroupView(PanelModel& model);

    // Shows the model's values in the group's controls.
    void Show();
    // Fills the selectors whose items follow the language with the items of the model's
    // language, then shows the values: each keeps its position, typed text stays typed.
    void Relabel();

  protected:
    // The selector lists the model's items, shows the value and writes every change of it
    // into the model.
    void Bind(Selector* selector, SelectorId id);
    void Bind(QLineEdit* edit, std::string& value);
    void Bind(QCheckBox* check, bool& value);
    // Another control's showing, in the group's Show().
    void AddShow(std::function<void()> show) { shows_.push_back(std::move(show)); }
    // Runs change while the group's controls write nothing into the model.
    void Quietly(const std::function<void()>& change);
    bool Showing() const { return showing_; }
    // A text of the table, and a text the panel adds to it, in the model's language.
    QString Text(int index) const;
    QString Text(PanelText text) const;

    PanelModel& model_;

  private:
    void Fill(Selector* selector, SelectorId id);

    std::vector<std::function<void()>> shows_;
    std::vector<std::pair<Selector*, SelectorId>> relabelled_;
    bool showing_ = false;
};

}  // namespace screensetup
