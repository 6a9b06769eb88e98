#include "pageframework/typed_number.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "pageframework/value_text.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/locale.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

constexpr char kInfinityText[] = "1.#INF";
constexpr char kNegativeInfinityText[] = "-1.#INF";
constexpr std::size_t kThousandsGroup = 3;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimmedView(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Blank(text[first]))
        ++first;
    while (last > first && Blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// ---- The syntax of a number: what the runtime's strtod would read, and nothing more.

// The length of the number at the start of text, 0 when there is none: sign, digits with at
// most one ".", and an exponent when digits follow its "e".
std::size_t NumberLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && Digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && Digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && Digit(text[j])) {
            while (j < text.size() && Digit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The number text when it is all of text apart from blanks around it.
std::optional<std::string> WholeNumberText(std::string_view text)
{
    const std::string_view trimmed = TrimmedView(text);
    if (trimmed.empty() || NumberLength(trimmed) != trimmed.size())
        return std::nullopt;
    return std::string(trimmed);
}

// The exact value a number text spells: its significant digits (no zero at either end; none
// for zero) times ten to the power scale. An exponent beyond this is as good as infinite: a
// text of at most kTypedTextChars characters has far fewer digits.
constexpr long long kExponentLimit = 1'000'000'000;

struct DecimalValue {
    bool negative = false;
    std::string digits;
    long long scale = 0;
};

// The value of a text that is exactly one number (NumberLength covers it all); nullopt
// otherwise. Works on the digits alone, so that nothing is lost to a double's precision.
std::optional<DecimalValue> ExactValue(std::string_view text)
{
    if (text.empty() || NumberLength(text) != text.size())
        return std::nullopt;
    DecimalValue value;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        value.negative = text[i++] == '-';
    long long fractionDigits = 0;
    bool inFraction = false;
    for (; i < text.size() && (Digit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        if (!(value.digits.empty() && text[i] == '0'))
            value.digits += text[i];  // leading zeros left out
        fractionDigits += inFraction ? 1 : 0;
    }
    long long exponent = 0;
    if (i < text.size()) {  // "e", an optional sign and digits
        ++i;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-')
            negativeExponent = text[i++] == '-';
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentLimit);
        if (negativeExponent)
            exponent = -exponent;
    }
    value.scale = exponent - fractionDigits;
    while (!value.digits.empty() && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.scale;
    }
    if (value.digits.empty())
        value.scale = 0;
    return value;
}

// ---- What the user may type around the number: separators, an exponent alone, infinities.

std::string DecimalSeparator()
{
    char separator[4] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, sizeof(separator)) == 0)
        return {};
    return std::string(separator, strnlen(separator, sizeof(separator)));
}

// The system's decimal separator, where it occurs first, becomes a single ".".
void TakeDecimalSeparator(std::string* text, const std::string& separator)
{
    if (separator.empty())
        return;
    const std::size_t at = text->find(separator);
    if (at != std::string::npos)
        text->replace(at, separator.size(), ".");
}

// Removes the thousands separators: the commas left must all stand between complete groups
// of three digits of the integer part ("12,345,678"). False for any other comma.
bool TakeThousandsSeparators(std::string* text)
{
    if (text->find(',') == std::string::npos)
        return true;
    std::size_t i = 0;
    if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-'))
        ++i;
    const std::size_t integerStart = i;
    std::size_t groupDigits = 0;
    bool grouped = false;
    for (; i < text->size() && (Digit((*text)[i]) || (*text)[i] == ','); ++i) {
        if ((*text)[i] != ',') {
            ++groupDigits;
            continue;
        }
        if (groupDigits == 0 || groupDigits > kThousandsGroup || (grouped && groupDigits != kThousandsGroup))
            return false;
        grouped = true;
        groupDigits = 0;
    }
    if (groupDigits != kThousandsGroup)
        return false;  // a comma at the end, or a last group that is not complete
    if (text->find(',', i) != std::string::npos)
        return false;  // a comma after the integer part
    std::string digits;
    for (std::size_t j = integerStart; j < i; ++j)
        if ((*text)[j] != ',')
            digits += (*text)[j];
    text->replace(integerStart, i - integerStart, digits);
    return true;
}

