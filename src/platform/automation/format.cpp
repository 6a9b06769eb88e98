// One formatter for narrow and wide printf-style formats with the Microsoft
// C runtime's conversions (see format.h). Output goes to a bounded sink that
// counts what did not fit, so any format has a known length and no overrun.
#include "platform/automation/format.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/automation/code_page.h"

namespace {

template <class Char>
class Sink {
public:
    Sink(Char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer == nullptr ? 0 : capacity) {}

    void Put(Char c, std::size_t times = 1)
    {
        if (total_ < capacity_) {
            const std::size_t n = std::min(times, capacity_ - total_);
            for (std::size_t i = 0; i < n; ++i)
                buffer_[total_ + i] = c;
        }
        total_ += times;
    }
    template <class Text>
    void Append(const Text& text)
    {
        for (auto c : text)
            Put(static_cast<Char>(c));
    }
    std::size_t Total() const { return total_; }

private:
    Char* buffer_;
    std::size_t capacity_;
    std::size_t total_ = 0;
};

enum class Size { Default, Char, Short, Long32, Long64, LongDouble, Narrow, Wide };

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    long long width = 0;
    long long precision = -1;
    Size size = Size::Default;
    char conversion = 0;
};

// Writes body with the field width: spaces left or right, or zeros after the sign/prefix.
template <class Char>
void Pad(Sink<Char>& out, const Spec& spec, std::string_view body, std::size_t zeroInsertAt, bool allowZero)
{
    const std::size_t length = body.size();
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > length ? width - length : 0;
    if (spec.left) {
        out.Append(body);
        out.Put(Char(' '), fill);
    } else if (spec.zero && allowZero) {
        out.Append(body.substr(0, zeroInsertAt));
        out.Put(Char('0'), fill);
        out.Append(body.substr(zeroInsertAt));
    } else {
        out.Put(Char(' '), fill);
        out.Append(body);
    }
}

template <class Char>
void PadText(Sink<Char>& out, const Spec& spec, std::basic_string_view<Char> body)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > body.size() ? width - body.size() : 0;
    if (!spec.left)
        out.Put(Char(' '), fill);
    out.Append(body);
    if (spec.left)
        out.Put(Char(' '), fill);
}

void FormatInteger(std::string& body, std::size_t& zeroAt, const Spec& spec, unsigned long long magnitude, bool negative)
{
    const char c = spec.conversion;
    const unsigned base = (c == 'x' || c == 'X' || c == 'p') ? 16 : c == 'o' ? 8 : 10;
    const char* digitsTable = (c == 'X' || c == 'p') ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    for (unsigned long long v = magnitude; v != 0; v /= base)
        digits.insert(digits.begin(), digitsTable[v % base]);
    const long long precision = spec.precision < 0 ? 1 : spec.precision;
    if (static_cast<long long>(digits.size()) < precision)
        digits.insert(0, static_cast<std::size_t>(precision - static_cast<long long>(digits.size())), '0');
    std::string_view prefix;
    if (c == 'd' || c == 'i') {
        if (negative) prefix = "-";
        else if (spec.plus) prefix = "+";
        else if (spec.space) prefix = " ";
    } else if (spec.alternate && magnitude != 0) {
        if (c == 'x') prefix = "0x";
        if (c == 'X') prefix = "0X";
        if (c == 'o' && (digits.empty() || digits[0] != '0')) prefix = "0";
    }
    body.assign(prefix.begin(), prefix.end());
    body.append(digits);
    zeroAt = prefix.size();
}

// The runtime's names for the values that are not numbers.
std::string SpecialText(long double value, bool& negative)
{
    negative = std::signbit(value);
    if (std::isinf(value))
        return "1.#INF";
    // The indefinite NaN (what an invalid operation yields) has the sign bit set.
    return negative ? "1.#IND" : "1.#QNAN";
}

