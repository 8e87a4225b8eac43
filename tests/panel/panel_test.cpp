// The panel at start, its two languages, its clock, its keys and its About box.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <map>
#include <vector>

#include "app/note_label.h"
#include "app/panel_options.h"
#include "link/hex.h"
#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

// The buttons that share one label, "apply" in English and "设置" in Chinese. A new Set button
// belongs here, or the start and language tests pass it by.
constexpr int kSetButtons[] = {IDC_SET_LINK_SETTINGS, IDC_SET_CLOCK,           IDC_SET_DISPLAY_MODE,
                               IDC_SET_TEXT_MESSAGE,  IDC_SET_PICTURE_MESSAGE, IDC_SET_LOGO,
                               IDC_SET_NO_SIGNAL};
// The selectors whose items a language change refills.
constexpr int kLanguageSelectors[] = {IDC_PROTOCOL,      IDC_DIRECTION, IDC_PC_PARITY,
                                      IDC_SCREEN_PARITY, IDC_UNIT,      IDC_STABLE_DELAY};

// The anchored pattern has to cover the whole text: \d\d:\d\d:\d\d takes 12:30:45 and refuses
// 12:30:451, which a plain search would accept.
bool Matches(const QString& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)))
        .match(text)
        .hasMatch();
}

// Finds a label by its exact text, for labels that a test does not reach through a control id. The
// colon and the spaces count too.
bool HasLabel(const QWidget& window, const char* text) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == QString::fromUtf8(text)) {
            return true;
        }
    }
    return false;
}

// Qt gives the keyboard focus to a widget only in the active window, so the tests of focus and
// keys start here. A failed ASSERT leaves this helper alone; the calling test goes on after it.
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
    EXPECT_EQ(Items(IDC_PC_PARITY), (std::vector<std::string>{"even", "odd", "none"}));
    EXPECT_EQ(Items(IDC_SCREEN_PARITY), (std::vector<std::string>{"even", "odd", "none"}));
    EXPECT_EQ(Items(IDC_UNIT), (std::vector<std::string>{"t", "kg", "No"}));
    ASSERT_EQ(Items(IDC_PORT).size(), 30u);  // the fixture lists no port of this machine
    EXPECT_EQ(Items(IDC_PORT).front(), "COM1");
    // Thirty ports, so the last one is at index 29. A shorter list has already stopped the test at
    // the size check.
    EXPECT_EQ(Items(IDC_PORT).at(29), "COM30");

    const struct {
        int id;
        const char* shown;
    } selections[] = {
        {IDC_LANGUAGE, "English"},   {IDC_PORT, "COM1"},
        {IDC_PC_BAUD, "600"},        {IDC_SCREEN_BAUD, "600"},
        {IDC_SCREEN_PARITY, "even"}, {IDC_PC_PARITY, "none"},
        {IDC_SCROLL_SPEED, "2"},     {IDC_UNIT, "kg"},
        {IDC_STABLE_DELAY, "60sec"}, {IDC_PROTOCOL, "protocol1"},
        {IDC_READING, "0.000"},      {IDC_DIRECTION, "right to left"},
    };
    for (const auto& selection : selections) {
        EXPECT_EQ(SelectorOf(selection.id)->currentText().toStdString(), selection.shown)
            << selection.id;
    }
    const struct {
        int id;
        const char* text;
    } edits[] = {{IDC_SPACING, "64"},           {IDC_LOGO_EFFECT, "100"},
                 {IDC_NO_SIGNAL_EFFECT, "100"}, {IDC_PICTURE_EFFECT, "100"},
                 {IDC_LOGO_AREA, "3"},          {IDC_NO_SIGNAL_AREA, "3"},
                 {IDC_PICTURE_AREA, "3"}};
    for (const auto& edit : edits) {
        EXPECT_EQ(Edit(edit.id)->text().toStdString(), edit.text) << edit.id;
    }
    for (const int id : {IDC_LOGO_MAKER, IDC_NO_SIGNAL_WELCOME}) {
        EXPECT_TRUE(Control<QRadioButton>(id)->isChecked()) << id;
    }
    for (const int id : {IDC_LOGO_NONE, IDC_LOGO_PICTURE, IDC_NO_SIGNAL_DASHES,
                         IDC_NO_SIGNAL_ZERO_KG, IDC_NO_SIGNAL_PICTURE}) {
        EXPECT_FALSE(Control<QRadioButton>(id)->isChecked()) << id;
    }
    for (const int id : {IDC_SHOW_DATE, IDC_SHOW_TIME, IDC_SHOW_CALENDAR}) {
        EXPECT_FALSE(Control<QCheckBox>(id)->isChecked()) << id;
    }
    // The logo and no-signal imports wait for their picture radio, which was just found unchecked.
    // The import of the picture message has no such radio and is expected enabled below.
    for (const int id : {IDC_STOP_SIMULATION, IDC_IMPORT_LOGO, IDC_IMPORT_NO_SIGNAL}) {
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    }
    for (const int id : {IDC_START_SIMULATION, IDC_IMPORT_PICTURE, IDC_SET_LINK_SETTINGS,
                         IDC_SET_CLOCK, IDC_SET_DISPLAY_MODE, IDC_SET_TEXT_MESSAGE,
                         IDC_SET_PICTURE_MESSAGE, IDC_SET_LOGO, IDC_SET_NO_SIGNAL}) {
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    }
    // The value depends on the day of the run, so the shape alone is checked. The first part may
    // have two or three digits: 26-02-28 fits, 2026-02-28 does not.
    EXPECT_TRUE(Matches(Edit(IDC_DATE)->text(), R"(\d{2,3}-\d\d-\d\d)"))
        << Edit(IDC_DATE)->text().toStdString();
    EXPECT_TRUE(Matches(Edit(IDC_TIME)->text(), R"(\d\d:\d\d:\d\d)"))
        << Edit(IDC_TIME)->text().toStdString();
    EXPECT_TRUE(panel().ClockRunning());
    // Filling the selectors at start must not pass for an operator's choice. A language choice,
    // for one, opens the port and sends a frame.
    EXPECT_TRUE(Events().empty());
}

