#include "platform/automation/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace automation_detail {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Drops leading zeros and moves trailing zeros into the exponent.
void Normalize(ParsedNumber& number)
{
    const auto first = number.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        number.digits.clear();
        number.exponent = 0;
        return;
    }
    number.digits.erase(0, first);
    while (number.digits.back() == '0') {
        number.digits.pop_back();
        ++number.exponent;
    }
}

std::optional<ParsedNumber> FromRadixDigits(unsigned long long value)
{
    ParsedNumber number;
    number.digits = std::to_string(value);
    Normalize(number);
    return number;
}

}  // namespace

std::optional<ParsedNumber> ParseNumber(std::u16string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool leadingSign = false;
    bool negative = false;
    bool parens = false;
    bool currency = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if ((c == u'+' || c == u'-') && !leadingSign) {
            leadingSign = true;
            negative = c == u'-';
        } else if (c == u'(' && !parens) {
            parens = true;
        } else if (c == u'$' && !currency) {
            currency = true;
        } else if (IsBlank(c) && (leadingSign || parens || currency)) {
            continue;
        } else {
            break;
        }
    }

    // "&H1F" and "&O17": an unsigned value in base 16 or 8.
    if (i + 1 < n && text[i] == u'&' && (Lower(text[i + 1]) == u'h' || Lower(text[i + 1]) == u'o')) {
        const unsigned base = Lower(text[i + 1]) == u'h' ? 16 : 8;
        i += 2;
        unsigned long long value = 0;
        std::size_t count = 0;
        for (; i < n; ++i, ++count) {
            const char16_t c = Lower(text[i]);
            unsigned digit;
            if (IsDigit(c)) digit = static_cast<unsigned>(c - u'0');
            else if (c >= u'a' && c <= u'f') digit = static_cast<unsigned>(c - u'a' + 10);
            else break;
            if (digit >= base || value > (~0ULL - digit) / base)
                return std::nullopt;
            value = value * base + digit;
        }
        while (i < n && IsBlank(text[i]))
            ++i;
        if (count == 0 || i != n || parens || negative)
            return std::nullopt;
        return FromRadixDigits(value);
    }

    ParsedNumber number;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            number.digits.push_back(static_cast<char>(c));
            anyDigit = true;
        } else if (c == u',' && anyDigit) {
            continue;  // thousands separator
        } else {
            break;
        }
    }
    if (i < n && text[i] == u'.') {
        for (++i; i < n && IsDigit(text[i]); ++i) {
            number.digits.push_back(static_cast<char>(text[i]));
            --number.exponent;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < n && (Lower(text[i]) == u'e' || Lower(text[i]) == u'd')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            expNegative = text[i++] == u'-';
        if (i >= n || !IsDigit(text[i]))
            return std::nullopt;
        long long exponent = 0;
        for (; i < n && IsDigit(text[i]); ++i)
            exponent = std::min<long long>(exponent * 10 + (text[i] - u'0'), 1000000);
        number.exponent += static_cast<int>(expNegative ? -exponent : exponent);
    }
    // Trailing part: currency sign, closing parenthesis, trailing sign, blanks.
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i < n && text[i] == u'$' && !currency) {
        currency = true;
        ++i;
    }
    if (parens) {
        if (i >= n || text[i] != u')')
            return std::nullopt;
        ++i;
    }
    if (i < n && (text[i] == u'+' || text[i] == u'-') && !leadingSign && !parens) {
        negative = text[i] == u'-';
        ++i;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    if (parens && negative)
        return std::nullopt;  // "(-5)" is not a number form
    number.negative = negative || parens;
    Normalize(number);
    if (number.digits.empty())
        number.negative = false;
    return number;
}

std::optional<double> ToDouble(const ParsedNumber& number)
{
    if (number.digits.empty())
        return 0.0;
    const long long magnitude = static_cast<long long>(number.digits.size()) + number.exponent;
    if (magnitude > 310)
        return std::nullopt;
    if (magnitude < -330)
        return number.negative ? -0.0 : 0.0;
    const std::string text = number.digits + "e" + std::to_string(number.exponent);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return magnitude > 0 ? std::nullopt : std::optional<double>(0.0);
    if (error != std::errc() || std::isinf(value))
        return std::nullopt;
    return number.negative ? -value : value;
}

