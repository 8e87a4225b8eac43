/*
 * Shows on the desktop what decoded events have done to a screen. Show logs an event and applies
 * it to state_; when that changes something, Refresh rewrites the labels and hands the two picture
 * strips new dot functions. The message strip is never handed dots: its function, set once, reads
 * state_ and scrolled_ at each paint, so a plain update() redraws it. A timer calls Tick, which
 * works out scrolled_ from the time since the message began. FitToDesktop and PlaceAt both size
 * the window through FitWithin, which may also move the log.
 */
#include "tools/virtual-screen/screen_window.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "link/command_frame.h"
#include "link/hex.h"
#include "picture/picture_dots.h"
#include "tools/virtual-screen/event_format.h"
#include "tools/virtual-screen/event_log.h"

namespace screensetup::virtual_screen {
namespace {

constexpr int kDotPitch = 10;        // pixels per dot at the preferred size
constexpr int kFrameRoom = 32;       // room left for the window manager's title bar and borders
constexpr int kScrollTickMs = 30;    // redraws of the scrolling text
constexpr int kDetailsAtLeast = 40;  // pixels of the status and log in a short window
// Below this height, as under the panel on a 1366 x 768 screen, the details' scroll area
// would show one row of the log at a time; the log goes beside the dot matrix instead.
constexpr int kLogBesideBelow = 480;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The function holds its own copy of the picture, so a strip can go on repainting after the state
// has taken in another one.
std::function<bool(int, int)> PictureDots(const MonoPicture& picture) {
    return [picture](int column, int row) {
        return column < kPictureColumns && IsDotLit(picture, column, row);
    };
}

// A mode without a name is shown by its number: mode 7 would give "start-up logo: mode 7".
std::string PictureCaption(const char* what, const std::optional<ScreenPictureFields>& fields) {
    if (!fields) {
        return std::string(what) + ": not set";
    }
    const std::string mode = fields->modeName.empty() ? "mode " + std::to_string(fields->mode)
                                                      : std::string(fields->modeName);
    return std::string(what) + ": " + mode;
}

std::string StatusText(const ScreenState& state) {
    std::string text;
    if (state.clock) {
        // An ordinary time fills 32 characters and the terminator; snprintf cuts whatever is
        // longer to 63 instead of writing past the array.
        char clock[64];
        std::snprintf(clock, sizeof clock, "clock set to %04d-%02d-%02d %02d:%02d:%02d",
                      state.clock->year, state.clock->month, state.clock->day, state.clock->hour,
                      state.clock->minute, state.clock->second);
        text += clock;
    } else {
        text += "clock not set";
    }
    // The mode is no optional, unlike the clock, language and link, so its line is written before
    // any display mode has come in, with question marks for empty names.
    const DisplayModeFields& m = state.mode;
    text += '\n';
    text += std::to_string(m.scrollSeconds) + " s per screen, " +
            std::string(m.direction.empty() ? "direction ?" : m.direction) + ", spacing " +
            std::to_string(m.spacingDots) + " dots, weight held " +
            std::string(m.stableDelay.empty() ? "?" : m.stableDelay) +
            (m.showDate ? ", date" : "") + (m.showTime ? ", time" : "") +
            (m.showCalendar ? ", calendar" : "");
    text += "\nlanguage: " +
            (state.language
                 ? (state.language->name.empty() ? "index " + std::to_string(state.language->index)
                                                 : std::string(state.language->name))
                 : std::string("not set"));
    if (state.link) {
        // A rate of 0 stands for no known rate, and the raw index is shown in its place.
        text +=
            "\nscreen port: " +
            (state.link->baudRate != 0 ? std::to_string(state.link->baudRate) + " baud"
                                       : "baud index " + std::to_string(state.link->baudIndex)) +
            ", parity index " + std::to_string(state.link->parityIndex);
    }
    return text;
}

// A dot matrix of columns dots across, drawn at kDotPitch pixels a dot when there is room.
DotMatrix* NewDotMatrix(int columns, QWidget* parent) {
    auto* matrix = new DotMatrix(columns, parent);
    // This sets the preferred size only: 128 columns ask for 1280 x 160 pixels, and the strip is
    // drawn at whatever whole pitch its real size holds.
    matrix->SetPitch(kDotPitch);
    // Four pixels a dot at the least: a small window gives up its log first.
    matrix->setMinimumSize(columns * 2, kScreenRows * 4);
    // DotMatrix fixes its own height when constructed; without this policy the strip could not
    // grow or shrink with the window.
    matrix->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return matrix;
}

}  // namespace

ScreenWindow::ScreenWindow(int columns, const std::string& device)
    : columns_(columns),
      message_(NewDotMatrix(columns, this)),
      logo_(NewDotMatrix(kPictureColumns, this)),
      noSignal_(NewDotMatrix(kPictureColumns, this)),
      weight_(new QLabel(this)),
      status_(new QLabel(this)),
      logoCaption_(new QLabel(this)),
      noSignalCaption_(new QLabel(this)),
      log_(new EventLog(this)) {
    setWindowTitle(Text("virtual-screen on " + device));
    message_->setObjectName("message");
    logo_->setObjectName("logo");
    noSignal_->setObjectName("no-signal");
    weight_->setObjectName("weight");
    status_->setObjectName("status");

    QFont big = weight_->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    weight_->setFont(big);
    weight_->setText("weight: none received");

    auto* pictures = new QGridLayout;
    pictures->addWidget(logoCaption_, 0, 0);
    pictures->addWidget(noSignalCaption_, 0, 1);
    pictures->addWidget(logo_, 1, 0);
    pictures->addWidget(noSignal_, 1, 1);

    // The dot matrix and the weight always show; the rest scrolls when the window is
    // short, as below the panel on a laptop's screen, so the window fits the desktop.
    auto* details = new QWidget;
    // The details take over the widgets put in this layout, so the status, pictures and log scroll
    // together although they were created as children of the window.
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(new QLabel(Text("listening on " + device), details));
    detailsLayout->addWidget(status_);
    detailsLayout->addLayout(pictures, 1);
    detailsLayout->addWidget(log_, 4);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("details");
    scroll->setFrameShape(QFrame::NoFrame);
    // The details follow the width of the scroll area; otherwise they would stay at their own
    // preferred size and leave the rest of a wide window empty.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(details);
    scroll->setMinimumHeight(kDetailsAtLeast);

    auto* display = new QVBoxLayout;
    // Spare height is shared 3 to 5 between the dot matrix and the details; the weight has no
    // stretch and takes none of it.
    display->addWidget(message_, 3);
    display->addWidget(weight_);
    display->addWidget(scroll, 5);
    layout_ = new QHBoxLayout(this);
    layout_->addLayout(display, 1);
    // Both layouts are kept because FitWithin moves the log from this one to layout_.
    detailsLayout_ = detailsLayout;
    // 128 columns give a width of 1320 pixels, while 80 would give 840 and so get 900.
    resize(std::max(900, columns_ * kDotPitch + 40), 760);

    message_->ShowDots([this](int column, int row) {
        switch (state_.shown) {
            case MessageShown::Text:
                return ScrollingDotLit(state_.textColumns, state_.mode.spacingDots,
                                       state_.mode.directionIndex == 1, columns_, scrolled_, column,
                                       row);
            case MessageShown::Picture:
                // The strip may be wider than a picture: at 128 columns, those from 64 on stay
                // dark.
                return column < kPictureColumns && IsDotLit(state_.picture, column, row);
            case MessageShown::Nothing:
                break;
        }
        return false;
    });
    // The clock must run before the first Tick, since elapsed() has no defined value on a timer
    // that was never started.
    sinceMessage_.start();
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { Tick(); });
    scrollTimer_.start(kScrollTickMs);
    Refresh();
}

