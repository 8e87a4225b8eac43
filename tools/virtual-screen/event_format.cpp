/*
 * Writes decoded events, dropped bytes and piece timings as one-line JSON objects and as short
 * texts. Both forms ask the event in turn whether it is a command, an indicator reading or a
 * stream error, and for a command visit its variant of fields. The JSON side builds nested values
 * first, as finished strings, and passes them to JsonObject::Raw. Commands share CommandLabel and
 * faults share FaultName, so both forms name these alike. Nothing is kept between calls.
 */
#include "tools/virtual-screen/event_format.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <type_traits>

#include "link/hex.h"
#include "link/printable_text.h"
#include "picture/picture_dots.h"

namespace screensetup::virtual_screen {
namespace {

constexpr int kRows = 16;

std::string HexByte(std::uint8_t byte) {
    const std::uint8_t one[] = {byte};
    return FormatHex(one);
}

// Builds one JSON object member by member.
class JsonObject {
  public:
    // json goes in as it stands, so it must already be valid JSON. An empty text_ means no member
    // yet and selects the opening brace; Number("a", 1) then Bool("b", true) leaves
    // {"a":1,"b":true without its end, which Close adds. Keys are not checked for repeats.
    JsonObject& Raw(std::string_view key, std::string_view json) {
        text_ += text_.empty() ? "{" : ",";
        text_ += JsonQuoted(key);
        text_ += ':';
        text_ += json;
        return *this;
    }
    JsonObject& String(std::string_view key, std::string_view value) {
        return Raw(key, JsonQuoted(value));
    }
    JsonObject& Number(std::string_view key, long long value) {
        return Raw(key, std::to_string(value));
    }
    JsonObject& Bool(std::string_view key, bool value) {
        return Raw(key, value ? "true" : "false");
    }
    JsonObject& Lines(std::string_view key, const std::vector<std::string>& lines) {
        std::string array = "[";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != 0) {
                array += ',';
            }
            array += JsonQuoted(lines[i]);
        }
        return Raw(key, array + "]");
    }
    // Adds the brace to a copy, leaving text_ as it was; an object without members becomes {}.
    std::string Close() const { return text_.empty() ? "{}" : text_ + "}"; }

  private:
    std::string text_;
};

// Splits the drawing at its line ends. A line end at the very end adds no empty last line:
// "#.\n.#\n" gives "#." and ".#".
std::vector<std::string> PictureLines(const MonoPicture& picture) {
    std::vector<std::string> lines;
    const std::string drawn = DrawPictureDots(picture);
    for (std::size_t start = 0; start < drawn.size();) {
        const std::size_t end = drawn.find('\n', start);
        // Without a further line end, end is npos and end - start is far too long; substr cuts it
        // to what remains.
        lines.push_back(drawn.substr(start, end - start));
        start = end == std::string::npos ? drawn.size() : end + 1;
    }
    return lines;
}

// Turns the variant into one object; the keys depend on which alternative it holds. An alternative
// without a branch here adds no member and gives {}.
std::string FieldsJson(const CommandFields& fields) {
    JsonObject json;
    std::visit(
        [&json](const auto& f) {
            using T = std::decay_t<decltype(f)>;
            // if constexpr compiles only the branch for T, which is needed because the
            // alternatives do not share their members.
            if constexpr (std::is_same_v<T, LinkSettingsFields>) {
                json.Number("baud_index", f.baudIndex)
                    .Number("baud_rate", f.baudRate)
                    .Number("parity_index", f.parityIndex);
            } else if constexpr (std::is_same_v<T, ClockSettingFields>) {
                json.Number("year", f.year)
                    .Number("month", f.month)
                    .Number("day", f.day)
                    .Number("hour", f.hour)
                    .Number("minute", f.minute)
                    .Number("second", f.second);
            } else if constexpr (std::is_same_v<T, DisplayModeFields>) {
                json.Number("speed_seconds", f.scrollSeconds)
                    .Number("delay_index", f.stableDelayIndex)
                    .String("delay", f.stableDelay)
                    .Number("unit_index", f.unitIndex)
                    .String("unit", f.unit)
                    .Number("spacing_dots", f.spacingDots)
                    .Bool("show_date", f.showDate)
                    .Bool("show_time", f.showTime)
                    .Bool("show_calendar", f.showCalendar)
                    .Number("direction_index", f.directionIndex)
                    .String("direction", f.direction);
            } else if constexpr (std::is_same_v<T, LanguageFields>) {
                json.Number("language_index", f.index).String("language", f.name);
            } else if constexpr (std::is_same_v<T, TextFields>) {
                json.Number("columns", static_cast<long long>(f.columns))
                    .Lines("dots", DrawColumns(f.columnBytes));
            } else if constexpr (std::is_same_v<T, PictureMessageFields>) {
                // picture is written either way; trailer and dots appear only when there is a
                // picture, so a reader must test picture first.
                json.Bool("picture", f.picture.has_value());
                if (f.picture) {
                    json.String("trailer", HexByte(f.trailer))
                        .Lines("dots", PictureLines(*f.picture));
                }
            } else if constexpr (std::is_same_v<T, ScreenPictureFields>) {
                json.Number("mode", f.mode)
                    .String("mode_name", f.modeName)
                    .Bool("picture_mode", f.pictureMode)
                    .Lines("dots", PictureLines(f.picture));
            }
        },
        fields);
    return json.Close();
}