TEST_F(PanelTest, LanguageChoiceTellsTheScreenThenRelabelsAndKeepsEverySelection) {
    // The six refilled selectors keep their positions, which is what the commands read;
    // the other selectors and the edits stay as the operator left them.
    std::map<int, int> chosen;
    for (const int id : kLanguageSelectors) {
        // The last item instead of the first, so that a refill which falls back to position 0 is
        // caught. A parity list of three items gives 2.
        chosen[id] = SelectorOf(id)->count() - 1;
        SelectorOf(id)->setCurrentIndex(chosen[id]);
    }
    // kg lies between t and No, so a refill that lands on either end of the list would show here.
    SelectorOf(IDC_UNIT)->setCurrentIndex(1);  // kg
    chosen[IDC_UNIT] = 1;
    SelectorOf(IDC_SCREEN_BAUD)->setCurrentIndex(4);
    SelectorOf(IDC_READING)->setCurrentIndex(2);
    Edit(IDC_SPACING)->setText("12");

    ChooseLanguage(0);  // 中文

    // The frame counts itself: 08 is its length in bytes. The byte before the last is the
    // selector's index, and the last is the low byte of the sum of the others: 3 x FF + 8B + 08 =
    // 390 hex, hence 90.
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"FF FF FF 8B 00 08 00 90"}));
    EXPECT_EQ(Pacing(), "W8 P500");
    EXPECT_EQ(panel().windowTitle().toStdString(), "点阵大屏幕显示设置 2.0");
    for (const int id : kSetButtons) {
        EXPECT_EQ(Button(id)->text().toStdString(), "设置") << id;
    }
    EXPECT_EQ(Items(IDC_PC_PARITY), (std::vector<std::string>{"偶校验", "奇校验", "无校验"}));
    EXPECT_EQ(Items(IDC_UNIT), (std::vector<std::string>{"吨", "公斤", "无"}));
    // The positions are compared and not the texts, since the texts have just changed from one
    // language to the other.
    for (const int id : kLanguageSelectors) {
        EXPECT_EQ(SelectorOf(id)->currentIndex(), chosen[id]) << id;
    }
    EXPECT_EQ(SelectorOf(IDC_UNIT)->currentText().toStdString(), "公斤");
    EXPECT_EQ(Control<QLabel>(IDC_LOGO_AREA_LABEL)->text().toStdString(), "精细度(1～5)：");
    EXPECT_EQ(Control<QCheckBox>(IDC_SHOW_CALENDAR)->text().toStdString(), "显示农历");
    EXPECT_EQ(panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT))->text().toStdString(),
              "导入");
    EXPECT_EQ(panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT))->text().toStdString(),
              "保存");
    EXPECT_EQ(SelectorOf(IDC_SCREEN_BAUD)->currentIndex(), 4);
    EXPECT_EQ(SelectorOf(IDC_READING)->currentIndex(), 2);
    // This selector was not touched, so it must still be at its default. Together with the two
    // above it shows that a language change neither resets nor moves the lists it does not refill.
    EXPECT_EQ(SelectorOf(IDC_PC_BAUD)->currentIndex(), 0);
    EXPECT_EQ(Edit(IDC_SPACING)->text().toStdString(), "12");

    ChooseLanguage(1);  // English

    // Index 1 for English raises the sum by one, so the last byte goes from 90 to 91.
    EXPECT_EQ(Sessions().back(), "FF FF FF 8B 00 08 01 91");
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
    EXPECT_EQ(Control<QLabel>(IDC_LOGO_AREA_LABEL)->text().toStdString(), "fineness(1~5):");
    EXPECT_EQ(Control<QCheckBox>(IDC_SHOW_CALENDAR)->text().toStdString(), "displaying week");
    EXPECT_EQ(panel().findChild<QAction*>(ControlName(ID_LOAD_MESSAGE_TEXT))->text().toStdString(),
              "Import");
    EXPECT_EQ(panel().findChild<QAction*>(ControlName(ID_SAVE_MESSAGE_TEXT))->text().toStdString(),
              "Save");
    for (const int id : kLanguageSelectors) {
        EXPECT_EQ(SelectorOf(id)->currentIndex(), chosen[id]) << id;
    }
    EXPECT_EQ(SelectorOf(IDC_UNIT)->currentText().toStdString(), "kg");
    // Never relabelled: the line beside the language selector.
    EXPECT_TRUE(HasLabel(panel(), "语言项( Language )："));
}

