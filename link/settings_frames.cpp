/*
 * Turns dialog values and typed texts into settings frames. Selector indexes go straight into the
 * payload as bytes, while typed numbers are first checked at full size and only then used as
 * bytes, since a low byte alone can look valid. For a clock, SplitClockText keeps both readings of
 * each number, ClockRefusal checks them, and BuildSetClockFrame either frames the six bytes or
 * returns the reason for refusing. The order of the payload bytes is the wire layout and must not
 * change.
 */
#include "link/settings_frames.h"

#include "link/number_text.h"

namespace screensetup {
namespace {

bool IsClockSeparator(char c) {
    return c == '-' || c == ':';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether a piece starts with a number: blanks, an optional "+" (a "-" always splits),
// then a digit. A piece such as "ab" would read as 0, a value the operator never typed.
bool HoldsNumber(std::string_view piece) {
    // Accepts the same blanks and plus sign as the number readers, so a piece that passes here
    // gives them at least one digit. Whatever follows the first digit is not looked at: "7th"
    // passes and reads as 7.
    std::size_t i = 0;
    while (i < piece.size() && IsBlank(piece[i])) {
        ++i;
    }
    if (i < piece.size() && piece[i] == '+') {
        ++i;
    }
    return i < piece.size() && piece[i] >= '0' && piece[i] <= '9';
}

std::string Exceeds(std::string_view field, unsigned value, unsigned limit) {
    return std::string(field) + " " + std::to_string(value) + " exceeds " + std::to_string(limit);
}

// A typed number whose low eight bits would stand for another number.
bool FitsByte(long long number) {
    // True from 0 to 255, where a number equals its low byte; 256, which would become 0, and -1,
    // which would become 255, give false.
    return number >= 0 && number <= 0xFF;
}

// The first clock field that does not fit a byte, with the range it takes.
std::string ClockByteRefusal(const ClockFields& date, const ClockFields& time) {
    const struct {
        const char* name;
        long long number;
        unsigned low;
        unsigned high;
    } fields[] = {{"year", date.numbers[0], 0, 99},   {"month", date.numbers[1], 1, 12},
                  {"day", date.numbers[2], 1, 31},    {"hour", time.numbers[0], 0, 23},
                  {"minute", time.numbers[1], 0, 59}, {"second", time.numbers[2], 0, 59}};
    // The low and high limits only word the message here. Month 13 fits a byte and passes on to
    // ClockRefusal, while year 2014 stops here as "year 2014 is not 0-99" instead of being
    // reported as its low byte, 222.
    for (const auto& field : fields) {
        if (!FitsByte(field.number)) {
            return NotInRange(field.name, field.number, field.low, field.high);
        }
    }
    return {};
}

// The first failed check of a clock, or an empty text when every field is in range.
std::string ClockRefusal(const ClockFields& date, const ClockFields& time) {
    // This must come first: once it passes, each byte in values equals the number typed, so the
    // checks below can work on the bytes. Without it, month 261 would pass as 5.
    if (std::string why = ClockByteRefusal(date, time); !why.empty()) {
        return why;
    }
    const unsigned year = date.values[0];
    const unsigned month = date.values[1];
    const unsigned day = date.values[2];
    if (year > 99) {
        return Exceeds("year", year, 99);
    }
    // Checked before the day, because the month indexes the table of month lengths below; 0 or 13
    // would pick a wrong entry or one outside it.
    if (month < 1 || month > 12) {
        return "month " + std::to_string(month) + " is not 1-12";
    }
    // The year counts from 2000, so every fourth year is a leap year up to 2099.
    const unsigned leap = (2000 + year) % 4 == 0 ? 1 : 0;
    // The table holds twelve common-year months and then twelve leap-year ones. February 2024
    // reads entry 1 * 12 + 2 - 1 = 13, February 2023 entry 1, so day 29 passes only in the first.
    if (day < 1 || day > DaysInMonthTable[leap * 12 + month - 1]) {
        std::string why =
            "day " + std::to_string(day) + " is not in month " + std::to_string(month);
        // Only February's length depends on the year, so only its message names one.
        if (month == 2) {
            why += " of " + std::to_string(2000 + year);
        }
        return why;
    }
    const unsigned hour = time.values[0];
    const unsigned minute = time.values[1];
    const unsigned second = time.values[2];
    if (hour > 23) {
        return Exceeds("hour", hour, 23);
    }
    if (minute > 59) {
        return Exceeds("minute", minute, 59);
    }
    if (second > 59) {
        return Exceeds("second", second, 59);
    }
    return {};
}

}  // namespace

// Neither index is range-checked: no selection (-1) is sent as 0xFF.
CommandFrame BuildLinkSettingsFrame(int screenBaudIndex, int screenParityIndex) {
    const std::array<std::uint8_t, 2> payload = {SelectionByte(screenBaudIndex),
                                                 SelectionByte(screenParityIndex)};
    return BuildCommandFrame(CMD_LINK_SETTINGS, payload);
}

ClockFields SplitClockText(std::string_view text) {
    ClockFields fields;
    std::size_t found = 0;
    std::size_t pos = 0;
    // Stops after three numbers and ignores the rest, so "12-5-7-9" is complete with 12, 5 and 7.
    // Runs of separators count as one, and a leading one is skipped, so "-5" reads as 5 and no
    // field can be negative.
    while (found < fields.values.size()) {
        while (pos < text.size() && IsClockSeparator(text[pos])) {
            ++pos;
        }
        if (pos == text.size()) {
            break;
        }
        // Without a further separator find_first_of returns npos, which min turns into the end of
        // the text, so the last piece runs to the end.
        const std::size_t end = std::min(text.find_first_of("-:", pos), text.size());
        const std::string_view piece = text.substr(pos, end - pos);
        if (!HoldsNumber(piece)) {
            break;
        }
        // Both readings go to the same slot, and found moves on only with the second. The
        // saturated number is for the range check, the byte for the payload.
        fields.numbers[found] = LeadingInteger(piece);
        fields.values[found++] = NumberInTextByte(piece);
        pos = end;
    }
    fields.complete = found == fields.values.size();
    return fields;
}

// The date is split and refused before the time is looked at, so when both are incomplete the
// operator reads about the date.
FrameOutcome BuildSetClockFrame(std::string_view dateText, std::string_view timeText) {
    const ClockFields date = SplitClockText(dateText);
    if (!date.complete) {
        return FrameOutcome::Refused("the date needs three numbers");
    }
    const ClockFields time = SplitClockText(timeText);
    if (!time.complete) {
        return FrameOutcome::Refused("the time needs three numbers");
    }
    if (std::string why = ClockRefusal(date, time); !why.empty()) {
        return FrameOutcome::Refused(std::move(why));
    }
    const std::array<std::uint8_t, 6> payload = {date.values[0], date.values[1], date.values[2],
                                                 time.values[0], time.values[1], time.values[2]};
    return FrameOutcome::Built(BuildCommandFrame(CMD_SET_CLOCK, payload));
}

FrameOutcome BuildDisplayModeFrame(const DisplayModeValues& values) {
    // Checked on the full number, because "256" has the low byte 0 and would pass as a valid
    // speed. A text without digits counts as 0 and is accepted.
    if (const long long speed = LeadingInteger(values.scrollSpeedText); !FitsByte(speed)) {
        return FrameOutcome::Refused(NotInRange("scroll speed", speed, 0, 255));
    }
    if (const long long spacing = LeadingInteger(values.spacingText); !FitsByte(spacing)) {
        return FrameOutcome::Refused(NotInRange("spacing", spacing, 0, 64));
    }
    // The screen takes seconds per screen minus one; "0" wraps round to 0xFF.
    const auto scrollSpeed =
        static_cast<std::uint8_t>(NumberInTextByte(values.scrollSpeedText) - 1);
    const std::uint8_t spacing = NumberInTextByte(values.spacingText);
    // Catches 65 to 255, which fit a byte and so passed the check above. The limit also keeps the
    // doubled value in the payload within a byte.
    if (spacing > 64) {
        return FrameOutcome::Refused(Exceeds("spacing", spacing, 64));
    }
    const std::array<std::uint8_t, 8> payload = {
        scrollSpeed,
        SelectionByte(values.stableDelayIndex),
        SelectionByte(values.unitIndex),
        static_cast<std::uint8_t>(spacing * 2),  // at most 128
        values.showDate ? std::uint8_t{1} : std::uint8_t{0},
        values.showTime ? std::uint8_t{1} : std::uint8_t{0},
        values.showCalendar ? std::uint8_t{1} : std::uint8_t{0},
        SelectionByte(values.directionIndex),
    };
    return FrameOutcome::Built(BuildCommandFrame(CMD_DISPLAY_MODE, payload));
}

CommandFrame BuildLanguageFrame(int languageIndex) {
    const std::array<std::uint8_t, 1> payload = {SelectionByte(languageIndex)};
    return BuildCommandFrame(CMD_LANGUAGE, payload);
}

}  // namespace screensetup