const char* FaultName(StreamFault fault) {
    switch (fault) {
        case StreamFault::Garbage:
            return "garbage";
        case StreamFault::TruncatedFrame:
            return "truncated frame";
        case StreamFault::ImpossibleLength:
            return "impossible length";
    }
    // Reached only for a value outside the cases above.
    return "";
}

std::string CommandLabel(const DecodedCommand& command) {
    // A command without a name is shown by its code, so code 0x12 reads "unknown command 0x12".
    return command.name.empty() ? "unknown command 0x" + HexByte(command.code) : command.name;
}

// An empty list gives []. Each piece becomes an object of its own before it joins the array.
std::string PiecesJson(const std::vector<PieceArrival>& pieces) {
    std::string array = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        JsonObject piece;
        piece.Number("offset", static_cast<long long>(pieces[i].offset))
            .Number("length", static_cast<long long>(pieces[i].length))
            .String("time", pieces[i].localTime)
            .Number("after_ms", pieces[i].afterPrevious.count());
        // Appended piece by piece: GCC 12 at -O3 takes "," + text for an overlapping copy.
        if (i != 0) {
            array += ',';
        }
        array += piece.Close();
    }
    array += ']';
    return array;
}

std::string LineJson(const LineFormat& line) {
    JsonObject json;
    json.Number("baud", line.baudRate)
        .Number("data_bits", line.dataBits)
        .String("parity", ParityName(line.parity))
        .Number("stop_bits", line.stopBits == StopBits::Two ? 2 : 1);
    return json.Close();
}

}  // namespace

// time goes first and hex last, with the members of the one matching kind between them. Without
// timing, pieces, line and pacing are left out altogether rather than written as null.
std::string FormatEventJson(const DecodedEvent& event, std::string_view time,
                            const EventTiming* timing) {
    JsonObject json;
    json.String("time", time);
    if (const DecodedCommand* command = event.command()) {
        json.String("kind", "command")
            .String("command", CommandLabel(*command))
            .String("code", HexByte(command->code))
            .Number("length", static_cast<long long>(event.bytes.size()))
            .Bool("checksum_ok", command->checksumOk)
            .String("checksum", HexByte(command->checksum))
            .String("expected_checksum", HexByte(command->expectedChecksum))
            .Raw("fields", FieldsJson(command->fields));
    } else if (const IndicatorReading* reading = event.reading()) {
        json.String("kind", "indicator")
            .Number("protocol", reading->protocol)
            .String("reading", reading->text)
            .Bool("negative", reading->negative)
            .Number("decimals", reading->decimals)
            .Number("length", static_cast<long long>(event.bytes.size()));
    } else if (const StreamError* error = event.error()) {
        json.String("kind", "error")
            .String("error", FaultName(error->fault))
            .String("detail", error->detail)
            .Number("length", static_cast<long long>(event.bytes.size()));
    }
    if (timing != nullptr) {
        json.Raw("pieces", PiecesJson(timing->pieces));
        if (timing->line) {
            json.Raw("line", LineJson(*timing->line));
        }
        json.String("pacing", timing->pacing);
    }
    json.String("hex", FormatHex(event.bytes));
    return json.Close();
}

std::string FormatDroppedJson(std::string_view time, std::string_view sender, std::size_t bytes,
                              std::string_view why) {
    JsonObject json;
    json.String("time", time)
        .String("kind", "dropped")
        .String("sender", sender)
        .Number("bytes", static_cast<long long>(bytes))
        .String("detail", why);
    return json.Close();
}

// Starts with the line format when there is one, then gives the gap before each piece. Gaps of 0
// and 1000 without a line format, with pacing "ok", give "+0, +1,000 ms; pacing ok".
std::string DescribeTiming(const EventTiming& timing) {
    std::string text = timing.line ? DescribeLineFormat(*timing.line) + "; " : "";
    for (std::size_t i = 0; i < timing.pieces.size(); ++i) {
        text += (i == 0 ? "+" : ", +") + GroupedNumber(timing.pieces[i].afterPrevious.count());
    }
    return text + " ms; pacing " + timing.pacing;
}

