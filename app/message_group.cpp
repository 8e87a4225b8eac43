// The text message group: the message edit, loading and saving the message as a text
// file, and the preview of the message as the font files draw it.
#include <QAction>
#include <QLabel>
#include <QTimer>

#include <optional>
#include <utility>

#include "app/control_ids.h"
#include "app/message_edit.h"
#include "app/panel_groups.h"
#include "app/qt_text.h"
#include "link/command_frame.h"
#include "text/message_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {

MessageView::MessageView(PanelModel& model, PanelHost& host,
                         std::function<std::filesystem::path()> fontFolder)
    : GroupView(model),
      message(NamedControl(new MessageEdit, IDC_MESSAGE)),
      preview(new DotMatrix(64)),
      previewInfo(new QLabel),
      load(NamedControl(new QAction(message), ID_LOAD_MESSAGE_TEXT)),
      save(NamedControl(new QAction(message), ID_SAVE_MESSAGE_TEXT)),
      host_(host),
      fontFolder_(std::move(fontFolder)),
      previewDelay_(new QTimer(this)) {
    preview->setObjectName(QStringLiteral("text-preview"));
    previewInfo->setObjectName(QStringLiteral("text-preview-info"));
    connect(message, &QPlainTextEdit::textChanged, this, [this] {
        if (!Showing()) {
            model_.Values().message.text = message->MessageText().toStdU16String();
        }
    });
    AddShow([this] {
        const std::u16string& text = model_.Values().message.text;
        if (message->MessageText().toStdU16String() != text) {
            message->SetMessageText(QString::fromStdU16String(text));
        }
    });

    previewDelay_->setSingleShot(true);
    previewDelay_->setInterval(kTextPreviewDelayMs);
    connect(previewDelay_, &QTimer::timeout, this, &MessageView::ShowPreview);
    connect(message, &QPlainTextEdit::textChanged, previewDelay_, qOverload<>(&QTimer::start));

    // Commands 1033 and 1034: no button, reached from the message edit's menu and keys.
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(load, &QAction::triggered, this, &MessageView::Load);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &MessageView::Save);
    message->SetExtraActions({load, save});
    Show();
}

void MessageView::Label() {
    load->setText(Text(UI_TEXT_IMPORT));
    save->setText(Text(UI_TEXT_SAVE));
    ShowPreview();  // the preview's line follows the language too
}

void MessageView::Load() {
    if (model_.Sending()) {
        return;
    }
    const QString file = host_.ChooseFile(FileChoice::OpenMessage);
    if (file.isEmpty()) {
        return;
    }
    const std::optional<std::u16string> text = LoadMessageText(ToPath(file));
    if (!text) {
        host_.SetStatus(Text(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)));
        return;
    }
    // Only the message changes: the other groups keep what the operator set.
    model_.Values().message.text = *text;
    Show();
    model_.MessageSettled();
    host_.SetStatus(Text(UI_TEXT_LOADED).arg(FileName(file)));
}

void MessageView::Save() {
    if (model_.Sending()) {
        return;
    }
    const QString file = host_.ChooseFile(FileChoice::SaveMessage);
    if (file.isEmpty()) {
        return;
    }
    std::string why;
    if (!SaveMessageText(ToPath(file), model_.Values().message.text, &why)) {
        // The reason (a read-only file, a planted link) comes from the file layer.
        host_.SetStatus(Text(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)) + QStringLiteral(": ") +
                        QString::fromStdString(why));
        return;
    }
    model_.MessageSettled();
    host_.SetStatus(Text(UI_TEXT_SAVED).arg(FileName(file)));
}

void MessageView::ShowPreview() {
    previewDelay_->stop();
    model_.SetFontFolder(fontFolder_());
    const PanelModel::TextPreview shown = model_.BuildTextPreview();
    const CommandFrame& frame = shown.built.outcome.frame;
    if (shown.built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        preview->ShowColumns(frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
    } else {
        preview->ShowColumns(nullptr, 0);
    }
    previewInfo->setText(FromUtf8(shown.line));
    // The tooltip also says what is wrong with the first unusable glyph record.
    previewInfo->setToolTip(FromUtf8(shown.tooltip));
    // The strip sits in a scroll area, which leaves its size to it.
    preview->resize(preview->sizeHint());
}

}  // namespace screensetup