std::optional<unsigned __int128> RoundToInteger(const ParsedNumber& number)
{
    using U = unsigned __int128;
    const std::string& d = number.digits;
    if (d.empty())
        return U{0};
    const long long length = static_cast<long long>(d.size());
    if (length + number.exponent > 38)
        return std::nullopt;
    if (length + number.exponent < 0)
        return U{0};  // below 0.1: rounds to zero without spelling out the zeros
    std::string integral;
    std::string fraction;
    if (number.exponent >= 0) {
        integral = d + std::string(static_cast<std::size_t>(number.exponent), '0');
    } else {
        const long long k = -static_cast<long long>(number.exponent);
        if (length > k) {
            integral = d.substr(0, static_cast<std::size_t>(length - k));
            fraction = d.substr(static_cast<std::size_t>(length - k));
        } else {
            fraction = std::string(static_cast<std::size_t>(k - length), '0') + d;
        }
    }
    U value = 0;
    for (char c : integral)
        value = value * 10 + static_cast<unsigned>(c - '0');
    // Half to even: above one half rounds up, exactly one half rounds to the even neighbour.
    if (!fraction.empty()) {
        const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
        if (fraction[0] > '5' || (fraction[0] == '5' && (restNonZero || (value & 1) != 0)))
            ++value;
    }
    return value;
}

std::u16string RealToText(double value, int significantDigits)
{
    if (std::isnan(value))
        return std::signbit(value) ? u"-1.#IND" : u"1.#QNAN";
    if (std::isinf(value))
        return value < 0 ? u"-1.#INF" : u"1.#INF";
    if (value == 0)
        return u"0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
    return Widen(buffer);
}

std::u16string CurrencyToText(LONGLONG scaled)
{
    const bool negative = scaled < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04u", fraction);
        std::string f = digits;
        while (f.back() == '0')
            f.pop_back();
        text += "." + f;
    }
    return Widen((negative ? "-" : "") + text);
}