// An exponent typed without a mantissa ("E3", or "e3" after a blank) reads as 1 times ten to
// that power.
void CompleteExponent(std::string* text)
{
    const std::size_t e = text->find_first_of("eE");
    const std::size_t d = text->find_first_of("1234567890");
    if (e == std::string::npos || d == std::string::npos || d != e + 1)
        return;
    if (e == 0 || (*text)[e - 1] == ' ')
        text->insert(e, "1");
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// What the typed text spells, brought to the runtime's number syntax: an infinity, or the
// number's text; nullopt when the text is too long or breaks the rules of separators.
struct TypedText {
    int infinity = 0;  // +1, -1, or 0 for a number
    std::string number;
};

std::optional<TypedText> NormalisedText(std::string_view typed)
{
    if (typed.size() > kTypedTextChars)
        return std::nullopt;
    TypedText result;
    result.number = std::string(TrimmedView(typed));
    if (EqualsIgnoringCase(result.number, kInfinityText))
        result.infinity = 1;
    else if (EqualsIgnoringCase(result.number, kNegativeInfinityText))
        result.infinity = -1;
    if (result.infinity != 0)
        return result;
    TakeDecimalSeparator(&result.number, DecimalSeparator());
    if (!TakeThousandsSeparators(&result.number))
        return std::nullopt;
    CompleteExponent(&result.number);
    return result;
}

// ---- Floats: read once from the text, then rounded to what the row shows.

template <class Real>
Real Infinity(int sign)
{
    return sign > 0 ? std::numeric_limits<Real>::infinity() : -std::numeric_limits<Real>::infinity();
}

bool IsFloatType(VARTYPE type) { return type == VT_R4 || type == VT_R8; }

// The text the row shows for a number; none when it fills the display, where it may have been
// cut ("%.4f" of 1e300): read back, that would be another number.
std::optional<std::string> WholeShownText(const VARIANT& number, const char* format)
{
    auto shown = FormatValueText(format, number);
    if (!shown || shown->size() >= kDisplayTextChars)
        return std::nullopt;
    return shown;
}

// The float as the row shows it: formatted with its display format and read back.
float ShownPrecision(float number, const char* format)
{
    if (!std::isfinite(number))
        return number;
    ScopedVariant scanned(static_cast<double>(number), VT_R4);
    if (auto shown = WholeShownText(scanned.Get(), format))
        if (auto again = ScanFloat(*shown))
            return *again;
    return number;
}

double ShownPrecision(double number, const char* format)
{
    if (!std::isfinite(number))
        return number;
    ScopedVariant scanned(number, VT_R8);
    if (auto shown = WholeShownText(scanned.Get(), format))
        if (auto again = ScanDouble(*shown))
            return *again;
    return number;
}

HRESULT FloatValue(std::string_view typed, VARTYPE type, const char* format, VARIANT* value)
{
    const auto text = NormalisedText(typed);
    if (!text)
        return type == VT_R4 ? E_FAIL : DISP_E_TYPEMISMATCH;
    if (type == VT_R4) {
        // Read as a float from the text itself, not through a double, so that it rounds once.
        const auto number = text->infinity != 0 ? std::optional<float>(Infinity<float>(text->infinity)) : ScanFloat(text->number);
        if (!number)
            return E_FAIL;
        value->vt = VT_R4;
        value->fltVal = ShownPrecision(*number, format);
        return S_OK;
    }
    const auto number = text->infinity != 0 ? std::optional<double>(Infinity<double>(text->infinity)) : ScanDouble(text->number);
    if (!number)
        return DISP_E_TYPEMISMATCH;
    value->vt = VT_R8;
    value->dblVal = ShownPrecision(*number, format);
    return S_OK;
}

// ---- Integers: whole by the digits, inside the type's range.

struct IntegerRange {
    VARTYPE type;
    long long lowest;
    long long highest;
};

constexpr IntegerRange kIntegerRanges[] = {
    {VT_I1, -128, 127},
    {VT_UI1, 0, 255},
    {VT_I2, -32768, 32767},
    {VT_UI2, 0, 65535},
    {VT_I4, -2147483648LL, 2147483647},
    {VT_INT, -2147483648LL, 2147483647},
    {VT_UI4, 0, 4294967295LL},
    {VT_UINT, 0, 4294967295LL},
};

// No integer type has more digits than this; a whole number with more is beyond every range.
constexpr long long kWidestDigits = 10;

const IntegerRange* RangeOf(VARTYPE type)
{
    for (const IntegerRange& range : kIntegerRanges)
        if (range.type == type)
            return &range;
    return nullptr;
}

HRESULT IntegerValue(std::string_view typed, const IntegerRange& range, VARIANT* value)
{
    const auto text = NormalisedText(typed);
    if (!text)
        return DISP_E_TYPEMISMATCH;
    if (text->infinity != 0)
        return DISP_E_OVERFLOW;
    const auto exact = ExactValue(text->number);
    if (!exact || exact->scale < 0)
        return DISP_E_TYPEMISMATCH;  // no number, or a fraction however small
    if (static_cast<long long>(exact->digits.size()) + exact->scale > kWidestDigits)
        return DISP_E_OVERFLOW;
    long long number = 0;
    for (char digit : exact->digits)
        number = number * 10 + (digit - '0');
    for (long long zeros = 0; zeros < exact->scale; ++zeros)
        number *= 10;
    if (exact->negative)
        number = -number;
    if (number < range.lowest || number > range.highest)
        return DISP_E_OVERFLOW;
    ScopedVariant whole(static_cast<double>(number), VT_R8);  // exact: at most ten digits
    return ConvertVariantType(value, whole.ptr(), range.type);
}

// ---- A display format's literal text around the number.

// The position after the literal text of format[0, end) matched at the start of text; nullopt
// when it is not there. A blank of the format matches any blanks, "%%" a "%".
std::optional<std::size_t> AfterLiteralPrefix(std::string_view format, std::string_view text)
{
    std::size_t t = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (Blank(format[f])) {
            while (t < text.size() && Blank(text[t]))
                ++t;
            continue;
        }
        if (format[f] == '%')
            ++f;  // "%%"
        if (f >= format.size() || t >= text.size() || text[t] != format[f])
            return std::nullopt;
        ++t;
    }
    return t;
}

