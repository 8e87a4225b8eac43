#include "app/file_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include <string_view>

#include "app/ui_texts.h"

namespace screensetup {
namespace {

enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

QString Extra(int language, ExtraTextIndex index) {
    const std::string_view text = ExtraUiText(language, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLocale LocaleOf(int language) {
    // English keeps the dates Qt shows without a system language: "15 Dec 2026 10:31:05".
    return language == kLanguageChinese ? QLocale(QLocale::Chinese, QLocale::China) : QLocale::c();
}

// The file system model's size and date columns follow the system's language and its
// folders' type is English wherever Qt's translations lack it; these say them in the
// panel's language instead.
class ColumnsInLanguage : public QIdentityProxyModel {
  public:
    ColumnsInLanguage(int language, QObject* parent)
        : QIdentityProxyModel(parent), language_(language), locale_(LocaleOf(language)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == kName) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
            case kSize:
                return folder ? QString() : Size(files->size(source));
            case kType:
                return folder ? Extra(language_, EXTRA_TEXT_FOLDER)
                              : QIdentityProxyModel::data(index, role);
            case kDate:
                return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }

  private:
    // Binary units, as Qt counts them: "500 bytes", "1.50 KiB" ("500 字节", "1.50 KB").
    QString Size(qint64 bytes) const {
        if (bytes < 1024) {
            return Extra(language_, EXTRA_TEXT_BYTES).arg(bytes);
        }
        double value = static_cast<double>(bytes) / 1024;
        ExtraTextIndex unit = EXTRA_TEXT_KIB;
        for (const ExtraTextIndex larger : {EXTRA_TEXT_MIB, EXTRA_TEXT_GIB}) {
            if (value < 1024) {
                break;
            }
            value /= 1024;
            unit = larger;
        }
        return Extra(language_, unit).arg(locale_.toString(value, 'f', 2));
    }

    int language_;
    QLocale locale_;
};

}  // namespace

void SetUpFileDialog(QFileDialog& dialog, bool save, int language) {
    // Qt's own dialog in every desktop, so it speaks the panel's language; it leaves
    // the working directory alone and returns the full path.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ColumnsInLanguage(language, &dialog));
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

QString MessageFileFilter(int language) {
    return QStringLiteral("%1 (*.txt);;%2 (*)")
        .arg(Extra(language, EXTRA_TEXT_TEXT_FILES), Extra(language, EXTRA_TEXT_ALL_FILES));
}

void UseFileDialogLanguage(int language) {
    QLocale::setDefault(LocaleOf(language));
}

}  // namespace screensetup
