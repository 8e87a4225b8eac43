// The text message group: its Set button, loading and saving the message as a text file,
// and the preview of the message as the font files draw it.
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <optional>
#include <system_error>

#include "app/message_edit.h"
#include "app/qt_text.h"
#include "app/screen_setup_dlg.h"
#include "link/command_frame.h"
#include "text/font_folder.h"
#include "text/message_file.h"
#include "widgets/dot_matrix.h"

namespace screensetup {

void CScreenSetupDlg::OnSendTextMessage() {
    StartSend(PanelCommand::TextMessage);
}

std::filesystem::path CScreenSetupDlg::FontFolder() const {
    std::error_code error;
    std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    const std::filesystem::path programDir = ToPath(QCoreApplication::applicationDirPath());
    return ChooseFontFolder(setup_.fontFolder, workingDirectory, InstalledFontFolders(programDir));
}

void CScreenSetupDlg::OnLoadMessageText() {
    if (Sending()) {
        return;
    }
    const QString file = ChooseFile(FileChoice::OpenMessage);
    if (file.isEmpty()) {
        return;
    }
    const std::optional<std::u16string> text = LoadMessageText(ToPath(file));
    if (!text) {
        SetStatus(UiText(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)));
        return;
    }
    // Only the message changes: the other controls keep what the operator set since the
    // last tick, rather than going back to the values that tick stored.
    UpdateData(true);
    model_->Values().message.text = *text;
    message_->SetMessageText(QString::fromStdU16String(*text));
    model_->MessageSettled();
    SetStatus(UiText(UI_TEXT_LOADED).arg(FileName(file)));
}

void CScreenSetupDlg::OnSaveMessageText() {
    if (Sending()) {
        return;
    }
    const QString file = ChooseFile(FileChoice::SaveMessage);
    if (file.isEmpty()) {
        return;
    }
    // The text the edit shows, also when the clock has not copied it yet.
    UpdateData(true);
    std::string why;
    if (!SaveMessageText(ToPath(file), model_->Values().message.text, &why)) {
        // The reason (a read-only file, a planted link) comes from the file layer.
        SetStatus(UiText(UI_TEXT_FILE_UNUSABLE).arg(FileName(file)) + QStringLiteral(": ") +
                  QString::fromStdString(why));
        return;
    }
    model_->MessageSettled();
    SetStatus(UiText(UI_TEXT_SAVED).arg(FileName(file)));
}

void CScreenSetupDlg::ShowTextPreview() {
    textPreviewDelay_->stop();
    model_->Values().message.text = message_->MessageText().toStdU16String();
    model_->SetFontFolder(FontFolder());
    const PanelModel::TextPreview preview = model_->BuildTextPreview();
    const CommandFrame& frame = preview.built.outcome.frame;
    if (preview.built.outcome.built() && frame.size() >= kFrameOverhead) {
        // The cells lie between the header and the checksum, two bytes a column.
        textPreview_->ShowColumns(frame.data() + kFrameHeaderSize, frame.size() - kFrameOverhead);
    } else {
        textPreview_->ShowColumns(nullptr, 0);
    }
    textPreviewInfo_->setText(FromUtf8(preview.line));
    // The tooltip also says what is wrong with the first unusable glyph record.
    textPreviewInfo_->setToolTip(FromUtf8(preview.tooltip));
    // The strip sits in a scroll area, which leaves its size to it.
    textPreview_->resize(textPreview_->sizeHint());
}

}  // namespace screensetup