// Changes the size but not the position, and does nothing when there is no screen at all.
void ScreenWindow::FitToDesktop() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        FitWithin(screen->availableGeometry());
    }
}

void ScreenWindow::PlaceAt(QPoint at) {
    // Placed by the program that started it, beside that program's own window: the
    // keyboard stays there (the panel of --demo), whichever window maps last.
    setAttribute(Qt::WA_ShowWithoutActivating);
    move(at);
    const QScreen* screen = QGuiApplication::screenAt(at);
    // A point outside every screen is measured against the primary one.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        QRect room = screen->availableGeometry();
        // Only the corner moves, the bottom right stays: from (0, 600) on a free area of 1920 x
        // 1080 the room is 480 high, which after kFrameRoom leaves 448 and so calls for the log at
        // the side.
        room.setTopLeft(at);
        FitWithin(room);
    }
}

void ScreenWindow::FitWithin(const QRect& room) {
    const QSize least = minimumSizeHint();
    // A window 760 high stays so in a room of 1080 and becomes 736 in one of 768. The layout's
    // minimum wins over the room, so in a very small room the window sticks out.
    const int height =
        std::max(least.height(), std::min(this->height(), room.height() - kFrameRoom));
    int width = std::max(least.width(), std::min(this->width(), room.width() - kFrameRoom));
    // A short room: the log beside the dot matrix, at the window's whole height, in
    // the room's whole width.
    if (height < kLogBesideBelow) {
        // Once moved, the log belongs to the window's own layout and no longer scrolls with the
        // details. A later call with a taller room does not bring it back.
        detailsLayout_->removeWidget(log_);
        layout_->addWidget(log_, 2);
        // The minimum is asked for again because the log's new place changes it. Here the window
        // may also become wider than it was.
        width = std::max(minimumSizeHint().width(), room.width() - kFrameRoom);
    }
    resize(width, height);
}

