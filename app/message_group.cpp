// The text message group: the message edit, its load and save commands (the presenter
// loads and saves), and the preview of the message as the font files draw it.
#include <QAction>
#include <QLabel>

#include "app/control_ids.h"
#include "app/message_edit.h"
#include "app/note_label.h"
#include "app/panel_groups.h"
#include "app/qt_text.h"
#include "link/command_frame.h"
#include "widgets/dot_matrix.h"

namespace screensetup {

MessageView::MessageView(PanelModel& model, PanelHost& host)
    : GroupView(model),
      message(NamedControl(new MessageEdit, IDC_MESSAGE)),
      preview(new DotMatrix(64)),
      previewInfo(new NoteLabel(2)),
      load(NamedControl(new QAction(message), ID_LOAD_MESSAGE_TEXT)),
      save(NamedControl(new QAction(message), ID_SAVE_MESSAGE_TEXT)),
      host_(host) {
    preview->setObjectName(QStringLiteral("text-preview"));
    previewInfo->setObjectName(QStringLiteral("text-preview-info"));
    // Every change goes to the presenter, which draws the preview after a pause.
    connect(message, &QPlainTextEdit::textChanged, this, [this] {
        if (!Showing()) {
            host_.Presenter().MessageEdited(message->MessageText().toStdU16String());
        }
    });
    AddShow([this] {
        const std::u16string& text = model_.Values().message.text;
        const std::u16string shown = message->MessageText().toStdU16String();
        // The edit may hold a line break as typed; the model holds it as it is sent.
        if (PanelPresenter::WithPanelLineBreaks(shown) != text) {
            message->SetMessageText(QString::fromStdU16String(text));
        }
    });

    // Commands 1033 and 1034: no button, reached from the message edit's menu and keys.
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(load, &QAction::triggered, this, [this] { host_.Presenter().LoadMessage(); });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { host_.Presenter().SaveMessage(); });
    message->SetExtraActions({load, save});
    Show();
}

void MessageView::Label() {
    load->setText(Text(UI_TEXT_IMPORT));
    save->setText(Text(UI_TEXT_SAVE));
    ShowPreview();  // the preview's line follows the language too
}

void MessageView::ShowPreview() {
    const PanelModel::TextPreview shown = model_.BuildTextPreview();
    const CommandFrame& frame = shown.built.outcome.frame;
    if (shown.built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        preview->ShowColumns(frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
    } else {
        preview->ShowColumns(nullptr, 0);
    }
    // The tooltip holds the whole line, and what is wrong with the first unusable glyph
    // record.
    previewInfo->SetNote(FromUtf8(shown.line), FromUtf8(shown.tooltip));
    // The strip sits in a scroll area, which leaves its size to it.
    preview->resize(preview->sizeHint());
}

}  // namespace screensetup
