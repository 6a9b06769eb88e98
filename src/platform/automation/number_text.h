// Text forms of numbers and dates under the fixed en-US rules that the
// VARIANT conversions use: "." decimal point, "," thousands separator,
// M/D/YYYY dates and h:mm:ss AM/PM times.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/wintypes.h"

namespace automation_detail {

// A number read from text: value = (negative ? -1 : 1) * digits * 10^exponent,
// digits without leading zeros ("" for zero).
struct ParsedNumber {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Reads a number as VarParseNumFromStr does with the standard flags: blanks around
// it, a leading or trailing sign or parentheses, a "$" currency sign, "," thousands
// separators in the integer part, one ".", an exponent "E"/"D" with sign, and the
// "&H"/"&O" hexadecimal and octal forms. Anything else, or no digit: nullopt.
std::optional<ParsedNumber> ParseNumber(std::u16string_view text);

// The parsed number as the nearest double; nullopt when it overflows a double.
std::optional<double> ToDouble(const ParsedNumber& number);

// The parsed number rounded half to even to an integer; nullopt when its magnitude
// does not fit 64 bits (the sign is applied by the caller via `negative`).
std::optional<unsigned __int128> RoundToInteger(const ParsedNumber& number);

// Text of an R8 (15 significant digits) or R4 (7), as the automation conversions write them.
std::u16string RealToText(double value, int significantDigits);
// Text of a currency value (scaled by 10000), up to four decimals, trailing zeros dropped.
std::u16string CurrencyToText(LONGLONG scaled);

// Dates: days since 30 December 1899; the fraction is the time of day.
std::optional<double> ParseDate(std::u16string_view text);
std::u16string DateToText(double date);

// "True"/"False" in any case (also "#TRUE#"/"#FALSE#"), blanks around allowed.
std::optional<bool> ParseBoolName(std::u16string_view text);

inline constexpr double kMinDate = -657434.0;              // 1 January 100
inline constexpr double kMaxDate = 2958465.999988426;      // 31 December 9999 23:59:59

}  // namespace automation_detail

namespace automation_detail {

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};
// Day number of a date in the DATE count (0 = 30 December 1899) and back.
long long DayNumberFromCivil(CivilDate date);
CivilDate CivilFromDayNumber(long long dayNumber);
bool IsValidCivil(CivilDate date);

// Splits a DATE into its calendar day number and its time of day in whole seconds
// (rounded to the nearest second, 0..86399).
void SplitDate(double date, long long& dayNumber, int& seconds);

}  // namespace automation_detail