// The panel takes on a language only after the screen could be told. If it relabelled first, a
// failed send would leave the panel and the screen in different languages.
TEST_F(PanelTest, LanguageChoiceOnAPortThatCannotOpenChangesNoText) {
    SetPortPresent(false);

    ChooseLanguage(0);

    EXPECT_TRUE(Sessions().empty());
    // The selector goes back to the language the panel shows.
    EXPECT_EQ(SelectorOf(IDC_LANGUAGE)->currentText().toStdString(), "English");
    EXPECT_EQ(panel().windowTitle().toStdString(), "Screen Settings 2.0");
    EXPECT_EQ(Button(IDC_SET_LINK_SETTINGS)->text().toStdString(), "apply");
    EXPECT_EQ(Items(IDC_PC_PARITY), (std::vector<std::string>{"even", "odd", "none"}));
    // Positions 2, 1 and 2 are the defaults none, kg and 60sec. They are checked besides the texts
    // because a needless refill could keep the items and still lose the selection.
    EXPECT_EQ(SelectorOf(IDC_PC_PARITY)->currentIndex(), 2);
    EXPECT_EQ(SelectorOf(IDC_UNIT)->currentIndex(), 1);
    EXPECT_EQ(SelectorOf(IDC_STABLE_DELAY)->currentIndex(), 2);
    EXPECT_EQ(panel().StatusText().toStdString(), "language not sent: COM1: no such device");
}

TEST_F(PanelTest, TheLanguageSelectorHasTheKeyboardAtStartAndTabGoesFromControlToControl) {
    panel().show();
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    // Waiting for the active window comes first: until then focusWidget() may be null, and the
    // keys below are sent to whatever it returns.
    EXPECT_EQ(QApplication::focusWidget(), SelectorOf(IDC_LANGUAGE));
    // Along the top line, then into the first group; the settings' frame takes no stop.
    for (const int id : {IDC_OPEN_PROFILE, IDC_SAVE_PROFILE, IDC_SEND_ALL, IDC_PORT}) {
        // The key goes to the control that has the focus now, so the walk continues from where the
        // last step ended. One control too many or out of order fails that step and usually those
        // after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Control<QWidget>(id)) << id;
    }
}

