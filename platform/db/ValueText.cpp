/*
 * Converts day numbers, times, doubles and bytes to text, and dates to day numbers, without
 * consulting the locale. DayNumberToDate and DateToDayNumber are inverses over the years 1 to 9999
 * and share their calendar offsets, so a change to one needs the same in the other.
 * DateToDayNumber's 0 for a bad date is a day DayNumberToDate refuses, which the formatters turn
 * into empty text.
 */
#include "platform/db/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

bool DayNumberToDate(int64_t day, int& year, int& month, int& dayOfMonth)
{
    // Years 1 to 9999 are what the table formats can hold; anything else is a corrupt value.
    if (day < 1 || day > 3652059)
        return false;
    // Civil-from-days on a calendar whose era starts on 0000-03-01.
    int64_t z = day - 719163 + 719468;  // days since 0000-03-01
    // An era is 400 years, or 146097 days; z is positive here, so plain division rounds down.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days so that 365 divides evenly into years. Day 719163 gives era 4, year
    // 369 and day 306 of a year that starts in March: 1970-01-01.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return true;
}

std::string FormatDayNumber(int64_t day)
{
    int y, m, d;
    if (!DayNumberToDate(day, y, m, d))
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string FormatTimeOfDay(int64_t ms)
{
    if (ms < 0)
        ms = 0;
    int64_t s = ms / 1000;
    char buf[32];
    // Hours wrap at 24, so 90000000 ms shows as "01:00:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
    return buf;
}

std::string FormatDayAndTime(int64_t day, int64_t msOfDay)
{
    std::string d = FormatDayNumber(day);
    if (d.empty())
        return d;
    return d + " " + FormatTimeOfDay(msOfDay);
}

std::string FormatDouble(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Inf" : "Inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return FormatDouble(v);
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    // Room for the longest result: a sign, 309 digits, the point and 30 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return FormatDouble(v);
    std::string s(buf, r.ptr);
    // Small negatives round to zero but keep their sign: -0.004 with two decimals arrives as
    // "-0.00".
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);  // no "-0.00"
    return s;
}

std::string FormatHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

namespace {

// Whether c is in set: the sets here hold a character or two, where a loop beats memchr.
bool InSet(char c, std::string_view set)
{
    for (char x : set)
        if (x == c)
            return true;
    return false;
}

}  // namespace

std::string_view TrimmedRight(std::string_view s, std::string_view set)
{
    size_t end = s.size();
    while (end > 0 && InSet(s[end - 1], set))
        --end;
    return s.substr(0, end);
}

std::string TrimRight(std::string_view s, std::string_view set) { return std::string(TrimmedRight(s, set)); }

std::string TrimBoth(std::string_view s, std::string_view set)
{
    // Trimming the end first leaves nothing for the loop when the whole text is padding.
    s = TrimmedRight(s, set);
    size_t begin = 0;
    while (begin < s.size() && InSet(s[begin], set))
        ++begin;
    return std::string(s.substr(begin));
}

std::string NormalizeLineBreaks(std::string s)
{
    if (s.find('\r') == std::string::npos)
        return s;
    std::string out;
    out.reserve(s.size());
    // Only a CR right before an LF is dropped; a lone CR stays.
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
            out += s[i];
    return out;
}

int64_t DateToDayNumber(int year, int month, int dayOfMonth)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The month is checked before it indexes the table, whose 29 for February is narrowed by the
    // leap test.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > days[month - 1] ||
        (month == 2 && dayOfMonth == 29 && !leap))
        return 0;
    // Days-from-civil on a calendar whose era starts on 0000-03-01.
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = y / 400;
    int64_t yoe = y - era * 400;
    // Months count from March, which puts the leap day at the year's end: March 1 is day 0,
    // January 1 day 306.
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719163;
}
