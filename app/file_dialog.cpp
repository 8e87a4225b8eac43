#include "app/file_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace screensetup {

void SetUpFileDialog(QFileDialog& dialog, bool save) {
    // Qt's own dialog in every desktop, so it speaks the panel's language; it leaves
    // the working directory alone and returns the full path.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.resize(dialog.fontMetrics().averageCharWidth() * 130,
                  dialog.fontMetrics().height() * 28);
    // The dialog sizes its size, type and date columns for short English samples, so a
    // type such as "Windows BMP image" or a date with seconds was cut. They now take
    // what their contents need, and the name column the rest.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

}  // namespace screensetup
