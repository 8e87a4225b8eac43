// The virtual screen's window, drawn offscreen: pictures land on the dot matrices as
// lit dots, the weight and the log follow the events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

#include "decoder/frame_decoder.h"
#include "link/command_frame.h"
#include "link/settings_frames.h"
#include "picture/picture_slots.h"
#include "simulator/indicator_frames.h"
#include "tests/support/qt_application.h"
#include "tools/virtual-screen/event_log.h"
#include "tools/virtual-screen/screen_window.h"

namespace screensetup::virtual_screen {
namespace {

// The initialiser runs before main, so googletest knows the environment before the first test and
// can set it up ahead of any widget, which Qt requires. Googletest owns the object and deletes it;
// the pointer kept here must not be.
const auto* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new testing::QtApplication<QApplication>);

// A picture with the single lit dot (column, row): its bit is 0, all others 1.
PictureSlot OneDot(int column, int row) {
    PictureSlot slot;
    slot.picture.fill(0xFF);
    // Each column takes two bytes, rows 0-7 in the first and 8-15 in the second, with the lowest
    // bit for the upper row. Dot (3, 5) clears bit 5 of byte 6, leaving 0xDF; dot (63, 15) clears
    // bit 7 of byte 127.
    slot.picture[static_cast<std::size_t>(2 * column + row / 8)] &=
        static_cast<std::uint8_t>(~(1u << (row % 8)));
    slot.ready = true;
    return slot;
}

// Each call has its own decoder, so no bytes carry over and a frame must be passed whole.
void Show(ScreenWindow& window, const std::vector<std::uint8_t>& bytes) {
    FrameDecoder decoder;
    for (const auto& event : decoder.Feed(bytes)) {
        window.Show(event, "12:00:00.000");
    }
}

// grab() renders the widget at once, without waiting for a paint event. The cast is unchecked:
// matrix must really be a DotMatrix. The centre is in widget coordinates, which match image pixels
// at a device pixel ratio of 1.
QColor DotColour(QWidget* matrix, int column, int row) {
    const QImage image = matrix->grab().toImage();
    const QPointF centre = static_cast<DotMatrix*>(matrix)->DotCentre(column, row);
    return image.pixelColor(centre.toPoint());
}

TEST(ScreenWindowTest, PicturesAreLitDotsAndTheWeightAndLogFollowTheEvents) {
    ScreenWindow window(64, "/dev/pts/test");
    window.show();
    QWidget* message = window.findChild<QWidget*>("message");
    QWidget* logo = window.findChild<QWidget*>("logo");
    auto* weight = window.findChild<QLabel*>("weight");
    auto* log = window.findChild<QTableWidget*>("log");
    ASSERT_TRUE(message && logo && weight && log);

    Show(window, BuildPictureMessageFrame(OneDot(3, 5)));
    EXPECT_EQ(DotColour(message, 3, 5), kLitColour);
    // The neighbours to the right and below must stay dark, which catches a shifted or oversized
    // dot.
    EXPECT_EQ(DotColour(message, 4, 5), kDarkColour);
    EXPECT_EQ(DotColour(message, 3, 6), kDarkColour);

    // The logo's picture shows only in the picture mode.
    Show(window, BuildLogoFrame(LOGO_PICTURE, OneDot(63, 15)));
    EXPECT_EQ(DotColour(logo, 63, 15), kLitColour);
    Show(window, BuildLogoFrame(LOGO_NONE, OneDot(63, 15)));
    EXPECT_EQ(DotColour(logo, 63, 15), kDarkColour);

    Show(window, *BuildIndicatorFrame(1, 3));
    EXPECT_TRUE(weight->text().contains("-123 kg")) << weight->text().toStdString();

    auto bad = BuildLanguageFrame(0);
    // Inverting the last byte, the checksum, guarantees a mismatch while the rest of the frame
    // stays intact, so it is still logged by name.
    bad.back() ^= 0xFF;
    Show(window, bad);
    // One row per event: the message picture, two logo frames, the reading and the bad language
    // frame, which is therefore row 4.
    ASSERT_EQ(log->rowCount(), 5);
    EXPECT_EQ(log->item(0, 1)->text(), "CMD_PICTURE_MESSAGE");
    EXPECT_EQ(log->item(3, 1)->text(), "indicator protocol 2");
    EXPECT_EQ(log->item(4, 1)->text(), "CMD_LANGUAGE");
    EXPECT_EQ(log->item(4, 2)->text(), "8");
    EXPECT_EQ(log->item(4, 3)->text(), "bad");
    EXPECT_EQ(log->item(4, 6)->text().toStdString().substr(0, 11), "FF FF FF 8B");
}

TEST(ScreenWindowTest, AShortWindowShowsSeveralRowsOfTheLogBesideTheDots) {
    // Placed under a panel as on a 1366 x 768 screen: about 200 pixels of height left.
    ScreenWindow window(64, "/dev/pts/test");
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    window.PlaceAt(desktop.bottomLeft() - QPoint(0, 210));
    window.show();
    // Layout work is only posted when the window is shown; it has to be delivered before the
    // geometry and the log's viewport are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_LE(window.geometry().bottom(), desktop.bottom());
    EXPECT_LE(window.geometry().right(), desktop.right());

    auto* log = window.findChild<QTableWidget*>("log");
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 8; ++i) {
        Show(window, BuildLanguageFrame(0));
    }
    // The rows the operator sees without scrolling anything.
    const int shown = log->viewport()->visibleRegion().boundingRect().height();
    // visibleRegion() leaves out what parent widgets clip, and the integer division drops a partly
    // shown row: with 24-pixel rows, 120 pixels count as five and 119 as four.
    EXPECT_GE(shown / log->verticalHeader()->defaultSectionSize(), 5)
        << "the log shows " << shown << " px of rows";
}