TEST_F(PanelTest, TheWheelOverAnUnfocusedSelectorChangesNothing) {
    Selector* language = SelectorOf(IDC_LANGUAGE);
    ASSERT_FALSE(language->hasFocus());
    const QPoint middle = language->rect().center();
    // 120 is one notch of a wheel turned up, which in a combo box selects the item before. The
    // language stands at 1, so an unguarded selector would go to 0 and send a language frame; at
    // index 0 the turn could change nothing and the test would prove nothing.
    QWheelEvent turn(middle, language->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(language, &turn);

    EXPECT_EQ(language->currentIndex(), 1);
    EXPECT_TRUE(Sessions().empty());
}

// ShowLanguage sets the language without the port, unlike a choice in the selector. It has to move
// the language selector as well, and that move must not count as a choice, or a frame would go
// out.
TEST_F(PanelTest, ScreenshotLanguageRelabelsWithoutASendAndKeepsTheSelections) {
    panel().ShowLanguage(0);

    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(panel().windowTitle().toStdString(), "点阵大屏幕显示设置 2.0");
    EXPECT_EQ(SelectorOf(IDC_LANGUAGE)->currentText().toStdString(), "中文");
    EXPECT_EQ(SelectorOf(IDC_PC_PARITY)->currentText().toStdString(), "无校验");
    EXPECT_EQ(SelectorOf(IDC_UNIT)->currentText().toStdString(), "公斤");
    EXPECT_EQ(SelectorOf(IDC_STABLE_DELAY)->currentText().toStdString(), "60秒");
}

TEST_F(PanelTest, OnASmallScreenTheSettingsScrollAndEveryButtonCanBeReached) {
    auto* settings = panel().findChild<QScrollArea*>("settings");
    ASSERT_NE(settings, nullptr);
    // Both languages are fitted, as their texts differ in width and so does the room the groups
    // need.
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        panel().ShowLanguage(language);
        // 1366 x 768 at 125 % scaling, and 1280 x 720 under the virtual screen of --demo,
        // in the panel's own pixels: the window, its frame included, fits the room.
        for (const QSize room : {QSize(1093, 614), QSize(1264, 500)}) {
            panel().FitWithin(room);
            panel().show();
            // The layout and the window's frame settle while events are handled, so sizes read
            // straight after show() could be out of date.
            QApplication::processEvents();
            const QSize frame = panel().FrameRoom();
            // width() and height() leave the window frame out, so FrameRoom adds it back. With a
            // frame 16 wide, the panel itself may take at most 1077 of the 1093.
            EXPECT_LE(panel().width() + frame.width(), room.width());
            EXPECT_LE(panel().height() + frame.height(), room.height());
            // The settings' buttons scroll into view; the status line and the buttons
            // beside it stay in view.
            const auto inPanel = [this](const QWidget* widget) {
                return panel().rect().contains(
                    QRect(widget->mapTo(&panel(), QPoint()), widget->size()));
            };
            for (QPushButton* button : panel().findChildren<QPushButton*>()) {
                // A button outside the scrolled widget cannot be brought into view by scrolling,
                // so it has to be visible as it is.
                if (!settings->widget()->isAncestorOf(button)) {
                    EXPECT_TRUE(inPanel(button)) << button->objectName().toStdString();
                    continue;
                }
                // With margins of 0 the area scrolls no further than the button needs. A button
                // larger than the viewport would still fail the check below.
                settings->ensureWidgetVisible(button, 0, 0);
                // Mapped to the viewport after the scrolling, since the button's place there
                // depends on the scroll position.
                const QRect shown(button->mapTo(settings->viewport(), QPoint()), button->size());
                EXPECT_TRUE(settings->viewport()->rect().contains(shown))
                    << button->objectName().toStdString();
            }
            EXPECT_TRUE(inPanel(panel().findChild<QWidget*>("status")));
        }
        // With room, the whole panel and nothing to scroll.
        panel().FitWithin(QSize(4000, 3000));
        // Room to spare is not used up: the panel stops at its size hint and does not stretch to
        // 4000 x 3000.
        EXPECT_EQ(panel().size(), panel().sizeHint());
        // The scroll bars get their ranges from later layout events, so this is waited for and not
        // read at once.
        EXPECT_TRUE(QTest::qWaitFor([settings] {
            return settings->horizontalScrollBar()->maximum() == 0 &&
                   settings->verticalScrollBar()->maximum() == 0;
        })) << settings->horizontalScrollBar()->maximum()
            << " " << settings->verticalScrollBar()->maximum();
    }
}

// A 1366 x 768 desktop, and the same at 125 % scaling, in the panel's own pixels.
constexpr QSize kLaptop(1366, 768);
// 1366 / 1.25 is 1092.8 and 768 / 1.25 is 614.4, rounded to whole pixels.
constexpr QSize kLaptopAt125(1093, 614);

// Whether the settings have nothing to scroll sideways, and, unless only that is asked,
// nothing to scroll down either.
bool NothingToScroll(QScrollArea* settings, bool sidewaysOnly = false) {
    // A scroll bar whose maximum is 0 has no range left. The check repeats until the layout has
    // settled, and gives false if the time of qWaitFor runs out.
    return QTest::qWaitFor([settings, sidewaysOnly] {
        return settings->horizontalScrollBar()->maximum() == 0 &&
               (sidewaysOnly || settings->verticalScrollBar()->maximum() == 0);
    });
}

// The message, its apply button and the picture's buttons, which lie at the panel's right.
std::vector<QWidget*> LoopedControls(CScreenSetupDlg& panel) {
    std::vector<QWidget*> controls = {panel.findChild<QWidget*>(ControlName(IDC_MESSAGE))};
    for (const int id : {IDC_SET_TEXT_MESSAGE, IDC_SET_PICTURE_MESSAGE, IDC_IMPORT_PICTURE}) {
        controls.push_back(panel.findChild<QPushButton*>(ControlName(id)));
    }
    return controls;
}

