/*
 * Keeps a table of decoded events, newest at the bottom, with a bounded number of rows. Add either
 * updates the last row, when the same indicator reading arrives again in succession, or has AddRow
 * append one. lastReading_ and repeats_ describe that last row, so they must change together with
 * it. Column widths and row heights are set in the constructor and not touched when events arrive.
 */
#include "tools/virtual-screen/event_log.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <span>

#include "link/hex.h"
#include "tools/virtual-screen/event_format.h"

namespace screensetup::virtual_screen {
namespace {

// The order must match the header labels and the cells array in AddRow; kColumns comes last and so
// is their number, 7.
enum Column { kTime, kKind, kLength, kChecksum, kFields, kLine, kHex, kColumns };

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string CountedKind(const DecodedEvent& event, int repeats) {
    const std::string kind = DescribeKind(event);
    return repeats > 1 ? kind + " \u00D7 " + std::to_string(repeats) : kind;
}

std::string ShownHex(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() <= EventLog::kMaxHexBytes) {
        return FormatHex(bytes);
    }
    // first needs at least that many bytes, which the return above ensures.
    return FormatHex(std::span(bytes).first(EventLog::kMaxHexBytes)) + " \u2026 (" +
           std::to_string(bytes.size() - EventLog::kMaxHexBytes) + " more bytes)";
}

}  // namespace

EventLog::EventLog(QWidget* parent) : QTableWidget(0, kColumns, parent) {
    setObjectName("log");
    setHorizontalHeaderLabels({"time", "command", "length", "checksum", "fields", "line", "hex"});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    // Set before metrics is made, so the columns are measured in the font the rows use.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // Sized once from the longest text each column shows, never per row: measuring every
    // row of the log on every event is what made the window fall behind.
    const QFontMetrics metrics(font());
    const auto fit = [&](Column column, const char* widest) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        setColumnWidth(column, metrics.horizontalAdvance(QString::fromUtf8(widest)) + 16);
    };
    fit(kTime, "2024-05-06T12:30:45.123");
    fit(kKind, "CMD_PICTURE_MESSAGE \u00D7 99999");
    fit(kLength, "65535");
    fit(kChecksum, "checksum");
    fit(kFields, "9600 baud (index 4), parity index 2, mode LOGO_PICTURE");
    fit(kLine, "38400 8N1; +1,000, +2,635 ms; pacing too fast");
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    // In a short window the details above the log leave it room for a row or so; it
    // keeps room for several, and the window's details scroll instead.
    setMinimumHeight(horizontalHeader()->sizeHint().height() +
                     kRowsShownAtLeast * verticalHeader()->defaultSectionSize() +
                     horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
}

void EventLog::Add(const DecodedEvent& event, const std::string& time, const std::string& line) {
    // Only readings collapse. A reading sent three times running is one row counted 3; after a
    // command, the same bytes start a new row.
    if (event.reading() != nullptr && rowCount() > 0 && event.bytes == lastReading_) {
        ++repeats_;
        const int row = rowCount() - 1;
        item(row, kTime)->setText(Text(time));
        item(row, kLine)->setText(Text(line));
        item(row, kKind)->setText(Text(CountedKind(event, repeats_)));
        return;
    }
    AddRow(event, time, line);
    repeats_ = 1;
    // Cleared for other events, so a repeat never updates a row that is not a reading's.
    lastReading_ = event.reading() != nullptr ? event.bytes : std::vector<std::uint8_t>{};
}

void EventLog::AddRow(const DecodedEvent& event, const std::string& time, const std::string& line) {
    // The oldest row goes first, so the row index below is taken from the table after the removal.
    if (rowCount() >= kMaxRows) {
        removeRow(0);
    }
    const int row = rowCount();
    insertRow(row);
    const auto* command = event.command();
    // Left empty for readings and errors, which have no checksum verdict.
    const std::string checksum = command == nullptr ? "" : command->checksumOk ? "ok" : "bad";
    const std::string cells[kColumns] = {time,
                                         DescribeKind(event),
                                         std::to_string(event.bytes.size()),
                                         checksum,
                                         DescribeFields(event),
                                         line,
                                         ShownHex(event.bytes)};
    const bool fault = event.kind() == DecodedKind::Error || checksum == "bad";
    for (int column = 0; column < kColumns; ++column) {
        // setItem hands the cell to the table, which then owns and deletes it.
        auto* cell = new QTableWidgetItem(Text(cells[column]));
        if (fault) {
            cell->setForeground(QColor(200, 40, 40));
        }
        setItem(row, column, cell);
    }
    scrollToBottom();
}

}  // namespace screensetup::virtual_screen
