#include "pageframework/value_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/locale.h"

namespace k7140 {
namespace {

enum class ConversionClass { None, Integer, Float, Text };

// The checked shape of a display format: exactly one conversion.
struct FormatShape {
    ConversionClass conversion = ConversionClass::None;
    std::size_t start = 0;  // the conversion's "%"
    std::size_t end = 0;    // one past its conversion character
};

// Width and precision take at most this many digits each.
constexpr int kMaxFormatDigits = 3;

ConversionClass ClassOf(char c)
{
    switch (c) {
    case 'd': case 'i': case 'u': case 'x': case 'X': return ConversionClass::Integer;
    case 'e': case 'E': case 'f': case 'g': case 'G': return ConversionClass::Float;
    case 's': return ConversionClass::Text;
    default: return ConversionClass::None;
    }
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Reads one conversion from format[at] (a "%" that is not "%%"); false when it is not one
// of the accepted forms.
bool ReadConversion(std::string_view format, std::size_t at, FormatShape* shape)
{
    std::size_t i = at + 1;
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
        ++i;
    int digits = 0;
    while (i < format.size() && Digit(format[i]) && ++digits <= kMaxFormatDigits)
        ++i;
    if (digits > kMaxFormatDigits)
        return false;
    if (i < format.size() && format[i] == '.') {
        ++i;
        digits = 0;
        while (i < format.size() && Digit(format[i]) && ++digits <= kMaxFormatDigits)
            ++i;
        if (digits > kMaxFormatDigits)
            return false;
    }
    if (i >= format.size() || ClassOf(format[i]) == ConversionClass::None)
        return false;
    shape->conversion = ClassOf(format[i]);
    shape->start = at;
    shape->end = i + 1;
    return true;
}

std::optional<FormatShape> CheckFormat(std::string_view format)
{
    FormatShape shape;
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (++conversions > 1 || !ReadConversion(format, i, &shape))
            return std::nullopt;
        i = shape.end - 1;
    }
    if (conversions != 1)
        return std::nullopt;
    return shape;
}

// The value of the integer types of the display table, widened to 32 bits by their sign.
std::optional<LONG> WidenedInteger(const VARIANT& value, bool* isUnsigned)
{
    *isUnsigned = false;
    switch (value.vt) {
    case VT_I1: return static_cast<LONG>(value.cVal);
    case VT_I2: return static_cast<LONG>(value.iVal);
    case VT_BOOL: return static_cast<LONG>(static_cast<SHORT>(value.boolVal));
    case VT_I4: return value.lVal;
    case VT_UI1: *isUnsigned = true; return static_cast<LONG>(value.bVal);
    case VT_UI2: *isUnsigned = true; return static_cast<LONG>(value.uiVal);
    case VT_UI4: *isUnsigned = true; return static_cast<LONG>(value.ulVal);
    default: return std::nullopt;
    }
}

bool HasTextForm(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_I2: case VT_BOOL: case VT_I4:
    case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_R4: case VT_R8: case VT_BSTR:
        return true;
    default:
        return false;
    }
}

std::optional<LONG> IntegerArgument(const VARIANT& value)
{
    bool isUnsigned = false;
    if (auto widened = WidenedInteger(value, &isUnsigned))
        return widened;
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &value, 0, VT_I4)))
        return std::nullopt;
    return number.Get().lVal;
}

std::optional<double> FloatArgument(const VARIANT& value)
{
    bool isUnsigned = false;
    if (auto widened = WidenedInteger(value, &isUnsigned))
        return isUnsigned ? static_cast<double>(static_cast<ULONG>(*widened)) : static_cast<double>(*widened);
    if (value.vt == VT_R4)
        return static_cast<double>(value.fltVal);
    if (value.vt == VT_R8)
        return value.dblVal;
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &value, 0, VT_R8)))
        return std::nullopt;
    return number.Get().dblVal;
}

std::optional<std::string> TextArgument(const VARIANT& value)
{
    bool isUnsigned = false;
    if (auto widened = WidenedInteger(value, &isUnsigned))
        return isUnsigned ? std::to_string(static_cast<ULONG>(*widened)) : std::to_string(*widened);
    if (value.vt == VT_BSTR)
        return WideToAnsi(std::u16string_view(value.bstrVal == nullptr ? u"" : value.bstrVal, SysStringLen(value.bstrVal)));
    ScopedVariant text;
    if (FAILED(VariantChangeType(text.Receive(), &value, 0, VT_BSTR)))
        return std::nullopt;
    return WideToAnsi(std::u16string_view(text.Get().bstrVal, SysStringLen(text.Get().bstrVal)));
}