// Whether the settings show widget whole as they are scrolled now.
bool InView(QScrollArea* settings, QWidget* widget) {
    // The widget's rectangle in the viewport's coordinates. A widget cut off by a single row of
    // pixels already counts as not in view.
    const QRect shown(widget->mapTo(settings->viewport(), QPoint()), widget->size());
    return settings->viewport()->rect().contains(shown);
}

TEST_F(PanelTest, FittedBeforeItShowsThePanelOpensWholeWhereTheScreenHoldsIt) {
    // As the program starts it: fitted to the screen's room as it is first shown, its
    // groups' layouts not yet settled.
    auto* settings = panel().findChild<QScrollArea*>("settings");
    // Fitting before show() is the point of this test. Called the other way round, the layouts
    // would have had a chance to settle first.
    panel().FitWithin(kLaptop);
    panel().show();
    ProcessEvents();
    // Four columns is the wide arrangement; the test at 125 % below expects fewer for the smaller
    // room.
    EXPECT_EQ(panel().GroupColumns(), 4);
    EXPECT_TRUE(NothingToScroll(settings)) << settings->horizontalScrollBar()->maximum() << " "
                                           << settings->verticalScrollBar()->maximum();
    for (QWidget* control : LoopedControls(panel())) {
        EXPECT_TRUE(InView(settings, control)) << control->objectName().toStdString();
    }
}

TEST_F(PanelTest, AtAScaleTheMessageAndItsButtonsAreInViewWithoutScrolling) {
    // Four columns of groups are too wide: fewer, scrolling down only, with the message
    // and the buttons beside it in view as the panel opens, in either language.
    auto* settings = panel().findChild<QScrollArea*>("settings");
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        panel().ShowLanguage(language);
        panel().FitWithin(kLaptopAt125);
        // In the second round the panel is already on the screen, so English is fitted before the
        // window opens and Chinese while it is open.
        panel().show();
        ProcessEvents();
        EXPECT_LT(panel().GroupColumns(), 4);
        const QSize frame = panel().FrameRoom();
        EXPECT_LE(panel().width() + frame.width(), kLaptopAt125.width());
        EXPECT_LE(panel().height() + frame.height(), kLaptopAt125.height());
        EXPECT_TRUE(NothingToScroll(settings, true)) << settings->horizontalScrollBar()->maximum();
        // InView judges the present scroll position, and the panel opens at the top. Setting it
        // here keeps the second round independent of the first.
        settings->verticalScrollBar()->setValue(0);
        for (QWidget* control : LoopedControls(panel())) {
            EXPECT_TRUE(InView(settings, control)) << control->objectName().toStdString();
        }
    }
}

TEST_F(PanelTest, ALanguageChangeKeepsTheWindowsSizeGrowingOnlyForTextsThatNeedMore) {
    auto* settings = panel().findChild<QScrollArea*>("settings");
    panel().FitWithin(kLaptop);
    panel().show();
    ProcessEvents();
    // The whole panel in each language, the window never smaller than before.
    for (const int language : {0, 1, 0, 1}) {
        SCOPED_TRACE(language);
        const QSize before = panel().size();
        panel().ShowLanguage(language);
        ProcessEvents();
        // expandedTo takes the larger width and the larger height, so the two sides are equal only
        // if neither shrank. From 1200 x 700 to 1190 x 720 it gives 1200 x 720, which is not the
        // new size, and the check fails.
        EXPECT_EQ(panel().size(), before.expandedTo(panel().size()));
        EXPECT_TRUE(NothingToScroll(settings)) << settings->horizontalScrollBar()->maximum() << " "
                                               << settings->verticalScrollBar()->maximum();
    }
    // A size the operator chose stays as it is.
    const QSize chosen = panel().size() + QSize(90, 40);
    panel().resize(chosen);
    for (const int language : {0, 1}) {
        panel().ShowLanguage(language);
        ProcessEvents();
        EXPECT_EQ(panel().size(), chosen) << language;
    }
    // Scrolling down already at 125 %: the window keeps its size and the arrangement.
    panel().FitWithin(kLaptopAt125);
    ProcessEvents();
    const QSize scaled = panel().size();
    const int columns = panel().GroupColumns();
    for (const int language : {0, 1}) {
        panel().ShowLanguage(language);
        ProcessEvents();
        EXPECT_EQ(panel().size(), scaled) << language;
        EXPECT_EQ(panel().GroupColumns(), columns) << language;
        EXPECT_TRUE(NothingToScroll(settings, true)) << language;
    }
}

