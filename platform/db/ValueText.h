// How stored values become text. A cell shows what a user of the table would write down:
// - dates in ISO form "YYYY-MM-DD", times "HH:MM:SS", date-times "YYYY-MM-DD HH:MM:SS"
//   (locale-free and sortable, the same on every machine);
// - logicals "True" / "False"; an unset logical, date or number is empty;
// - integers in decimal; numbers stored as text keep their digits ("12.50"); floating values
//   in their shortest exact form ("0.1", "1e+300"); currency with two decimals, or the four
//   FoxPro keeps when they are not zeros ("18.00", "-1.0002"); BCD without trailing zeros;
// - text converted from the table's code page to UTF-8, trailing padding removed, CR LF line
//   breaks (in memos and, now and then, in text fields) made LF;
// - memos as their text; binary blobs as a marker naming their kind ("(BLOB)", "(GRAPHIC)",
//   "(OLE)", "(FMTMEMO)" for formatted memos), since their bytes mean nothing as text; raw
//   byte fields as hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Proleptic Gregorian date from a day number where 1 is 0001-01-01; false when out of range.
bool DayNumberToDate(int64_t day, int& year, int& month, int& dayOfMonth);
// "YYYY-MM-DD" from a day number where 1 is 0001-01-01; empty when out of range.
std::string FormatDayNumber(int64_t day);
// "HH:MM:SS" from milliseconds since midnight (fractions of a second are dropped).
std::string FormatTimeOfDay(int64_t ms);
// "YYYY-MM-DD HH:MM:SS"; empty when the day is out of range.
std::string FormatDayAndTime(int64_t day, int64_t msOfDay);
// Julian day number (as FoxPro stores it) to the day number above.
inline constexpr int64_t kJulianOfDayZero = 1721425;
inline int64_t JulianToDayNumber(int64_t julian) { return julian - kJulianOfDayZero; }
inline int64_t DayNumberToJulian(int64_t day) { return day + kJulianOfDayZero; }
// Shortest text that reads back as the same double.
std::string FormatDouble(double v);
// v with exactly decimals digits after the point.
std::string FormatFixed(double v, int decimals);
// Uppercase hexadecimal of the bytes.
std::string FormatHex(const std::string& bytes);
// Removes trailing characters in set (and leading ones with TrimBoth).
std::string TrimRight(std::string_view s, std::string_view set = " ");
std::string TrimBoth(std::string_view s, std::string_view set = " ");
// The same as a view into s.
std::string_view TrimmedRight(std::string_view s, std::string_view set = " ");
// Blanks and NUL bytes: the padding of fixed-width fields.
inline constexpr std::string_view kPadding{" \0", 2};
// CR LF pairs become LF: memos written on DOS and Windows keep their line breaks as one.
std::string NormalizeLineBreaks(std::string s);
// The day number (1 is 0001-01-01) of a proleptic Gregorian date; 0 when it is not a date.
int64_t DateToDayNumber(int year, int month, int dayOfMonth);