std::string ByteText(const SAFEARRAY* array)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    const ULONG count = array->rgsabound[0].cElements;
    const auto* bytes = static_cast<const BYTE*>(array->pvData);
    for (ULONG i = 0; i < count && text.size() < kDisplayTextChars; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
        text += ' ';
    }
    if (text.size() > kDisplayTextChars)
        text.resize(kDisplayTextChars);
    return text;
}

// Formats with a checked format and one typed argument into the display buffer.
template <class Argument>
std::string FormatChecked(const char* format, Argument argument)
{
    char buffer[kDisplayTextChars + 1] = {};
    _snprintf_s(buffer, sizeof(buffer), _TRUNCATE, format, argument);
    return buffer;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<std::string> FormatValueText(const char* format, const VARIANT& value)
{
    if (value.vt == VT_EMPTY)
        return std::string();
    if (value.vt == (VT_ARRAY | VT_UI1)) {
        if (value.parray == nullptr || SafeArrayGetDim(value.parray) != 1)
            return std::nullopt;
        return ByteText(value.parray);
    }
    if (!HasTextForm(value.vt))
        return std::nullopt;
    if (format == nullptr || *format == '\0')
        return std::string();
    const auto shape = CheckFormat(format);
    if (!shape)
        return std::nullopt;
    switch (shape->conversion) {
    case ConversionClass::Integer:
        if (auto number = IntegerArgument(value))
            return FormatChecked(format, static_cast<int>(*number));
        return std::nullopt;
    case ConversionClass::Float:
        if (auto number = FloatArgument(value))
            return FormatChecked(format, *number);
        return std::nullopt;
    case ConversionClass::Text:
        if (auto text = TextArgument(value))
            return FormatChecked(format, text->c_str());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void LocaliseDecimalPoint(std::string* text)
{
    char separator[4] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, sizeof(separator)) == 0)
        return;
    if (std::strlen(separator) != 1)
        return;
    const std::size_t point = text->find('.');
    if (point != std::string::npos)
        (*text)[point] = separator[0];
}

namespace {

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
    std::size_t start = 0;
    while (start < text.size() && Blank(text[start]))
        ++start;
    const std::size_t length = NumberLength(text.substr(start));
    if (length == 0)
        return std::nullopt;
    for (std::size_t i = start + length; i < text.size(); ++i)
        if (!Blank(text[i]))
            return std::nullopt;
    return std::string(text.substr(start, length));
}

}  // namespace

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

std::optional<LONG> ScanInteger(const char* format, std::string_view text)
{
    if (format == nullptr)
        return std::nullopt;
    const std::string_view spec(format);
    const auto shape = CheckFormat(spec);
    if (!shape || shape->conversion != ConversionClass::Integer)
        return std::nullopt;
    // The literal text before the conversion must match ("%%" a "%", blanks any blanks).
    std::size_t t = 0;
    for (std::size_t f = 0; f < shape->start; ++f) {
        if (Blank(spec[f])) {
            while (t < text.size() && Blank(text[t]))
                ++t;
            continue;
        }
        if (spec[f] == '%')
            ++f;  // "%%"
        if (t >= text.size() || text[t] != spec[f])
            return std::nullopt;
        ++t;
    }
    while (t < text.size() && Blank(text[t]))
        ++t;
    bool negative = false;
    if (t < text.size() && (text[t] == '+' || text[t] == '-'))
        negative = text[t++] == '-';
    const char conversion = spec[shape->end - 1];
    int base = 10;
    if (conversion == 'x' || conversion == 'X' || conversion == 'i') {
        if (t + 1 < text.size() && text[t] == '0' && (text[t + 1] == 'x' || text[t + 1] == 'X') &&
            t + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[t + 2]))) {
            base = 16;
            t += 2;
        } else if (conversion != 'i') {
            base = 16;
        } else if (t < text.size() && text[t] == '0') {
            base = 8;
        }
    }
    ULONGLONG value = 0;
    std::size_t digits = 0;
    for (; t < text.size(); ++t, ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[t])));
        int digit = Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
        if (digit >= base)
            break;
        value = value * static_cast<ULONGLONG>(base) + static_cast<ULONGLONG>(digit);
        value &= 0xFFFFFFFFFFFFULL;  // the runtime keeps the low 32 bits; stay far from overflow
    }
    if (digits == 0)
        return std::nullopt;
    const auto low = static_cast<ULONG>(value);
    return static_cast<LONG>(negative ? 0u - low : low);
}

}  // namespace k7140
