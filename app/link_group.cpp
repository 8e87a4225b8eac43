// The language line and the link groups (the PC's port and the screen's port).
#include "app/control_ids.h"
#include "app/panel_groups.h"
#include "app/selector.h"
#include "panel/ui_texts.h"

namespace screensetup {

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
      port(NamedControl(new PortSelector(std::move(listPorts)), IDC_PORT)),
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
