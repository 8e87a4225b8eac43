// The panel at start, its two languages, its clock, its keys and its About box.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/panel_options.h"
#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

constexpr int kSetButtons[] = {1017, 1018, 1019, 1020, 1021, 1036, 1037};
// The selectors whose items a language change refills.
constexpr int kLanguageSelectors[] = {1026, 1030, 1004, 1011, 1025, 1031};

bool Matches(const QString& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)))
        .match(text)
        .hasMatch();
}

bool HasLabel(const QWidget& window, const char* text) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == QString::fromUtf8(text)) {
            return true;
        }
    }
    return false;
}

void ActivateAndShow(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(PanelTest, StartsInEnglishWithTheDefaultsAndSendsNothing) {
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
    for (const int id : kSetButtons) {
        EXPECT_EQ(Button(id)->text().toStdString(), "apply") << id;
    }
    EXPECT_EQ(Items(1004), (std::vector<std::string>{"odd", "even", "none"}));
    EXPECT_EQ(Items(1011), (std::vector<std::string>{"odd", "even", "none"}));
    EXPECT_EQ(Items(1025), (std::vector<std::string>{"t", "kg", "No"}));
    ASSERT_EQ(Items(1001).size(), 30u);  // the fixture lists no port of this machine
    EXPECT_EQ(Items(1001).front(), "COM1");
    EXPECT_EQ(Items(1001).at(29), "COM30");

    const struct {
        int id;
        const char* shown;
    } selections[] = {
        {1113, "English"}, {1001, "COM1"},      {1002, "600"},   {1003, "600"},
        {1011, "odd"},     {1004, "none"},      {1010, "2"},     {1025, "kg"},
        {1031, "60sec"},   {1026, "protocol1"}, {1029, "0.000"}, {1030, "right to left"},
    };
    for (const auto& selection : selections) {
        EXPECT_EQ(SelectorOf(selection.id)->currentText().toStdString(), selection.shown)
            << selection.id;
    }
    const struct {
        int id;
        const char* text;
    } edits[] = {{1032, "64"}, {1093, "100"}, {1092, "100"}, {1096, "100"},
                 {1095, "3"},  {1094, "3"},   {1097, "3"}};
    for (const auto& edit : edits) {
        EXPECT_EQ(Edit(edit.id)->text().toStdString(), edit.text) << edit.id;
    }
    for (const int id : {1085, 1081}) {
        EXPECT_TRUE(Control<QRadioButton>(id)->isChecked()) << id;
    }
    for (const int id : {1086, 1079, 1082, 1083, 1084}) {
        EXPECT_FALSE(Control<QRadioButton>(id)->isChecked()) << id;
    }
    for (const int id : {1027, 1066, 1028}) {
        EXPECT_FALSE(Control<QCheckBox>(id)->isChecked()) << id;
    }
    for (const int id : {1024, 1080, 1087}) {
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    }
    for (const int id : {1022, 1091, 1017, 1018, 1019, 1020, 1021, 1036, 1037}) {
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Matches(Edit(1014)->text(), R"(\d{2,3}-\d\d-\d\d)"))
        << Edit(1014)->text().toStdString();
    EXPECT_TRUE(Matches(Edit(1013)->text(), R"(\d\d:\d\d:\d\d)"))
        << Edit(1013)->text().toStdString();
    EXPECT_TRUE(panel().ClockRunning());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PanelTest, LanguageChoiceTellsTheScreenThenRelabelsAndResetsTheSixSelectors) {
    // Selections outside the six and the edits stay as the operator left them.
    SelectorOf(1003)->setCurrentIndex(4);
    SelectorOf(1029)->setCurrentIndex(2);
    Edit(1032)->setText("12");

    SelectorOf(1113)->setCurrentIndex(0);  // 中文

    EXPECT_EQ(Sessions(), (std::vector<std::string>{"FF FF FF 8B 00 08 00 90"}));
    EXPECT_EQ(Pacing(), "W8 P500");
    EXPECT_EQ(panel().windowTitle().toStdString(), "点阵大屏幕显示设置 2.0");
    for (const int id : kSetButtons) {
        EXPECT_EQ(Button(id)->text().toStdString(), "设置") << id;
    }
    EXPECT_EQ(Items(1004), (std::vector<std::string>{"偶校验", "奇校验", "无校验"}));
    EXPECT_EQ(Items(1025), (std::vector<std::string>{"吨", "公斤", "无"}));
    for (const int id : kLanguageSelectors) {
        EXPECT_EQ(SelectorOf(id)->currentIndex(), 0) << id;
    }
    EXPECT_EQ(Control<QLabel>(1103)->text().toStdString(), "精细度(1～5)：");
    EXPECT_EQ(Control<QCheckBox>(1028)->text().toStdString(), "显示农历");
    EXPECT_EQ(panel().findChild<QAction*>("1034")->text().toStdString(), "导入");
    EXPECT_EQ(panel().findChild<QAction*>("1033")->text().toStdString(), "保存");
    EXPECT_EQ(SelectorOf(1003)->currentIndex(), 4);
    EXPECT_EQ(SelectorOf(1029)->currentIndex(), 2);
    EXPECT_EQ(SelectorOf(1002)->currentIndex(), 0);
    EXPECT_EQ(Edit(1032)->text().toStdString(), "12");

    SelectorOf(1113)->setCurrentIndex(1);  // English

    EXPECT_EQ(Sessions().back(), "FF FF FF 8B 00 08 01 91");
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
    EXPECT_EQ(Control<QLabel>(1103)->text().toStdString(), "fineness(1~50):");
    EXPECT_EQ(Control<QCheckBox>(1028)->text().toStdString(), "displaying week");
    EXPECT_EQ(panel().findChild<QAction*>("1034")->text().toStdString(), "Import");
    EXPECT_EQ(panel().findChild<QAction*>("1033")->text().toStdString(), "Save");
    EXPECT_EQ(SelectorOf(1025)->currentText().toStdString(), "t");
    // Never relabelled: the line beside the language selector.
    EXPECT_TRUE(HasLabel(panel(), "语言项( Language )："));
}

TEST_F(PanelTest, LanguageChoiceOnAPortThatCannotOpenChangesNoText) {
    SetPortPresent(false);

    SelectorOf(1113)->setCurrentIndex(0);

    EXPECT_TRUE(Sessions().empty());
    EXPECT_EQ(SelectorOf(1113)->currentText().toStdString(), "中文");
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
    EXPECT_EQ(Button(1017)->text().toStdString(), "apply");
    EXPECT_EQ(Items(1004), (std::vector<std::string>{"odd", "even", "none"}));
    EXPECT_EQ(SelectorOf(1004)->currentIndex(), 2);
    EXPECT_EQ(SelectorOf(1025)->currentIndex(), 1);
    EXPECT_EQ(SelectorOf(1031)->currentIndex(), 2);
    EXPECT_EQ(panel().StatusText().toStdString(), "not sent: COM1: no such device");
}

TEST_F(PanelTest, TheWheelOverAnUnfocusedSelectorChangesNothing) {
    Selector* language = SelectorOf(1113);
    ASSERT_FALSE(language->hasFocus());
    const QPoint middle = language->rect().center();
    QWheelEvent turn(middle, language->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(language, &turn);

    EXPECT_EQ(language->currentIndex(), 1);
    EXPECT_TRUE(Sessions().empty());
}

TEST_F(PanelTest, ScreenshotLanguageRelabelsWithoutASendAndKeepsTheSelections) {
    panel().ShowLanguage(0);

    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(panel().windowTitle().toStdString(), "点阵大屏幕显示设置 2.0");
    EXPECT_EQ(SelectorOf(1113)->currentText().toStdString(), "中文");
    EXPECT_EQ(SelectorOf(1004)->currentText().toStdString(), "无校验");
    EXPECT_EQ(SelectorOf(1025)->currentText().toStdString(), "公斤");
    EXPECT_EQ(SelectorOf(1031)->currentText().toStdString(), "60秒");
}

TEST_F(PanelTest, ClockTickTakesTheControlsAndRefreshesDateAndTime) {
    Edit(1014)->setText("typed");
    Edit(1032)->setText("12");

    panel().OnTimer();

    EXPECT_EQ(panel().Values().spacing.toStdString(), "12");
    EXPECT_TRUE(Matches(Edit(1014)->text(), R"(\d{2,3}-\d\d-\d\d)"))
        << Edit(1014)->text().toStdString();
    EXPECT_EQ(panel().Values().date, Edit(1014)->text());
    EXPECT_EQ(panel().Values().time, Edit(1013)->text());
}

TEST_F(PanelTest, ClockPausesWhileTheDateOrTimeEditHasTheFocus) {
    ActivateAndShow(panel());

    Edit(1013)->setFocus();
    EXPECT_FALSE(panel().ClockRunning());
    Edit(1014)->setFocus();  // from one edit straight to the other
    EXPECT_FALSE(panel().ClockRunning());
    Edit(1032)->setFocus();
    EXPECT_TRUE(panel().ClockRunning());
}

TEST_F(PanelTest, ClockStaysPausedAfterASendFromTheFocusedDateEdit) {
    ActivateAndShow(panel());
    Edit(1014)->setFocus();
    Edit(1014)->setText("14-05-06");

    // Some sends start without taking the focus: a mouse wheel over the language selector.
    SelectorOf(1113)->setCurrentIndex(0);

    EXPECT_FALSE(panel().ClockRunning());
    EXPECT_EQ(Edit(1014)->text().toStdString(), "14-05-06");
}

struct ClosingKey {
    int focus;  // the control that has the focus
    Qt::Key key;
    QDialog::DialogCode result;
};

class PanelKeys : public PanelTest, public ::testing::WithParamInterface<ClosingKey> {};

TEST_P(PanelKeys, EnterAndEscapeEndThePanel) {
    ActivateAndShow(panel());
    QWidget* focus = Control<QWidget>(GetParam().focus);
    focus->setFocus();
    Control<QPlainTextEdit>(1005)->setPlainText("ab");

    QTest::keyClick(focus, GetParam().key);

    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(panel().result(), GetParam().result);
    // Enter breaks no line in the message.
    EXPECT_EQ(Control<QPlainTextEdit>(1005)->toPlainText().toStdString(), "ab");
    EXPECT_TRUE(Events().empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, PanelKeys,
                         ::testing::Values(ClosingKey{1005, Qt::Key_Return, QDialog::Accepted},
                                           ClosingKey{1032, Qt::Key_Enter, QDialog::Accepted},
                                           ClosingKey{1002, Qt::Key_Return, QDialog::Accepted},
                                           ClosingKey{1005, Qt::Key_Escape, QDialog::Rejected}));

TEST_F(PanelTest, AboutItemSitsBelowASeparatorAndF1ShowsTheAboutBox) {
    const std::unique_ptr<QMenu> menu = panel().CreatePanelMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->isSeparator());
    EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "关于 VORANT(&A)...");

    ActivateAndShow(panel());
    QString caption;
    QString text;
    QString button;
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        text = about->findChild<QLabel*>("aboutText")->text();
        auto* ok = about->findChild<QPushButton*>("1");
        button = ok->text();
        ok->click();
    });
    QTest::keyClick(&panel(), Qt::Key_F1);

    EXPECT_EQ(caption.toStdString(), "关于 VORANT");
    EXPECT_EQ(text.toStdString(), "VORANT 1.0 版");
    EXPECT_EQ(button.toStdString(), "确定");
    EXPECT_TRUE(panel().isVisible());
}