TEST(EventLogTest, ARunOfIdenticalReadingsSharesOneRowWithItsCount) {
    EventLog log;
    FrameDecoder decoder;
    // Unlike Show above, this keeps one decoder for the whole test, so all the frames form a
    // single stream.
    const auto add = [&](const std::vector<std::uint8_t>& bytes, const std::string& time) {
        for (const auto& event : decoder.Feed(bytes)) {
            log.Add(event, time, "line at " + time);
        }
    };
    for (int i = 0; i < 312; ++i) {
        add(*BuildIndicatorFrame(1, 1), "12:00:" + std::to_string(i));
    }
    add(*BuildIndicatorFrame(1, 3), "12:01");  // another reading: a row of its own
    add(*BuildIndicatorFrame(1, 3), "12:02");
    add(BuildLanguageFrame(0), "12:03");
    add(*BuildIndicatorFrame(1, 3), "12:04");  // after a frame between: a new row

    // The rows are the run of 312, the run of two, the language frame and the last reading. That
    // one equals the second run but starts afresh, without a count.
    ASSERT_EQ(log.rowCount(), 4);
    EXPECT_EQ(log.item(0, 1)->text(), QString::fromUtf8("indicator protocol 2 \u00D7 312"));
    EXPECT_EQ(log.item(0, 0)->text(), "12:00:311");  // the time and line of the latest
    EXPECT_EQ(log.item(0, 5)->text(), "line at 12:00:311");
    EXPECT_EQ(log.item(1, 1)->text(), QString::fromUtf8("indicator protocol 2 \u00D7 2"));
    EXPECT_EQ(log.item(2, 1)->text(), "CMD_LANGUAGE");
    EXPECT_EQ(log.item(3, 1)->text(), "indicator protocol 2");
}

TEST(EventLogTest, KeepsOnlyTheNewestRowsAndCutsTheHexOfLongFrames) {
    EventLog log;
    FrameDecoder decoder;
    // Alternating the language makes neighbouring frames differ. The time stamps run from 0, so
    // dropping the ten oldest rows leaves "10" at the top.
    for (int i = 0; i < EventLog::kMaxRows + 10; ++i) {
        for (const auto& event : decoder.Feed(BuildLanguageFrame(i % 2))) {
            log.Add(event, std::to_string(i));
        }
    }
    ASSERT_EQ(log.rowCount(), EventLog::kMaxRows);
    EXPECT_EQ(log.item(0, 0)->text(), "10");

    const std::vector<std::uint8_t> noise(EventLog::kMaxHexBytes + 100, 0x11);
    // The event is built by hand, so its size is exactly 100 bytes over the limit whatever the
    // decoder would make of such noise.
    DecodedEvent garbage{noise, StreamError{StreamFault::Garbage, "noise"}};
    log.Add(garbage, "t");
    const QString hex = log.item(log.rowCount() - 1, 6)->text();
    EXPECT_TRUE(hex.endsWith(QString::fromUtf8("11 \u2026 (100 more bytes)"))) << hex.toStdString();
    // Spaces separate the bytes and the "100" of the suffix holds no "11", so each match is one
    // printed byte.
    EXPECT_EQ(hex.count("11"), EventLog::kMaxHexBytes);
}

}  // namespace
}  // namespace screensetup::virtual_screen