std::string DescribeKind(const DecodedEvent& event) {
    if (const DecodedCommand* command = event.command()) {
        return CommandLabel(*command);
    }
    if (const IndicatorReading* reading = event.reading()) {
        return "indicator protocol " + std::to_string(reading->protocol);
    }
    if (const StreamError* error = event.error()) {
        return FaultName(error->fault);
    }
    return {};
}

// Readings and errors return at once; a command goes through its fields and then its checksum, so
// a command whose fields have no branch can still report a bad checksum.
std::string DescribeFields(const DecodedEvent& event) {
    if (const IndicatorReading* reading = event.reading()) {
        return "reading " + reading->text;
    }
    if (const StreamError* error = event.error()) {
        return error->detail;
    }
    const DecodedCommand* command = event.command();
    if (command == nullptr) {
        return {};
    }
    std::string text;
    std::visit(
        [&text](const auto& f) {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, LinkSettingsFields>) {
                // A rate of 0 is shown as no rate: index 9 with rate 0 and parity index 0 gives
                // "no baud rate (index 9), parity index 0".
                text = (f.baudRate != 0 ? std::to_string(f.baudRate) + " baud" : "no baud rate") +
                       " (index " + std::to_string(f.baudIndex) + "), parity index " +
                       std::to_string(f.parityIndex);
            } else if constexpr (std::is_same_v<T, ClockSettingFields>) {
                char clock[48];
                // An ordinary time such as "2024-05-06 12:30:45" takes 19 characters. The fields
                // may be wider than their padding, so snprintf cuts the text at the buffer's end.
                std::snprintf(clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month,
                              f.day, f.hour, f.minute, f.second);
                text = clock;
            } else if constexpr (std::is_same_v<T, DisplayModeFields>) {
                // Names that are empty are shown as a question mark, and flags add their word only
                // when set: 5 seconds, spacing 2, showTime alone and no names give "5 s per
                // screen, delay ?, unit ?, spacing 2 dots, time, direction ?".
                text = std::to_string(f.scrollSeconds) + " s per screen, delay " +
                       std::string(f.stableDelay.empty() ? "?" : f.stableDelay) + ", unit " +
                       std::string(f.unit.empty() ? "?" : f.unit) + ", spacing " +
                       std::to_string(f.spacingDots) + " dots" + (f.showDate ? ", date" : "") +
                       (f.showTime ? ", time" : "") + (f.showCalendar ? ", calendar" : "") + ", " +
                       std::string(f.direction.empty() ? "direction ?" : f.direction);
            } else if constexpr (std::is_same_v<T, LanguageFields>) {
                text = f.name.empty() ? "language index " + std::to_string(f.index)
                                      : std::string(f.name);
            } else if constexpr (std::is_same_v<T, TextFields>) {
                text = std::to_string(f.columns) + " columns";
            } else if constexpr (std::is_same_v<T, PictureMessageFields>) {
                text = f.picture ? "picture" : "no picture";
            } else if constexpr (std::is_same_v<T, ScreenPictureFields>) {
                text =
                    f.modeName.empty() ? "mode " + std::to_string(f.mode) : std::string(f.modeName);
            }
        },
        command->fields);
    if (!command->checksumOk) {
        // The separator is added only after earlier text: "picture; checksum 12, expected 13", but
        // "checksum 12, expected 13" alone.
        text += (text.empty() ? "" : "; ") + std::string("checksum ") + HexByte(command->checksum) +
                ", expected " + HexByte(command->expectedChecksum);
    }
    return text;
}

// Two bytes make a column, so 6 bytes give 16 rows of 3 characters; an odd last byte is ignored,
// and no bytes give 16 empty rows.
std::vector<std::string> DrawColumns(std::span<const std::uint8_t> columnBytes) {
    const std::size_t columns = columnBytes.size() / 2;
    std::vector<std::string> rows(kRows, std::string(columns, '.'));
    for (int row = 0; row < kRows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            if (IsColumnDotLit(columnBytes, column, row)) {
                rows[static_cast<std::size_t>(row)][column] = '#';
            }
        }
    }
    return rows;
}

std::string LocalTimeText() {
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading; with two, the fraction could
    // belong to the next second.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // Continues over strftime's closing null: 19 characters, then a point and three digits, so 7
    // ms ends in ".007".
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
    return text;
}

}  // namespace screensetup::virtual_screen
