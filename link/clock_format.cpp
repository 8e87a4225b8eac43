#include "link/clock_format.h"

#include <time.h>

namespace screensetup {
namespace {

// Fields are widened first so that even the extreme values a std::tm can hold
// (tm_year near INT_MAX) convert without overflow.
std::string TwoDigits(long long value) {
    const std::string digits = std::to_string(value);
    return value >= 0 && value < 10 ? "0" + digits : digits;
}

// The screen keeps the year within the century; years before 2000 count from 1900
// instead, so the texts stay those of a two-digit year there.
std::string YearField(long long year) {
    return year >= 2000 ? TwoDigits(year - 2000) : std::to_string(year - 1900);
}

}  // namespace

ClockTexts FormatClockTexts(const std::tm& calendar) {
    const long long year = static_cast<long long>(calendar.tm_year) + 1900;
    const long long month = static_cast<long long>(calendar.tm_mon) + 1;
    return {
        YearField(year) + "-" + TwoDigits(month) + "-" + TwoDigits(calendar.tm_mday),
        TwoDigits(calendar.tm_hour) + ":" + TwoDigits(calendar.tm_min) + ":" +
            TwoDigits(calendar.tm_sec),
    };
}

std::optional<ClockTexts> FormatClockTextsNow() {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    std::tm calendar{};
#ifdef _WIN32
    if (localtime_s(&calendar, &now) != 0) {
        return std::nullopt;
    }
#else
    if (localtime_r(&now, &calendar) == nullptr) {
        return std::nullopt;
    }
#endif
    return FormatClockTexts(calendar);
}

}  // namespace screensetup
