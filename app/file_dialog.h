// Qt's own file dialog, set up the way the panel shows it in every desktop: in the
// panel's language, in detail view, with every column wide enough to read.
#pragma once

#include <QString>

class QFileDialog;

namespace screensetup {

// Sets dialog up to open an existing file, or to name a file to save (save), with its
// size, type and date columns in language (kLanguageChinese or kLanguageEnglish).
void SetUpFileDialog(QFileDialog& dialog, bool save, int language);

// The message files' filters: "Text files (*.txt);;All files (*)".
QString MessageFileFilter(int language);

// Makes the language the one that file dialogs opened from now on take their files' type
// names in ("plain text document", "纯文本文档"): the MIME database names a type in the
// application's default locale.
void UseFileDialogLanguage(int language);

}  // namespace screensetup