TEST(PanelOptions, CommandLine) {
    const struct {
        QStringList arguments;
        bool valid;
        const char* screenshot;
        int language;
        const char* fonts;
        bool demo;
        const char* virtualScreen;
    } cases[] = {
        {{}, true, "", 1, "", false, ""},
        {{"--screenshot", "p.png"}, true, "p.png", 1, "", false, ""},
        {{"--screenshot", "p.png", "--language", "zh"}, true, "p.png", 0, "", false, ""},
        {{"--screenshot", "p.png", "--language", "en"}, true, "p.png", 1, "", false, ""},
        {{"--fonts", "glyphs"}, true, "", 1, "glyphs", false, ""},
        {{"--demo"}, true, "", 1, "", true, ""},
        {{"--demo", "--virtual-screen", "vs"}, true, "", 1, "", true, "vs"},
        {{"--virtual-screen", "vs"}, false, "", 1, "", false, ""},
        {{"--demo", "--screenshot", "p.png"}, false, "", 1, "", false, ""},
        {{"--screenshot", "p.png", "--language", "fr"}, false, "", 1, "", false, ""},
        {{"--language", "zh"}, false, "", 1, "", false, ""},
        {{"--screenshot"}, false, "", 1, "", false, ""},
        {{"stray"}, false, "", 1, "", false, ""},
        {{"--bogus"}, false, "", 1, "", false, ""},
    };
    for (const auto& c : cases) {
        const ParsedPanelOptions parsed =
            ParsePanelOptions(QStringList{"screensetup"} + c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error.isEmpty(), c.valid) << name << ": " << parsed.error.toStdString();
        if (!c.valid) {
            continue;
        }
        EXPECT_EQ(parsed.options.screenshotFile.toStdString(), c.screenshot) << name;
        EXPECT_EQ(parsed.options.screenshotLanguage, c.language) << name;
        EXPECT_EQ(parsed.options.fontFolder.value_or("").string(), c.fonts) << name;
        EXPECT_EQ(parsed.options.demo, c.demo) << name;
        EXPECT_EQ(parsed.options.virtualScreenProgram.toStdString(), c.virtualScreen) << name;
    }
}

}  // namespace
}  // namespace screensetup::testing
