// Qt's own file dialog, set up the way the panel shows it in every desktop: in the
// panel's language, in detail view, with every column wide enough to read.
#pragma once

class QFileDialog;

namespace screensetup {

// Sets dialog up to open an existing file, or to name a file to save (save).
void SetUpFileDialog(QFileDialog& dialog, bool save);

}  // namespace screensetup