void ScreenWindow::Show(const DecodedEvent& event, const std::string& time,
                        const std::string& line) {
    // The log takes the event before the state is asked, so events that change nothing are listed
    // too.
    log_->Add(event, time, line);
    const auto* command = event.command();
    // Only an intact text or display mode command starts the text over; a weight or clock coming
    // in between must not make it jump back.
    const bool restartsScroll =
        command != nullptr && command->checksumOk &&
        (command->code == CMD_TEXT_MESSAGE || command->code == CMD_DISPLAY_MODE);
    if (state_.Apply(event)) {
        if (restartsScroll) {
            // Both are reset together: with the old scrolled_ the new text would be drawn at the
            // old offset until the next tick.
            sinceMessage_.restart();
            scrolled_ = 0;
        }
        Refresh();
    }
}

void ScreenWindow::Refresh() {
    const std::string weight = WeightText(state_);
    // state_.weight is read only when WeightText gave a text, so that text has to stay empty as
    // long as there is no weight.
    weight_->setText(Text(weight.empty() ? "weight: none received"
                                         : "weight: " + weight + "   (protocol " +
                                               std::to_string(state_.weight->protocol) + ")"));
    status_->setText(Text(StatusText(state_)));
    logoCaption_->setText(Text(PictureCaption("start-up logo", state_.logo)));
    noSignalCaption_->setText(Text(PictureCaption("no signal", state_.noSignal)));
    // For a mode that shows no picture the function is empty, and the strip then draws all its
    // dots dark.
    const auto pictureOf = [](const std::optional<ScreenPictureFields>& fields) {
        return fields && fields->pictureMode ? PictureDots(fields->picture)
                                             : std::function<bool(int, int)>{};
    };
    logo_->ShowDots(pictureOf(state_.logo));
    noSignal_->ShowDots(pictureOf(state_.noSignal));
    message_->update();
}

// The offset comes from the elapsed time, not from counting ticks, so late or dropped ticks do not
// slow the text down. Most of the work is saved by repainting only when the offset has moved by a
// whole column.
void ScreenWindow::Tick() {
    if (state_.shown != MessageShown::Text) {
        return;
    }
    const long long scrolled =
        ScrolledColumns(sinceMessage_.elapsed(), state_.mode.scrollSeconds, columns_);
    if (scrolled != scrolled_) {
        scrolled_ = scrolled;
        message_->update();
    }
}

}  // namespace screensetup::virtual_screen