// A text with no spaces or line breaks, to compare a note with the lines it is shown in.
QString Squeezed(QString text) {
    // The text is taken by value because remove() works in place; the caller's string stays as it
    // was.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST_F(PanelTest, TypingAMessageOfManyLinesNeverGrowsThePanel) {
    // The note under the message's preview grows with what is typed; the panel must not.
    auto* settings = panel().findChild<QScrollArea*>("settings");
    auto* note = panel().findChild<NoteLabel*>("text-preview-info");
    ASSERT_NE(note, nullptr);
    panel().FitWithin(kLaptop);
    panel().show();
    ProcessEvents();
    // Measured before anything is typed, and the yardstick for both languages and the three texts.
    const int height = note->height();
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        panel().ShowLanguage(language);
        ProcessEvents();
        for (const char* typed :
             {"two\nlines", "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine",
              "a message with every character in no font file at all\nand a line break"}) {
            // Kept before the text is set, because the preview follows later and a change of the
            // note is the sign that it has. A text added here must therefore give another note
            // than the one before it, or the wait times out.
            const QString before = note->Note();
            panel().findChild<QPlainTextEdit*>(ControlName(IDC_MESSAGE))->setPlainText(typed);
            // The note follows after the preview's pause.
            ASSERT_TRUE(QTest::qWaitFor([&] { return note->Note() != before; }, 3000)) << typed;
            ProcessEvents();
            EXPECT_EQ(note->height(), height) << typed;
            // One line break at most means two lines at most, however many lines were typed.
            EXPECT_LE(note->text().count(u'\n'), 1) << note->text().toStdString();
            // Shortened, the note ends in "…" and its tooltip holds all of it.
            EXPECT_TRUE(Squeezed(note->text()) == Squeezed(note->Note()) ||
                        note->text().endsWith(QStringLiteral("…")))
                << note->text().toStdString();
            // The tooltip may say more after the note, so its beginning is compared and not the
            // whole.
            EXPECT_TRUE(note->toolTip().startsWith(note->Note()));
            EXPECT_TRUE(NothingToScroll(settings))
                << typed << " " << settings->horizontalScrollBar()->maximum() << " "
                << settings->verticalScrollBar()->maximum();
        }
    }
}

TEST_F(PanelTest, ClockTickTakesTheControlsAndRefreshesDateAndTime) {
    // A text no clock would write, so the tick cannot replace it unnoticed.
    Edit(IDC_DATE)->setText("typed");
    Edit(IDC_SPACING)->setText("12");

    // The tick is called directly, which spares the test a wait for the real timer.
    panel().OnTimer();

    // The edits reach Values() with the tick. Until then it may still hold what the controls
    // showed before.
    EXPECT_EQ(panel().Values().displayMode.spacing, "12");
    // An edited field stays as typed until the clock is sent or the field is emptied; the
    // other one follows the clock.
    EXPECT_EQ(Edit(IDC_DATE)->text().toStdString(), "typed");
    EXPECT_TRUE(Matches(Edit(IDC_TIME)->text(), R"(\d\d:\d\d:\d\d)"))
        << Edit(IDC_TIME)->text().toStdString();
    // Emptying the field hands it back to the clock, and the next tick fills it.
    Edit(IDC_DATE)->clear();
    panel().OnTimer();
    EXPECT_TRUE(Matches(Edit(IDC_DATE)->text(), R"(\d{2,3}-\d\d-\d\d)"))
        << Edit(IDC_DATE)->text().toStdString();
    // Compared with the edits and not with a fixed text, as the time moves on. The date just
    // written must be in Values() after the same tick, not one tick later.
    EXPECT_EQ(panel().Values().clock.date, Edit(IDC_DATE)->text().toStdString());
    EXPECT_EQ(panel().Values().clock.time, Edit(IDC_TIME)->text().toStdString());
}

TEST_F(PanelTest, ClockPausesWhileTheDateOrTimeEditHasTheFocus) {
    ActivateAndShow(panel());

    Edit(IDC_TIME)->setFocus();
    EXPECT_FALSE(panel().ClockRunning());
    // The time edit loses the focus just before the date edit gains it. The clock has to be paused
    // again after that, or it would overwrite what is typed next.
    Edit(IDC_DATE)->setFocus();  // from one edit straight to the other
    EXPECT_FALSE(panel().ClockRunning());
    Edit(IDC_SPACING)->setFocus();
    EXPECT_TRUE(panel().ClockRunning());
}

