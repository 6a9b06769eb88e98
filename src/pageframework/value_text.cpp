/*
 * Turns a parameter's VARIANT into display text through a printf-style format that is checked
 * before use. CheckFormat accepts literal "%%" plus exactly one conversion: flags, up to
 * three-digit width and precision, and a character from d i u x X e E f g G s. The class of that
 * conversion decides whether the value is passed as an int, a double or a string. Byte arrays
 * ignore the format and print as spaced hex pairs. FindFormatConversion reports where the single
 * conversion lies, and LocaliseDecimalPoint swaps a point for the system's separator.
 */
#include "pageframework/value_text.h"

#include <cstring>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/locale.h"

namespace k7140 {
namespace {

// None marks a character that is not an accepted conversion.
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
    // Any run of flags is skipped. No length modifier is accepted, so "%ld" fails because 'l' is
    // not a conversion. For example, "%-08.3f" has flags "-0", width 8, precision 3 and 'f', which
    // makes it Float.
    std::size_t i = at + 1;
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
        ++i;
    int digits = 0;
    // The counter grows before the limit test, so a fourth digit fails the loop without being
    // consumed. "%1234d" is therefore refused.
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
        // A second conversion is refused, so "%d of %d" fails.
        if (++conversions > 1 || !ReadConversion(format, i, &shape))
            return std::nullopt;
        // The scan resumes just after the conversion character.
        i = shape.end - 1;
    }
    // A format with no conversion, such as "100%%", is refused as well.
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
    // VARIANT_TRUE widens by sign to -1.
    case VT_BOOL: return static_cast<LONG>(static_cast<SHORT>(value.boolVal));
    case VT_I4: return value.lVal;
    case VT_UI1: *isUnsigned = true; return static_cast<LONG>(value.bVal);
    case VT_UI2: *isUnsigned = true; return static_cast<LONG>(value.uiVal);
    // A VT_UI4 value above LONG's range comes out negative. isUnsigned lets FloatArgument and
    // TextArgument cast it back to ULONG.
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
    // Types outside the integer table are changed to VT_I4. If that fails, there is no argument.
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

// Each byte becomes two uppercase hex digits and a space. Only the first dimension is read. The
// loop stops once the text reaches kDisplayTextChars, and the text is then cut to that length. For
// example, {0x0A, 0xFF} gives "0A FF ".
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
    // _TRUNCATE cuts over-long output to fit the zeroed buffer.
    _snprintf_s(buffer, sizeof(buffer), _TRUNCATE, format, argument);
    return buffer;
}

}  // namespace

std::optional<std::string> FormatValueText(const char* format, const VARIANT& value)
{
    // VT_EMPTY gives an empty text. An empty format gives an empty text for any value that has a
    // text form.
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
        // Integer conversions always receive an int.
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
    // Only a one-character separator is used. Only the first '.' is replaced.
    char separator[4] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, sizeof(separator)) == 0)
        return;
    if (std::strlen(separator) != 1)
        return;
    const std::size_t point = text->find('.');
    if (point != std::string::npos)
        (*text)[point] = separator[0];
}

std::optional<FormatConversion> FindFormatConversion(std::string_view format)
{
    const auto shape = CheckFormat(format);
    if (!shape)
        return std::nullopt;
    // The conversion character is the last one before the shape's end.
    return FormatConversion{shape->start, shape->end, format[shape->end - 1]};
}

}  // namespace k7140
