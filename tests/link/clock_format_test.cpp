/*
 * Checks the date and time texts made from a calendar, first with fixed calendars and then with
 * the machine's own clock. A small builder turns ordinary year and month numbers into std::tm, so
 * the tables read like dates. The year text is tm_year minus 100 from 2000 on, padded to two
 * digits, and plain tm_year before that. Fields beyond their usual range must come out as written,
 * neither corrected nor overflowing.
 */
#include "link/clock_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

namespace screensetup {
namespace {

// std::tm counts years from 1900 and months from 0, so 2015 and 9 become 115 and 8. Nothing
// normalizes the result, so odd values reach the formatter unchanged.
std::tm Calendar(int year, int month, int day, int hour, int minute, int second) {
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    return calendar;
}

TEST(FormatClockTexts, DateAndTimeTexts) {
    struct Case {
        std::tm calendar;
        ClockTexts expected;
    };
    const Case cases[] = {
        {Calendar(2015, 9, 3, 8, 5, 9), {"15-09-03", "08:05:09"}},
        {Calendar(2000, 1, 1, 0, 0, 0), {"00-01-01", "00:00:00"}},
        {Calendar(2009, 12, 31, 23, 59, 59), {"09-12-31", "23:59:59"}},
        {Calendar(1999, 10, 10, 10, 10, 10), {"99-10-10", "10:10:10"}},
        {Calendar(1970, 1, 1, 0, 0, 0), {"70-01-01", "00:00:00"}},
        {Calendar(2099, 12, 31, 23, 59, 59), {"99-12-31", "23:59:59"}},
        {Calendar(2100, 2, 28, 12, 0, 0), {"100-02-28", "12:00:00"}},
        // before 2000 the year counts from 1900 without a leading zero
        {Calendar(1905, 3, 4, 5, 6, 7), {"5-03-04", "05:06:07"}},
        {Calendar(1850, 6, 7, 8, 9, 10), {"-50-06-07", "08:09:10"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatClockTexts(c.calendar), c.expected) << c.expected.date;
    }
}

TEST(FormatClockTexts, MonthsBelowTenHaveALeadingZero) {
    for (int month = 1; month <= 9; ++month) {
        EXPECT_EQ(FormatClockTexts(Calendar(2015, month, 1, 0, 0, 0)).date,
                  "15-0" + std::to_string(month) + "-01");
    }
}

TEST(FormatClockTexts, OutOfRangeFieldsAreWrittenAsTheyAre) {
    std::tm calendar{};
    calendar.tm_year = INT_MAX;  // the year 2147485547: 2147483547 years after 2000
    // Adding one to this month in an int would overflow; the expected text needs wider arithmetic.
    calendar.tm_mon = INT_MAX;   // month 2147483648
    calendar.tm_mday = -3;
    calendar.tm_hour = INT_MIN;
    calendar.tm_min = 60;
    calendar.tm_sec = 61;  // a leap second
    EXPECT_EQ(FormatClockTexts(calendar),
              (ClockTexts{"2147483547-2147483648--3", "-2147483648:60:61"}));

    calendar.tm_year = INT_MIN;  // counts from 1900, so the field is tm_year itself
    calendar.tm_mon = -1;        // month 0
    EXPECT_EQ(FormatClockTexts(calendar).date, "-2147483648-00--3");
}

TEST(FormatClockTextsNow, GivesTheLocalClockInTheSameShape) {
    // The result is optional, so it must hold a value before the lines below dereference it.
    const std::optional<ClockTexts> now = FormatClockTextsNow();
    ASSERT_TRUE(now.has_value());
    // Three year digits are allowed because years from 2100 on give them.
    EXPECT_TRUE(std::regex_match(now->date, std::regex(R"(\d{2,3}-\d{2}-\d{2})"))) << now->date;
    EXPECT_TRUE(std::regex_match(now->time, std::regex(R"(\d{2}:\d{2}:\d{2})"))) << now->time;
}

}  // namespace
}  // namespace screensetup