// The runtime formats "1.#INF" as if its characters after the point were digits:
// padded with zeros to the precision, or cut and rounded up when the next character
// is '5' or above ("%.2f" of infinity is "1.#J", "%.1f" is "1.$").
std::string FitSpecialToPrecision(const std::string& text, std::size_t precision)
{
    const std::string fraction = text.substr(2);  // after "1."
    if (precision >= fraction.size())
        return text + std::string(precision - fraction.size(), '0');
    if (precision == 0)
        return "1";
    std::string kept = fraction.substr(0, precision);
    if (fraction[precision] >= '5')
        kept.back() = static_cast<char>(kept.back() + 1);
    return "1." + kept;
}

// Widens a C-library exponent to the runtime's three digits: "e+05" -> "e+005".
void WidenExponent(std::string& text)
{
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= text.size() || (text[e + 1] != '+' && text[e + 1] != '-'))
        return;
    const std::size_t digits = text.size() - (e + 2);
    if (digits < 3)
        text.insert(e + 2, 3 - digits, '0');
}

void FormatReal(std::string& body, std::size_t& zeroAt, bool& allowZero, const Spec& spec, long double value)
{
    const char c = spec.conversion;
    if (!std::isfinite(value)) {
        bool negative = false;
        std::string text = SpecialText(value, negative);
        const char sign = negative ? '-' : spec.plus ? '+' : spec.space ? ' ' : 0;
        if (c == 'f' || c == 'F' || c == 'e' || c == 'E')
            text = FitSpecialToPrecision(text, spec.precision < 0 ? 6 : static_cast<std::size_t>(spec.precision));
        if (c == 'e' || c == 'E')
            text += c == 'e' ? "e+000" : "E+000";
        if (sign != 0)
            text.insert(text.begin(), sign);
        body = std::move(text);
        zeroAt = sign != 0 ? 1 : 0;
        allowZero = false;
        return;
    }
    // %a without a precision prints the exact value; the others default to 6 digits.
    char precision[16] = "";
    if (spec.precision >= 0)
        std::snprintf(precision, sizeof precision, ".%d", static_cast<int>(std::min<long long>(spec.precision, 512)));
    char format[32];
    std::snprintf(format, sizeof format, "%%%s%s%s%sL%c", spec.plus ? "+" : "", spec.space ? " " : "",
                  spec.alternate ? "#" : "", precision, c);
    const int length = std::snprintf(nullptr, 0, format, value);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::snprintf(text.data(), text.size(), format, value);
    body.assign(text.data());
    if (c != 'a' && c != 'A')
        WidenExponent(body);
    zeroAt = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    if ((c == 'a' || c == 'A') && body.size() > zeroAt + 1)
        zeroAt += 2;  // after "0x"
    allowZero = true;
}

template <class Char>
std::size_t BoundedLength(const Char* text, long long precision)
{
    std::size_t n = 0;
    while ((precision < 0 || static_cast<long long>(n) < precision) && text[n] != 0)
        ++n;
    return n;
}

template <class Char>
constexpr bool kWideFormat = sizeof(Char) == 2;

// Narrow text (Windows-1252) in the output's width.
template <class Char>
std::basic_string<Char> FromNarrow(std::string_view text)
{
    if constexpr (kWideFormat<Char>)
        return AnsiToWide(text);
    else
        return std::string(text);
}

template <class Char>
std::basic_string<Char> FromWide(std::u16string_view text)
{
    if constexpr (kWideFormat<Char>)
        return std::u16string(text);
    else
        return WideToAnsi(text);
}

// Whether a string or character conversion takes the other width than the format's.
template <class Char>
bool IsWideArgument(const Spec& spec)
{
    if (spec.size == Size::Narrow || spec.size == Size::Short)  // %hs, %hc
        return false;
    if (spec.size == Size::Wide || spec.size == Size::Long32)
        return true;
    const bool upper = spec.conversion == 'S' || spec.conversion == 'C';
    return kWideFormat<Char> != upper;
}