// The position where the literal text of format ends text, trailing blanks of text aside;
// nullopt when it is not there.
std::optional<std::size_t> BeforeLiteralSuffix(std::string_view format, std::string_view text)
{
    std::size_t t = text.size();
    while (t > 0 && Blank(text[t - 1]))
        --t;
    for (std::size_t f = format.size(); f > 0; --f) {
        const char c = format[f - 1];
        if (Blank(c)) {
            while (t > 0 && Blank(text[t - 1]))
                --t;
            continue;
        }
        if (c == '%' && f >= 2 && format[f - 2] == '%')
            --f;  // "%%"
        if (t == 0 || text[t - 1] != c)
            return std::nullopt;
        --t;
    }
    return t;
}

int HexValue(char c)
{
    if (Digit(c))
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Hexadecimal digits as the 32 bits a "%x" shows; nullopt for anything else, and for more
// than 32 bits.
std::optional<ULONG> HexBits(std::string_view text)
{
    text = TrimmedView(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty())
        return std::nullopt;
    unsigned long long bits = 0;
    for (char c : text) {
        const int digit = HexValue(c);
        if (digit < 0)
            return std::nullopt;
        bits = bits * 16 + static_cast<unsigned long long>(digit);
        if (bits > std::numeric_limits<ULONG>::max())
            return std::nullopt;
    }
    return static_cast<ULONG>(bits);
}

bool IsHexConversion(char c) { return c == 'x' || c == 'X'; }
bool IsUnsignedType(VARTYPE type) { return type == VT_UI1 || type == VT_UI2 || type == VT_UI4 || type == VT_UINT; }
bool IsDecimalConversion(char c) { return c == 'd' || c == 'i' || c == 'u'; }

// The 32 bits an integer conversion shows, as the row's value was widened to show them: an
// unsigned type's without sign, a signed type's with its sign.
HRESULT ShownBitsValue(ULONG bits, VARTYPE type, VARIANT* value)
{
    ScopedVariant shown(static_cast<LONG>(bits));
    if (IsUnsignedType(type))
        shown.Set(bits);
    return ConvertVariantType(value, shown.ptr(), type);
}

// A decimal number beyond the row's type may still be the row's own 32 bits as the
// conversion shows them: "%u" of a signed row's negative value, "%d" of an unsigned row's
// value above the signed range.
std::optional<ULONG> DecimalBits(std::string_view field, char conversion)
{
    ScopedVariant number;
    const IntegerRange& field32 = *RangeOf(conversion == 'u' ? VT_UI4 : VT_I4);
    if (IntegerValue(field, field32, number.Receive()) != S_OK)
        return std::nullopt;
    return conversion == 'u' ? number.Get().ulVal : static_cast<ULONG>(number.Get().lVal);
}

}  // namespace

