// Qt's file dialog as the panel sets it up, on real widgets: the detail view's size,
// type and date columns read whole.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QTest>
#include <QTreeView>

#include <string>

#include "app/file_dialog.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

TEST(FileDialogTest, EveryColumnIsWideEnoughForItsContents) {
    // A settings folder of the test's own: the dialog restores the column widths it last
    // saved, and must neither meet the user's nor leave its own there.
    const TempDir config;
    ASSERT_TRUE(qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string())));
    const TempDir folder;
    folder.Write("logo.bmp", MakeBmp24(64, 16, [](int, int) { return kWhite; }));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QFileDialog dialog(nullptr, QStringLiteral("Import"),
                           QString::fromStdString(folder.path().string()),
                           QStringLiteral("Pictures (*.bmp)"));
        SetUpFileDialog(dialog, save);
        dialog.show();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 1; }, 5000));
        // What each cell of the one row needs, as the view itself measures it.
        const auto needs = [&](int column) {
            return view->sizeHintForIndex(view->model()->index(0, column, view->rootIndex()))
                .width();
        };
        const auto readable = [&] {
            for (int column = 1; column <= 3; ++column) {
                if (view->columnWidth(column) < needs(column)) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(readable, 2000));
        for (int column = 1; column <= 3; ++column) {
            EXPECT_GE(view->columnWidth(column), needs(column))
                << "column " << column << ": "
                << view->model()
                       ->index(0, column, view->rootIndex())
                       .data()
                       .toString()
                       .toStdString();
        }
    }
}

}  // namespace
}  // namespace screensetup::testing
