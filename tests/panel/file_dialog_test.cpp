// Qt's file dialog as the panel sets it up, on real widgets: the detail view's size,
// type and date columns read whole.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QTest>
#include <QTreeView>

#include <QDateTime>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/file_dialog.h"
#include "app/ui_texts.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace screensetup::testing {
namespace {

// Opens a QFileDialog on a temporary folder with known contents, lets SetUpFileDialog prepare it,
// and reads the result from the dialog's own tree view and model. The model fills in from the
// background, so each test first waits, with events running, for the expected number of rows and
// only then looks at cells. One test compares column widths with what the cells need, the other
// compares cell texts in two languages. Both point XDG_CONFIG_HOME at a temporary folder before
// the first dialog is built.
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
        SetUpFileDialog(dialog, save, kLanguageEnglish);
        dialog.show();
        // This is the object name Qt gives the detail view in its own widget dialog. A null here
        // means there is no such view, and nothing below could be measured.
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 1; }, 5000));
        // What each cell of the one row needs, as the view itself measures it.
        const auto needs = [&](int column) {
            return view->sizeHintForIndex(view->model()->index(0, column, view->rootIndex()))
                .width();
        };
        // Columns 1 to 3 are size, type and date; the name in column 0 is left out. The needs are
        // measured again on each call, because a cell's text can still change while the model
        // loads.
        const auto readable = [&] {
            for (int column = 1; column <= 3; ++column) {
                if (view->columnWidth(column) < needs(column)) {
                    return false;
                }
            }
            return true;
        };
        // A failure here does not end the test, so the loop below still runs and names the column
        // that is too narrow, with its text.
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

TEST(FileDialogTest, SizesTypesDatesAndFiltersFollowThePanelsLanguage) {
    const TempDir config;
    ASSERT_TRUE(qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string())));
    const TempDir folder;
    // 1536 bytes is 1.5 times 1024, so the size reads 1.50 in both languages and shows two
    // decimals as well as the unit.
    const auto text = folder.Write("message.txt", std::string(1536, 'x'));
    std::filesystem::create_directory(folder / "older");
    // 15 December 2026, 10:31:05 local time.
    const QDateTime modified(QDate(2026, 12, 15), QTime(10, 31, 5));
    // The time is built as local time and turned into seconds since the epoch, so the expected
    // dates hold in whatever time zone the test runs. The file clock may count from another epoch,
    // hence from_sys below.
    const std::chrono::sys_seconds at{std::chrono::seconds(modified.toSecsSinceEpoch())};
    for (const auto& file : {text, folder / "older"}) {
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(at));
    }
    const struct {
        int language;
        const char* filter;
        const char* folderType;
        const char* size;
        const char* textType;
        const char* date;
    } cases[] = {
        {kLanguageChinese, "文本文件 (*.txt)", "文件夹", "1.50 KB", "纯文本文档",
         "2026/12/15 10:31"},
        {kLanguageEnglish, "Text files (*.txt)", "Folder", "1.50 KiB", "plain text document",
         "15 Dec 2026 10:31:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dialog and its filter text are made, so that everything in this round is
        // built in one language.
        UseFileDialogLanguage(c.language);
        QFileDialog dialog(nullptr, QStringLiteral("Import"),
                           QString::fromStdString(folder.path().string()),
                           MessageFileFilter(c.language));
        SetUpFileDialog(dialog, false, c.language);
        dialog.show();
        // value(0) gives an empty string when there are no filters, so that case fails the
        // comparison and does not read past the list.
        EXPECT_EQ(dialog.nameFilters().value(0).toStdString(), c.filter);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // Looks the row up by name, so the checks do not depend on how the view sorts. A missing
        // entry gives a text such as "(no older)", which matches no expected value and shows in
        // the failure what was absent.
        const auto cell = [&](const char* name, int column) -> std::string {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                if (model->index(row, 0, view->rootIndex()).data().toString() ==
                    QLatin1String(name)) {
                    return model->index(row, column, view->rootIndex())
                        .data()
                        .toString()
                        .toStdString();
                }
            }
            return "(no " + std::string(name) + ")";
        };
        // Two rows: the text file and the folder, which stays listed although its name does not
        // match *.txt.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }, 5000));
        // Types come from a thread of the dialog's own; wait until both are in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return cell("message.txt", 2) == c.textType; }, 5000))
            << cell("message.txt", 2);
        EXPECT_EQ(cell("message.txt", 1), c.size);
        EXPECT_EQ(cell("older", 2), c.folderType);
        // The Chinese form stops at the minute while the English one shows the 5 seconds, which is
        // why the file time has seconds other than zero.
        EXPECT_EQ(cell("message.txt", 3), c.date);
    }
    // The language outlives the dialogs, so it is set back for tests that run later in this
    // process.
    UseFileDialogLanguage(kLanguageEnglish);
}

}  // namespace
}  // namespace screensetup::testing