TEST_F(PanelTest, ClockStaysPausedAfterASendFromTheFocusedDateEdit) {
    ActivateAndShow(panel());
    Edit(IDC_DATE)->setFocus();
    Edit(IDC_DATE)->setText("14-05-06");

    // A send that leaves the focus where it is: a button clicked by a shortcut, say.
    Button(IDC_SET_DISPLAY_MODE)->click();
    WaitForSend(panel());

    EXPECT_FALSE(panel().ClockRunning());
    EXPECT_EQ(Edit(IDC_DATE)->text().toStdString(), "14-05-06");
}

TEST_F(PanelTest, ClockStaysPausedWhileAPopUpOverTheTimeEditIsOpen) {
    ActivateAndShow(panel());
    Edit(IDC_TIME)->setFocus();
    ASSERT_FALSE(panel().ClockRunning());
    Edit(IDC_TIME)->setText("23:59:00");

    // What Qt sends the edit when its context menu opens, and when another window (a
    // message box, the file dialog) becomes active.
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // The event is sent by hand, so the edit remains Qt's focus widget and the reason alone
        // tells that the operator will be back.
        QFocusEvent leaving(QEvent::FocusOut, reason);
        QApplication::sendEvent(Edit(IDC_TIME), &leaving);
        EXPECT_FALSE(panel().ClockRunning()) << reason;
    }
    // Even a tick that comes meanwhile leaves the typed time alone.
    panel().OnTimer();
    EXPECT_EQ(Edit(IDC_TIME)->text().toStdString(), "23:59:00");

    // This time another widget takes the focus, for a reason that is neither a pop-up nor a window
    // change, and the clock goes on.
    Button(IDC_SET_CLOCK)->setFocus();  // the focus really leaves
    EXPECT_TRUE(panel().ClockRunning());
}