template <class Char>
void FormatCore(Sink<Char>& out, const Char* format, va_list args)
{
    if (format == nullptr)
        return;
    for (const Char* p = format; *p != 0; ++p) {
        if (*p != Char('%')) {
            out.Put(*p);
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == Char('-')) spec.left = true;
            else if (*p == Char('+')) spec.plus = true;
            else if (*p == Char(' ')) spec.space = true;
            else if (*p == Char('#')) spec.alternate = true;
            else if (*p == Char('0')) spec.zero = true;
            else break;
        }
        if (*p == Char('*')) {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        } else {
            for (; *p >= Char('0') && *p <= Char('9'); ++p)
                spec.width = std::min<long long>(spec.width * 10 + (*p - Char('0')), INT_MAX);
        }
        if (*p == Char('.')) {
            ++p;
            spec.precision = 0;
            if (*p == Char('*')) {
                spec.precision = va_arg(args, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                for (; *p >= Char('0') && *p <= Char('9'); ++p)
                    spec.precision = std::min<long long>(spec.precision * 10 + (*p - Char('0')), INT_MAX);
            }
        }
        // Size prefixes.
        if (*p == Char('h')) {
            ++p;
            spec.size = Size::Short;
            if (*p == Char('h')) { spec.size = Size::Char; ++p; }
        } else if (*p == Char('l')) {
            ++p;
            spec.size = Size::Long32;
            if (*p == Char('l')) { spec.size = Size::Long64; ++p; }
        } else if (*p == Char('w')) {
            ++p;
            spec.size = Size::Wide;
        } else if (*p == Char('L')) {
            ++p;
            spec.size = Size::LongDouble;
        } else if (*p == Char('I')) {
            ++p;
            if (p[0] == Char('6') && p[1] == Char('4')) { spec.size = Size::Long64; p += 2; }
            else if (p[0] == Char('3') && p[1] == Char('2')) { spec.size = Size::Long32; p += 2; }
            else spec.size = Size::Long64;  // pointer-sized
        } else if (*p == Char('z') || *p == Char('j') || *p == Char('t')) {
            ++p;
            spec.size = Size::Long64;
        }
        if (*p == 0)
            break;
        const Char conversion = *p;
        spec.conversion = conversion < 0x80 ? static_cast<char>(conversion) : '?';
        std::string body;
        std::size_t zeroAt = 0;
        switch (spec.conversion) {
        case 'd': case 'i': {
            long long value;
            switch (spec.size) {
            case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
            case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
            case Size::Long64: value = va_arg(args, long long); break;
            default: value = va_arg(args, int); break;  // l is 32 bits
            }
            const unsigned long long magnitude =
                value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
            FormatInteger(body, zeroAt, spec, magnitude, value < 0);
            Pad(out, spec, body, zeroAt, spec.precision < 0);
            break;
        }
        case 'u': case 'x': case 'X': case 'o': {
            unsigned long long value;
            switch (spec.size) {
            case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Size::Long64: value = va_arg(args, unsigned long long); break;
            default: value = va_arg(args, unsigned); break;
            }
            FormatInteger(body, zeroAt, spec, value, false);
            Pad(out, spec, body, zeroAt, spec.precision < 0);
            break;
        }
        case 'p': {
            Spec pointer = spec;
            pointer.precision = static_cast<long long>(2 * sizeof(void*));
            FormatInteger(body, zeroAt, pointer, reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), false);
            Pad(out, spec, body, 0, false);
            break;
        }
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
            const long double value = va_arg(args, double);  // L means double, as long double is double there
            bool allowZero = true;
            FormatReal(body, zeroAt, allowZero, spec, value);
            Pad(out, spec, body, zeroAt, allowZero);
            break;
        }
        case 'c': case 'C': {
            std::basic_string<Char> text;
            if (IsWideArgument<Char>(spec)) {
                const char16_t c = static_cast<char16_t>(va_arg(args, int));
                text = FromWide<Char>(std::u16string_view(&c, 1));
            } else {
                const char c = static_cast<char>(va_arg(args, int));
                text = FromNarrow<Char>(std::string_view(&c, 1));
            }
            PadText<Char>(out, spec, text);
            break;
        }
        case 's': case 'S': {
            std::basic_string<Char> text;
            if (IsWideArgument<Char>(spec)) {
                const char16_t* s = va_arg(args, const char16_t*);
                text = s == nullptr ? FromNarrow<Char>("(null)")
                                    : FromWide<Char>(std::u16string_view(s, BoundedLength(s, spec.precision)));
            } else {
                const char* s = va_arg(args, const char*);
                text = s == nullptr ? FromNarrow<Char>("(null)")
                                    : FromNarrow<Char>(std::string_view(s, BoundedLength(s, spec.precision)));
            }
            if (spec.precision >= 0 && static_cast<long long>(text.size()) > spec.precision)
                text.resize(static_cast<std::size_t>(spec.precision));
            PadText<Char>(out, spec, text);
            break;
        }
        case 'n':
            (void)va_arg(args, void*);  // writing through a format is refused
            break;
        default:
            out.Put(conversion);  // "%%" and unknown conversions print the character
            break;
        }
    }
}