// Days from civil date, proleptic Gregorian calendar (H. Hinnant's well-known formulation).
long long DayNumberFromCivil(CivilDate date)
{
    const long long y = date.year - (date.month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (date.month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long unixDays = era * 146097 + doe - 719468;
    return unixDays + 25569;  // 1 January 1970 is day 25569 of the DATE count
}

CivilDate CivilFromDayNumber(long long dayNumber)
{
    const long long z = dayNumber - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

bool IsValidCivil(CivilDate date)
{
    if (date.year < 100 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int last = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= last;
}

void SplitDate(double date, long long& dayNumber, int& seconds)
{
    // The integer part counts days (towards zero); the fraction is always a time after midnight.
    const double whole = std::trunc(date);
    const double fraction = std::fabs(date - whole);
    dayNumber = static_cast<long long>(whole);
    long long secs = std::llround(fraction * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        ++dayNumber;
    }
    seconds = static_cast<int>(secs);
}

std::u16string DateToText(double date)
{
    long long day = 0;
    int seconds = 0;
    SplitDate(date, day, seconds);
    std::string text;
    char buffer[64];
    if (day != 0 || seconds == 0) {
        const CivilDate civil = CivilFromDayNumber(day);
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", civil.month, civil.day, civil.year);
        text = buffer;
    }
    if (seconds != 0 || day == 0) {
        const int hour = seconds / 3600;
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, (seconds / 60) % 60, seconds % 60,
                      hour < 12 ? "AM" : "PM");
        text = day != 0 ? text + " " + buffer : std::string(buffer);
    }
    return Widen(text);
}

namespace {

struct Cursor {
    std::u16string_view text;
    std::size_t at = 0;
    bool End() const { return at >= text.size(); }
    char16_t Peek() const { return End() ? 0 : text[at]; }
    void SkipBlanks()
    {
        while (!End() && IsBlank(text[at]))
            ++at;
    }
    // Reads 1..maxDigits digits.
    std::optional<int> Number(std::size_t maxDigits, std::size_t* count = nullptr)
    {
        std::size_t start = at;
        int value = 0;
        while (!End() && IsDigit(text[at]) && at - start < maxDigits)
            value = value * 10 + (text[at++] - u'0');
        if (count != nullptr)
            *count = at - start;
        if (at == start)
            return std::nullopt;
        return value;
    }
};

int ExpandYear(int year, std::size_t digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;  // the two-digit year window ends in 2029
}

// h[:mm[:ss]] [AM|PM]; an hour alone needs AM or PM.
std::optional<int> ParseTime(Cursor& c)
{
    const auto hour = c.Number(2);
    if (!hour)
        return std::nullopt;
    int minute = 0, second = 0;
    bool hasMinutes = false;
    if (c.Peek() == u':') {
        ++c.at;
        const auto m = c.Number(2);
        if (!m)
            return std::nullopt;
        minute = *m;
        hasMinutes = true;
        if (c.Peek() == u':') {
            ++c.at;
            const auto s = c.Number(2);
            if (!s)
                return std::nullopt;
            second = *s;
        }
    }
    c.SkipBlanks();
    int h = *hour;
    if (c.at + 1 < c.text.size() && Lower(c.text[c.at + 1]) == u'm' &&
        (Lower(c.text[c.at]) == u'a' || Lower(c.text[c.at]) == u'p')) {
        const bool pm = Lower(c.text[c.at]) == u'p';
        c.at += 2;
        if (h < 1 || h > 12)
            return std::nullopt;
        h = (h % 12) + (pm ? 12 : 0);
    } else if (!hasMinutes) {
        return std::nullopt;
    }
    if (h > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return h * 3600 + minute * 60 + second;
}

std::optional<CivilDate> ParseCalendarDate(Cursor& c)
{
    std::size_t firstDigits = 0;
    const auto first = c.Number(4, &firstDigits);
    if (!first)
        return std::nullopt;
    const char16_t separator = c.Peek();
    if (separator != u'/' && separator != u'-' && separator != u'.')
        return std::nullopt;
    ++c.at;
    const auto second = c.Number(2);
    if (!second || c.Peek() != separator)
        return std::nullopt;
    ++c.at;
    std::size_t thirdDigits = 0;
    const auto third = c.Number(4, &thirdDigits);
    if (!third)
        return std::nullopt;
    if (firstDigits == 4)  // year first: YYYY-MM-DD
        return CivilDate{*first, *second, *third};
    return CivilDate{ExpandYear(*third, thirdDigits), *first, *second};  // en-US: M/D/Y
}

}  // namespace

std::optional<double> ParseDate(std::u16string_view text)
{
    Cursor c{text};
    c.SkipBlanks();
    long long day = 0;
    int seconds = 0;
    bool any = false;
    const std::size_t start = c.at;
    if (auto date = ParseCalendarDate(c)) {
        if (!IsValidCivil(*date))
            return std::nullopt;
        day = DayNumberFromCivil(*date);
        any = true;
        if (c.Peek() == u'T' || c.Peek() == u't')
            ++c.at;
        c.SkipBlanks();
    } else {
        c.at = start;
    }
    if (!c.End()) {
        const auto time = ParseTime(c);
        if (!time)
            return std::nullopt;
        seconds = *time;
        any = true;
        c.SkipBlanks();
    }
    if (!any || !c.End())
        return std::nullopt;
    // Before day 0 the time still runs forward from midnight, so it is subtracted.
    const double fraction = seconds / 86400.0;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

std::optional<bool> ParseBoolName(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    std::u16string lower;
    for (char16_t ch : text)
        lower.push_back(Lower(ch));
    if (lower == u"true" || lower == u"#true#")
        return true;
    if (lower == u"false" || lower == u"#false#")
        return false;
    return std::nullopt;
}

}  // namespace automation_detail
