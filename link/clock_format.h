// The date and time texts the panel's clock shows: "yy-mm-dd" and "hh:mm:ss".
// The year field is year - 2000 from 2000 on (at least two digits) and year - 1900
// before (no leading zero), so 1999 gives 99, 2009 gives 09 and 2100 gives 100.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace screensetup {

struct ClockTexts {
    std::string date;
    std::string time;

    bool operator==(const ClockTexts&) const = default;
};

// The texts for a calendar time (tm_year counts from 1900, tm_mon from 0).
ClockTexts FormatClockTexts(const std::tm& calendar);

// The texts for the current local time, or nothing when the system clock cannot be
// converted to a local calendar time.
std::optional<ClockTexts> FormatClockTextsNow();

}  // namespace screensetup
