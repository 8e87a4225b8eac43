// Labelling the panel in one language: captions from the interface text table, and the
// groups' selectors whose items are words of the language.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstddef>

#include "app/file_dialog.h"
#include "app/screen_setup_dlg.h"
#include "panel/panel_captions.h"
#include "panel/ui_texts.h"

namespace screensetup {
namespace {

QString Text(const UiTextTable& table, int index) {
    const std::string_view text = table[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetCaption(QWidget* control, const QString& text) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

}  // namespace

void CScreenSetupDlg::ApplyUiTexts() {
    // Standard dialogs and context menus speak the panel's language too.
    if (ShownLanguage() == kLanguageChinese) {
        QCoreApplication::installTranslator(qtChinese_);
    } else {
        QCoreApplication::removeTranslator(qtChinese_);
    }
    UseFileDialogLanguage(ShownLanguage());
    LabelControls();
    if (!room_) {
        return;  // not sized yet: showing the panel fits it
    }
    // The window keeps the size the operator sees. Only where the last texts showed
    // whole one way and the new ones would not does it grow that way, within its room,
    // and stay on its screen; where the panel scrolled already, it scrolls on.
    const QSize natural = NaturalSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const auto needs = [this, bar](QSize whole) {
        // A scroll bar one way takes room from the other.
        return whole +
               QSize(height() < whole.height() ? bar : 0, width() < whole.width() ? bar : 0);
    };
    const QSize before = needs(natural_);
    const QSize now = needs(natural);
    natural_ = natural;
    const QSize most = *room_ - FrameRoom();
    QSize wanted = size();
    if (width() >= before.width() && width() < now.width()) {
        wanted.setWidth(std::max(width(), std::min(now.width(), most.width())));
    }
    if (height() >= before.height() && height() < now.height()) {
        wanted.setHeight(std::max(height(), std::min(now.height(), most.height())));
    }
    if (wanted == size()) {
        return;
    }
    resize(wanted);
    if (isVisible() && screen() != nullptr) {
        const QRect free = screen()->availableGeometry();
        const QRect frame(pos(), wanted + FrameRoom());
        const QPoint over(std::max(0, frame.right() - free.right()),
                          std::max(0, frame.bottom() - free.bottom()));
        if (!over.isNull()) {
            const QPoint at = pos() - over;
            move(std::max(at.x(), free.left()), std::max(at.y(), free.top()));
        }
    }
}

void CScreenSetupDlg::LabelControls() {
    const UiTextTable table = LoadUiTextTable(ShownLanguage());
    setWindowTitle(Text(table, UI_TEXT_TITLE));
    for (const Caption& caption : kCaptionTable) {
        SetCaption(findChild<QWidget*>(ControlName(caption.id)), Text(table, caption.textIndex));
    }
    // The selectors whose items are words take the language's items and keep their
    // choices; the previews' captions follow the language too.
    GroupView* const groups[] = {language_.get(),    link_.get(),    clock_.get(),
                                 displayMode_.get(), message_.get(), simulator_.get()};
    for (GroupView* group : groups) {
        group->Relabel();
    }
    for (const auto& picture : pictures_) {
        picture->Relabel();
    }
    message_->Label();
    LabelProfileButtons();
}

void CScreenSetupDlg::ShowLanguage(int languageIndex) {
    // Nothing goes to the screen: the model relabels its values, keeping every choice.
    model_->ShowLanguage(languageIndex);
    ApplyUiTexts();
}

}  // namespace screensetup