// One key press in one control. Qt::Key_Return is the key of the main block and Qt::Key_Enter that
// of the keypad, so a handler that knows one of them can miss the other.
struct KeyCase {
    int focus;  // the control that has the focus
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// PanelTest already derives from gtest's Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class PanelKeys : public PanelTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PanelKeys, EnterNeverEndsThePanel) {
    ActivateAndShow(panel());
    // In a dialog, Enter in a field presses the default button. Not one may be default here,
    // before the focus goes to the control under test.
    for (QPushButton* button : panel().findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
    QWidget* focus = Control<QWidget>(GetParam().focus);
    focus->setFocus();
    // A selector gets a text that is not among its items, to show further down that Enter neither
    // drops it nor swaps it for an item.
    if (auto* selector = qobject_cast<Selector*>(focus)) {
        selector->setEditText("/dev/ttyUSB9");
    }
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    WaitForSend(panel());  // a send started by the key would be seen below

    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(questionsAsked().empty());
    // Not even an opened port is allowed: the list of events must be empty, which is stricter than
    // no frame sent.
    EXPECT_TRUE(Events().empty());
    if (auto* selector = qobject_cast<Selector*>(focus)) {
        EXPECT_EQ(selector->currentText().toStdString(), "/dev/ttyUSB9");
    }
}

// Covers a plain edit with both keys, two selectors, the date edit that pauses the clock, and the
// message, where Enter is input. The keypad's key carries KeypadModifier, as it does when really
// pressed.
INSTANTIATE_TEST_SUITE_P(Keys, PanelKeys,
                         ::testing::Values(KeyCase{IDC_SPACING, Qt::Key_Enter, Qt::KeypadModifier},
                                           KeyCase{IDC_SPACING, Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{IDC_PORT, Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{IDC_PC_BAUD, Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{IDC_DATE, Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{IDC_MESSAGE, Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{IDC_MESSAGE, Qt::Key_Return,
                                                   Qt::ControlModifier}));

TEST_F(PanelTest, NoButtonLooksLikeTheDefaultOnceTheFocusLeavesAButton) {
    // A dialog makes its first button the default again whenever the focus goes from a
    // button to a field; the panel has none, so only the focused button takes Enter.
    ActivateAndShow(panel());
    Button(IDC_SET_CLOCK)->setFocus();
    // A button of a dialog becomes the default while it has the focus. This shows that the state
    // was there to be lost before the loop below looks for it.
    EXPECT_TRUE(Button(IDC_SET_CLOCK)->isDefault());
    Edit(IDC_SPACING)->setFocus();
    for (QPushButton* button : panel().findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
    QTest::keyClick(Edit(IDC_SPACING), Qt::Key_Return);
    EXPECT_TRUE(Events().empty());
    Button(IDC_SET_CLOCK)->setFocus();
    QTest::keyClick(Button(IDC_SET_CLOCK), Qt::Key_Return);
    WaitForSend(panel());
    // One session after two presses of Return: the one in the field sent nothing, the one on the
    // focused button sent the clock.
    EXPECT_EQ(Sessions().size(), 1u);
}

TEST_F(PanelTest, EnterAndCtrlEnterBreakTheMessageLineAsCrLf) {
    ActivateAndShow(panel());
    auto* message = Control<QPlainTextEdit>(IDC_MESSAGE);
    message->setFocus();
    QTest::keyClicks(message, "ab");
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, "c");
    QTest::keyClick(message, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(message, "d");

    EXPECT_TRUE(panel().isVisible());
    // The frame is 6 bytes of header, 128 of cells and 1 of sum: 135, which is the 87 hex in its
    // header. The sum is 3 x FF + 81 + 87 = 405 hex, and its low byte 05 ends the frame.
    Click(IDC_SET_TEXT_MESSAGE);
    // Eight code units, each a blank cell of 16 bytes here: a, b, CR, LF, c, CR, LF, d.
    EXPECT_EQ(Sessions(), std::vector<std::string>{
                              FormatHex(Hex("FF FF FF 81 00 87") + Repeat(0x00, 128) + Hex("05"))});
}

TEST_F(PanelTest, EscapeClosesAtOnceWhenTheMessageIsAsLastSentLoadedOrSaved) {
    ActivateAndShow(panel());
    // A line edit has no use for Escape and leaves it to its parents, so the key reaches the
    // dialog.
    QTest::keyClick(Edit(IDC_SPACING), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(panel().result(), QDialog::Rejected);
    EXPECT_TRUE(questionsAsked().empty());
}

TEST_F(PanelTest, EscapeWithAChangedMessageAsksFirst) {
    ActivateAndShow(panel());
    auto* message = Control<QPlainTextEdit>(IDC_MESSAGE);
    message->setFocus();
    QTest::keyClicks(message, "hello");

    // The answer is set before the key, because the question comes up while the key is being
    // handled.
    AnswerQuestions(false);  // Cancel: the panel stays with the text
    QTest::keyClick(message, Qt::Key_Escape);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(questionsAsked(), std::vector<Question>{Question::CloseUnsavedMessage});
    EXPECT_EQ(message->toPlainText().toStdString(), "hello");

    // Once sent, the text is no longer at risk: Escape closes without a question.
    Click(IDC_SET_TEXT_MESSAGE);
    QTest::keyClick(message, Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    // Still the one question from the first Escape; the second one added none.
    EXPECT_EQ(questionsAsked().size(), 1u);
}

TEST_F(PanelTest, ClosingWithAChangedMessageClosesWhenTheAnswerIsClose) {
    ActivateAndShow(panel());
    // A text set by the program counts as a change just as typing does, and close() leads to the
    // same question as Escape.
    Control<QPlainTextEdit>(IDC_MESSAGE)->setPlainText("unsaved");
    AnswerQuestions(true);
    panel().close();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(questionsAsked(), std::vector<Question>{Question::CloseUnsavedMessage});
}

TEST_F(PanelTest, AboutItemSitsBelowASeparatorAndF1ShowsTheAboutBox) {
    // The menu belongs to the caller and goes with the pointer at the end of the test. Its texts
    // are Chinese although the panel is in English here.
    const std::unique_ptr<QMenu> menu = panel().CreatePanelMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->isSeparator());
    EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "关于 VORANT(&A)...");

    ActivateAndShow(panel());
    QString caption;
    QString text;
    QString button;
    // Queued before F1 because the About box is modal: the key press does not return until the box
    // is closed. The timer fires inside the box's own event loop, reads the texts and presses the
    // button; without it the test would hang.
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        // The texts are copied out before the click, as the box and its widgets may be gone once
        // it has closed.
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

// Needs no panel, as the options are parsed from a list of strings. The rows fix how options
// depend on each other: --virtual-screen needs --demo, --language needs --screenshot, and --demo
// and --screenshot exclude one another.
TEST(PanelOptions, CommandLine) {
    const struct {
        QStringList arguments;
        // In a row with false here the columns that follow are mere filler; the loop leaves the
        // row before it reads them.
        bool valid;
        const char* screenshot;
        // The index of the language selector: 0 for zh, 1 for en and also when no language is
        // given.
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
        // The folder is optional, so an absent one is compared as an empty text.
        EXPECT_EQ(parsed.options.fontFolder.value_or("").string(), c.fonts) << name;
        EXPECT_EQ(parsed.options.demo, c.demo) << name;
        EXPECT_EQ(parsed.options.virtualScreenProgram.toStdString(), c.virtualScreen) << name;
    }
}

}  // namespace
}  // namespace screensetup::testing
