#include "pageframework/typed_number.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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

std::string Trimmed(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Blank(text[first]))
        ++first;
    while (last > first && Blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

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
// number's text; nullopt when the text breaks the rules of separators.
struct TypedText {
    int infinity = 0;  // +1, -1, or 0 for a number
    std::string number;
};

std::optional<TypedText> NormalisedText(std::string_view typed)
{
    TypedText result;
    result.number = Trimmed(typed);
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

template <class Real>
Real Infinity(int sign)
{
    return sign > 0 ? std::numeric_limits<Real>::infinity() : -std::numeric_limits<Real>::infinity();
}

bool IsFloatType(VARTYPE type) { return type == VT_R4 || type == VT_R8; }

struct IntegerRange {
    VARTYPE type;
    double lowest;
    double highest;
};

constexpr IntegerRange kIntegerRanges[] = {
    {VT_I1, -128.0, 127.0},
    {VT_UI1, 0.0, 255.0},
    {VT_I2, -32768.0, 32767.0},
    {VT_UI2, 0.0, 65535.0},
    {VT_I4, -2147483648.0, 2147483647.0},
    {VT_INT, -2147483648.0, 2147483647.0},
    {VT_UI4, 0.0, 4294967295.0},
    {VT_UINT, 0.0, 4294967295.0},
};

const IntegerRange* RangeOf(VARTYPE type)
{
    for (const IntegerRange& range : kIntegerRanges)
        if (range.type == type)
            return &range;
    return nullptr;
}

// The float as the row shows it: formatted with its display format and read back.
float ShownPrecision(float number, const char* format)
{
    if (!std::isfinite(number))
        return number;
    ScopedVariant scanned(static_cast<double>(number), VT_R4);
    if (auto shown = FormatValueText(format, scanned.Get()))
        if (auto again = ScanFloat(*shown))
            return *again;
    return number;
}

double ShownPrecision(double number, const char* format)
{
    if (!std::isfinite(number))
        return number;
    ScopedVariant scanned(number, VT_R8);
    if (auto shown = FormatValueText(format, scanned.Get()))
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

HRESULT IntegerValue(std::string_view typed, const IntegerRange& range, VARIANT* value)
{
    const auto text = NormalisedText(typed);
    if (!text)
        return DISP_E_TYPEMISMATCH;
    if (text->infinity != 0)
        return DISP_E_OVERFLOW;
    const auto number = ScanDouble(text->number);
    if (!number || std::trunc(*number) != *number)
        return DISP_E_TYPEMISMATCH;
    if (*number < range.lowest || *number > range.highest)
        return DISP_E_OVERFLOW;
    ScopedVariant whole(*number, VT_R8);
    return ConvertVariantType(value, whole.ptr(), range.type);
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
    if (Trimmed(typed).empty())
        return DISP_E_TYPEMISMATCH;
    const std::u16string wide = AnsiToWide(std::string(typed));
    ScopedVariant text{std::u16string_view(wide)};
    return ConvertVariantType(value, text.ptr(), type);
}

}  // namespace k7140
