// The language line and the link groups (the PC's port and the screen's port).
#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/selector.h"
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

// The ports a port selector lists after COM30: given, or those found on this machine when
// the list opens, with a running virtual screen's tooltip in the panel's language then.
PortLister PortsOf(const PanelModel& model, PortLister given) {
    if (given) {
        return given;
    }
    return [&model] { return DetectedPortChoices(model.Language()); };
}

}  // namespace

LanguageView::LanguageView(PanelModel& model)
    : GroupView(model), language(NamedControl(new Selector, IDC_LANGUAGE)) {
    for (const std::string& item : SelectorItems(SelectorId::Language, model_.Language())) {
        language->addItem(QString::fromStdString(item));
    }
    // The selector shows the language of the texts around it.
    AddShow([this] { language->setCurrentIndex(model_.Language() == kLanguageChinese ? 0 : 1); });
}

LinkView::LinkView(PanelModel& model, PortLister listPorts)
    : GroupView(model),
      port(NamedControl(new PortSelector(PortsOf(model, std::move(listPorts))), IDC_PORT)),
      pcBaud(NamedControl(new Selector, IDC_PC_BAUD)),
      pcParity(NamedControl(new Selector, IDC_PC_PARITY)),
      screenBaud(NamedControl(new Selector, IDC_SCREEN_BAUD)),
      screenParity(NamedControl(new Selector, IDC_SCREEN_PARITY)) {
    Bind(port, SelectorId::Port);
    Bind(pcBaud, SelectorId::PcBaud);
    Bind(pcParity, SelectorId::PcParity);
    Bind(screenBaud, SelectorId::ScreenBaud);
    Bind(screenParity, SelectorId::ScreenParity);
    Show();
}

void LinkView::UseDemoPort(const QString& device) {
    // The demo's virtual screen: every Set button reaches it from the start.
    const std::string tip = UiText(model_.Language(), PanelText::DemoPortTip);
    port->OfferPort({device, QString::fromStdString(tip)});
    port->setCurrentIndex(port->findText(device, Qt::MatchExactly));
}

}  // namespace screensetup