template <class Char>
std::size_t Measure(const Char* format, va_list args)
{
    Sink<Char> sink(nullptr, 0);
    FormatCore(sink, format, args);
    return sink.Total();
}

// The output's length as an int, -1 when it is longer than an int can say.
template <class Char>
int MeasuredLength(const Char* format, va_list args)
{
    const std::size_t n = Measure(format, args);
    return n > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(n);
}

template <class Char>
int CountedFormat(Char* buffer, std::size_t count, const Char* format, va_list args)
{
    Sink<Char> sink(buffer, count);
    FormatCore(sink, format, args);
    const std::size_t total = sink.Total();
    if (total > count || total > static_cast<std::size_t>(INT_MAX))
        return -1;
    if (total < count && buffer != nullptr)
        buffer[total] = 0;
    return static_cast<int>(total);
}

template <class Char>
int SafeFormat(Char* buffer, std::size_t size, std::size_t count, const Char* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return -1;
    const std::size_t room = std::min(size - 1, count);
    Sink<Char> sink(buffer, room);
    FormatCore(sink, format, args);
    const std::size_t total = sink.Total();
    if (total > room) {
        // Cut at count characters (or at the buffer with _TRUNCATE) when that leaves room for
        // the terminator; otherwise the output does not fit the buffer and it is emptied.
        buffer[count == _TRUNCATE || count < size ? room : 0] = 0;
        return -1;
    }
    buffer[total] = 0;
    return static_cast<int>(total);
}

template <class Char>
std::basic_string<Char> FormatWhole(const Char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const std::size_t length = Measure(format, measure);
    va_end(measure);
    std::basic_string<Char> text(length, Char(0));
    Sink<Char> sink(text.data(), length);
    FormatCore(sink, format, args);
    return text;
}

}  // namespace

int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list args)
{
    return CountedFormat(buffer, count, format, args);
}

int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, va_list args)
{
    return CountedFormat(buffer, count, format, args);
}

int _snprintf(char* buffer, std::size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = CountedFormat(buffer, count, format, args);
    va_end(args);
    return result;
}

int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = CountedFormat(buffer, count, format, args);
    va_end(args);
    return result;
}

int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args)
{
    return SafeFormat(buffer, size, count, format, args);
}

int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, va_list args)
{
    return SafeFormat(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = SafeFormat(buffer, size, count, format, args);
    va_end(args);
    return result;
}

int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = SafeFormat(buffer, size, count, format, args);
    va_end(args);
    return result;
}

int _vscprintf(const char* format, va_list args) { return MeasuredLength(format, args); }

int _vscwprintf(const WCHAR* format, va_list args) { return MeasuredLength(format, args); }

std::string FormatAnsiV(const char* format, va_list args) { return FormatWhole(format, args); }

std::string FormatAnsi(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatWhole(format, args);
    va_end(args);
    return text;
}

std::u16string FormatWideV(const WCHAR* format, va_list args) { return FormatWhole(format, args); }

std::u16string FormatWide(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string text = FormatWhole(format, args);
    va_end(args);
    return text;
}