bool IsTypedNumberType(VARTYPE type)
{
    return IsFloatType(type) || RangeOf(type) != nullptr || type == VT_BOOL;
}

HRESULT ReadTypedNumber(std::string_view typed, VARTYPE type, const char* format, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    VariantClear(value);
    if (IsFloatType(type))
        return FloatValue(typed, type, format, value);
    if (const IntegerRange* range = RangeOf(type))
        return IntegerValue(typed, *range, value);
    if (type != VT_BOOL)
        return E_INVALIDARG;
    // The VARIANT conversion reads an empty text as false; a user who emptied the row typed none.
    if (typed.size() > kTypedTextChars || TrimmedView(typed).empty())
        return DISP_E_TYPEMISMATCH;
    const std::u16string wide = AnsiToWide(std::string(typed));
    ScopedVariant text{std::u16string_view(wide)};
    return ConvertVariantType(value, text.ptr(), type);
}

bool SpellsTypedNumber(std::string_view typed)
{
    const auto text = NormalisedText(typed);
    return text && (text->infinity != 0 || ExactValue(text->number));
}

HRESULT ReadTypedWholeNumber(std::string_view typed, VARTYPE type, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (const IntegerRange* range = RangeOf(type)) {
        VariantClear(value);
        return IntegerValue(typed, *range, value);
    }
    ScopedVariant number;
    HRESULT hr = IntegerValue(typed, *RangeOf(VT_I4), number.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant converted;
    if (FAILED(hr = ConvertVariantType(converted.Receive(), number.ptr(), type)))
        return hr;
    VariantClear(value);
    *value = converted.Release();
    return S_OK;
}

HRESULT ReadFormattedChoice(const char* format, std::string_view typed, VARTYPE type, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    VariantClear(value);
    if (format == nullptr || typed.size() > kTypedTextChars)
        return E_FAIL;
    const std::string_view spec(format);
    const auto conversion = FindFormatConversion(spec);
    if (!conversion || !(IsDecimalConversion(conversion->character) || IsHexConversion(conversion->character)))
        return E_FAIL;
    const auto start = AfterLiteralPrefix(spec.substr(0, conversion->start), typed);
    if (!start)
        return E_FAIL;
    const auto end = BeforeLiteralSuffix(spec.substr(conversion->end), typed.substr(*start));
    if (!end)
        return E_FAIL;
    const std::string_view field = typed.substr(*start, *end);
    if (IsHexConversion(conversion->character)) {
        const auto bits = HexBits(field);
        if (!bits)
            return E_FAIL;
        return ShownBitsValue(*bits, type, value);
    }
    const HRESULT hr = ReadTypedWholeNumber(field, type, value);
    if (hr == DISP_E_OVERFLOW && RangeOf(type) != nullptr)
        if (const auto bits = DecimalBits(field, conversion->character))
            return ShownBitsValue(*bits, type, value);
    return hr == DISP_E_TYPEMISMATCH ? E_FAIL : hr;
}

std::optional<float> ScanFloat(std::string_view text)
{
    const auto number = WholeNumberText(text);
    if (!number)
        return std::nullopt;
    const float value = std::strtof(number->c_str(), nullptr);
    if (std::isinf(value))
        return std::nullopt;  // beyond float's range
    return value;
}

std::optional<double> ScanDouble(std::string_view text)
{
    const auto number = WholeNumberText(text);
    if (!number)
        return std::nullopt;
    const double value = std::strtod(number->c_str(), nullptr);
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

}  // namespace k7140
