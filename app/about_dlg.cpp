/*
 * Builds the About box once, in the constructor: an icon, a text and a button in one row. Its
 * words come from the panel's text table through one helper, which asks for the Chinese entry
 * whatever language the panel shows.
 */
#include "app/about_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "app/qt_text.h"
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

// The About box reads the same in both languages.
QString AboutText(PanelText text) {
    return FromUtf8(PanelTextOf(kLanguageChinese, text));
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(AboutText(PanelText::AboutTitle));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* text = new QLabel(AboutText(PanelText::AboutText), this);
    text->setObjectName(QStringLiteral("aboutText"));
    auto* ok = new QPushButton(AboutText(PanelText::AboutOk), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* line = new QHBoxLayout;
    line->addWidget(icon);
    line->addSpacing(12);
    // Stretch 1 gives the text whatever width the icon and the button leave.
    line->addWidget(text, 1);
    line->addSpacing(12);
    line->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    // The dialog stays at its size hint, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace screensetup
