// VariantChangeType(Ex): conversion of a VARIANT to another type under the
// fixed en-US rules: banker's rounding to integers, DISP_E_OVERFLOW out of range,
// DISP_E_TYPEMISMATCH where no conversion exists, booleans -1/0 (or "True"/"False"
// with VARIANT_ALPHABOOL), VT_EMPTY as 0 or "", arrays only to their own type.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/automation/dispatch.h"
#include "platform/automation/number_text.h"
#include "platform/automation/scoped_variant.h"
#include "platform/automation/variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"

namespace {

using namespace automation_detail;
using Int = __int128;

// Bounds are held in __int128 so that the full VT_I8 and VT_UI8 ranges, and every value compared
// against them, fit without overflow.
struct IntegerRange {
    Int min;
    Int max;
};

constexpr bool IsIntegerType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Callers pass only types for which IsIntegerType holds; anything else falls to the VT_UI8 bounds.
IntegerRange RangeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return {INT8_MIN, INT8_MAX};
    case VT_UI1: return {0, UINT8_MAX};
    case VT_I2: return {INT16_MIN, INT16_MAX};
    case VT_UI2: return {0, UINT16_MAX};
    case VT_I4: case VT_INT: return {INT32_MIN, INT32_MAX};
    case VT_UI4: case VT_UINT: return {0, UINT32_MAX};
    case VT_I8: return {INT64_MIN, INT64_MAX};
    default: return {0, UINT64_MAX};  // VT_UI8
    }
}

// VT_INT and VT_UINT are read through the same members as VT_I4 and VT_UI4, and a non-integer type
// yields 0.
Int IntegerOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: case VT_INT: return v.lVal;
    case VT_UI4: case VT_UINT: return v.ulVal;
    case VT_I8: return v.llVal;
    case VT_UI8: return v.ullVal;
    default: return 0;
    }
}

// The casts truncate, so callers must range-check value for vt first, as CheckRange and
// IntegerFromReal do.
void StoreInteger(VARIANT& v, VARTYPE vt, Int value)
{
    v.vt = vt;
    switch (vt) {
    case VT_I1: v.cVal = static_cast<CHAR>(value); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(value); break;
    case VT_I2: v.iVal = static_cast<SHORT>(value); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(value); break;
    case VT_I4: case VT_INT: v.lVal = static_cast<LONG>(value); break;
    case VT_UI4: case VT_UINT: v.ulVal = static_cast<ULONG>(value); break;
    case VT_I8: v.llVal = static_cast<LONGLONG>(value); break;
    default: v.ullVal = static_cast<ULONGLONG>(value); break;
    }
}

// A DECIMAL lies over the whole VARIANT (its first word is the type).
DECIMAL DecimalOf(const VARIANT& v)
{
    DECIMAL d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

void StoreDecimal(VARIANT& v, DECIMAL d)
{
    // vt is set after the copy because the DECIMAL's first word lands on it.
    std::memcpy(static_cast<void*>(&v), &d, sizeof d);
    v.vt = VT_DECIMAL;
}

// Digits run most significant first, with trailing zeros moved into the exponent. So -1200 becomes
// negative, digits "12", exponent 2, and zero becomes empty digits with exponent 0.
ParsedNumber ParsedFromInteger(Int value)
{
    ParsedNumber p;
    p.negative = value < 0;
    unsigned __int128 magnitude = value < 0 ? static_cast<unsigned __int128>(-value) : static_cast<unsigned __int128>(value);
    while (magnitude != 0) {
        p.digits.insert(p.digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    while (!p.digits.empty() && p.digits.back() == '0') {
        p.digits.pop_back();
        ++p.exponent;
    }
    return p;
}

// The 96-bit mantissa scaled down by ten to the scale.
ParsedNumber ParsedFromDecimal(const DECIMAL& d)
{
    // A mantissa of 12345 with scale 2 gives digits "12345" and exponent -2, that is 123.45. The
    // sign is dropped when the mantissa is zero, so no negative zero appears.
    ParsedNumber p = ParsedFromInteger(static_cast<Int>((static_cast<unsigned __int128>(d.Hi32) << 64) | d.Lo64));
    p.exponent -= d.scale;
    p.negative = (d.sign & 0x80) != 0 && !p.digits.empty();
    return p;
}

std::optional<ParsedNumber> ParsedFromReal(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    // %.15E writes one digit before the point, fifteen after it and then an exponent, so 0.1
    // becomes 1.000000000000000E-01, which ParseNumber reads back after each char is widened. Any
    // finite double fits the 64 bytes in this form.
    std::snprintf(buffer, sizeof buffer, "%.15E", value);
    const std::string text = buffer;
    return ParseNumber(std::u16string(text.begin(), text.end()));
}

// DECIMAL holds up to 96 bits of mantissa and a scale of at most 28.
HRESULT DecimalFromParsed(ParsedNumber p, DECIMAL& out)
{
    // Example: digits "123456" with exponent -30 give an excess of exponent -2 (1234.56), which
    // rounds to 1235, and the value is rebuilt as digits "1235" with exponent -28. The sign is set
    // aside and restored only if digits remain.
    if (p.exponent < -28 && !p.digits.empty()) {
        // More decimals than a DECIMAL keeps: round the excess away, half to even.
        ParsedNumber excess = p;
        excess.negative = false;
        excess.exponent = p.exponent + 28;
        const auto kept = RoundToInteger(excess);
        if (!kept)
            return DISP_E_OVERFLOW;
        const bool negative = p.negative;
        p = ParsedFromInteger(static_cast<Int>(*kept));
        p.exponent -= 28;
        p.negative = negative && !p.digits.empty();
    }
    unsigned __int128 mantissa = 0;
    int scale = p.exponent < 0 ? -p.exponent : 0;
    if (scale > 28)
        return DISP_E_OVERFLOW;
    // Positive exponents become trailing zeros. A number of 29 digits stays below 10^29, which
    // fits in 128 bits, so the loop cannot wrap; the 96-bit check still catches 29-digit values
    // above 2^96 - 1.
    std::string digits = p.digits + std::string(p.exponent > 0 ? static_cast<std::size_t>(p.exponent) : 0, '0');
    if (digits.size() > 29)
        return DISP_E_OVERFLOW;
    for (char c : digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    if ((mantissa >> 96) != 0)
        return DISP_E_OVERFLOW;
    out = DECIMAL{};
    out.scale = static_cast<BYTE>(scale);
    out.sign = p.negative && mantissa != 0 ? 0x80 : 0;
    out.Hi32 = static_cast<ULONG>(mantissa >> 64);
    out.Lo64 = static_cast<ULONGLONG>(mantissa);
    return S_OK;
}

// Places the decimal point by the exponent: digits "12345" with exponent -2 give "123.45", digits
// "5" with exponent -3 give "0.005", and digits "12" with exponent 2 give "1200".
std::u16string TextOfParsed(const ParsedNumber& p)
{
    if (p.digits.empty())
        return u"0";
    std::string text;
    if (p.exponent >= 0) {
        text = p.digits + std::string(static_cast<std::size_t>(p.exponent), '0');
    } else {
        const std::size_t k = static_cast<std::size_t>(-p.exponent);
        if (p.digits.size() > k)
            text = p.digits.substr(0, p.digits.size() - k) + "." + p.digits.substr(p.digits.size() - k);
        else
            text = "0." + std::string(k - p.digits.size(), '0') + p.digits;
    }
    if (p.negative)
        text.insert(text.begin(), '-');
    return std::u16string(text.begin(), text.end());
}

HRESULT CheckRange(Int value, VARTYPE vt)
{
    const IntegerRange range = RangeOf(vt);
    return value < range.min || value > range.max ? DISP_E_OVERFLOW : S_OK;
}

// nearbyint rounds 2.5 to 2 and 3.5 to 4. For VT_UI1, 255.5 rounds to 256 and fails the exclusive
// upper bound, while -0.5 rounds to -0, passes the lower bound and stores 0. Infinities fail the
// comparisons too, so only NaN needs its own test.
HRESULT IntegerFromReal(double value, VARTYPE vt, Int& out)
{
    if (std::isnan(value))
        return DISP_E_OVERFLOW;
    const double rounded = std::nearbyint(value);  // the default rounding mode rounds half to even
    const IntegerRange range = RangeOf(vt);
    // The bounds min and max + 1 are zero or powers of two, so these comparisons are exact.
    const double low = static_cast<double>(range.min);
    const double highExclusive = static_cast<double>(range.max + 1);
    if (rounded < low || rounded >= highExclusive)
        return DISP_E_OVERFLOW;
    out = static_cast<Int>(rounded);
    return S_OK;
}

// The magnitude is limited to UINT64_MAX before the sign is applied, so the negation stays inside
// Int. For example, "-129" for VT_I1 gives magnitude 129 and value -129, which overflows against
// the minimum of -128.
HRESULT IntegerFromParsed(const ParsedNumber& p, VARTYPE vt, Int& out)
{
    const auto magnitude = RoundToInteger(p);
    if (!magnitude || *magnitude > static_cast<unsigned __int128>(UINT64_MAX))
        return DISP_E_OVERFLOW;
    const Int value = p.negative ? -static_cast<Int>(*magnitude) : static_cast<Int>(*magnitude);
    const HRESULT hr = CheckRange(value, vt);
    if (SUCCEEDED(hr))
        out = value;
    return hr;
}

// Integer sources need only a range check, and every other source takes its own rounding path. The
// caller uses out only when the result succeeds.
HRESULT ToInteger(const VARIANT& s, VARTYPE vt, Int& out)
{
    if (IsIntegerType(s.vt)) {
        out = IntegerOf(s);
        return CheckRange(out, vt);
    }
    switch (s.vt) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_BOOL:
        out = s.boolVal;
        // VARIANT_TRUE is -1, so for unsigned targets it is masked to the type's maximum: true
        // becomes 255 for VT_UI1 and 65535 for VT_UI2 instead of overflowing.
        if (RangeOf(vt).min == 0)
            out = static_cast<Int>(static_cast<unsigned __int128>(out) & static_cast<unsigned __int128>(RangeOf(vt).max));
        return S_OK;
    case VT_R4: return IntegerFromReal(s.fltVal, vt, out);
    case VT_R8: case VT_DATE: return IntegerFromReal(s.dblVal, vt, out);
    case VT_CY: {
        ParsedNumber p = ParsedFromInteger(s.cyVal.int64);
        p.exponent -= 4;
        return IntegerFromParsed(p, vt, out);
    }
    case VT_DECIMAL: return IntegerFromParsed(ParsedFromDecimal(DecimalOf(s)), vt, out);
    case VT_BSTR: {
        // A null BSTR is read as empty text.
        const auto p = ParseNumber(std::u16string_view(s.bstrVal == nullptr ? u"" : s.bstrVal, SysStringLen(s.bstrVal)));
        if (!p)
            return DISP_E_TYPEMISMATCH;
        return IntegerFromParsed(*p, vt, out);
    }
    case VT_ERROR:
        // An error code converts only to the 32-bit targets and keeps its bits, so a negative
        // SCODE read as VT_UI4 becomes a large unsigned number rather than an overflow.
        if (vt == VT_I4 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT) {
            out = vt == VT_I4 || vt == VT_INT ? Int{s.scode} : Int{static_cast<ULONG>(s.scode)};
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::u16string_view TextOf(const VARIANT& s)
{
    return s.bstrVal == nullptr ? std::u16string_view() : std::u16string_view(s.bstrVal, SysStringLen(s.bstrVal));
}

// Integers beyond 2^53 in magnitude lose low bits in the double, and currency 12345 becomes
// 1.2345. No single-precision limit is applied here; ConvertScalar checks FLT_MAX for VT_R4.
HRESULT ToReal(const VARIANT& s, double& out)
{
    if (IsIntegerType(s.vt)) {
        out = static_cast<double>(IntegerOf(s));
        return S_OK;
    }
    switch (s.vt) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_BOOL: out = s.boolVal; return S_OK;
    case VT_R4: out = s.fltVal; return S_OK;
    case VT_R8: case VT_DATE: out = s.dblVal; return S_OK;
    case VT_CY: out = static_cast<double>(s.cyVal.int64) / 10000.0; return S_OK;
    case VT_DECIMAL: {
        const auto value = ToDouble(ParsedFromDecimal(DecimalOf(s)));
        out = value.value_or(0);
        return value ? S_OK : DISP_E_OVERFLOW;
    }
    case VT_BSTR: {
        const auto p = ParseNumber(TextOf(s));
        if (!p)
            return DISP_E_TYPEMISMATCH;
        const auto value = ToDouble(*p);
        if (!value)
            return DISP_E_OVERFLOW;
        out = *value;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The value of a source as a decimal number, for the decimal targets (VT_CY, VT_DECIMAL):
// integers and booleans exactly, reals by their 15 significant digits, texts as written.
HRESULT DecimalNumberOf(const VARIANT& s, ParsedNumber& p)
{
    if (IsIntegerType(s.vt)) {
        p = ParsedFromInteger(IntegerOf(s));
        return S_OK;
    }
    switch (s.vt) {
    case VT_EMPTY: p = ParsedNumber{}; return S_OK;
    case VT_BOOL: p = ParsedFromInteger(s.boolVal); return S_OK;
    case VT_R4: case VT_R8: case VT_DATE: {
        const auto parsed = ParsedFromReal(s.vt == VT_R4 ? s.fltVal : s.dblVal);
        if (!parsed)
            return DISP_E_OVERFLOW;
        p = *parsed;
        return S_OK;
    }
    case VT_CY:
        p = ParsedFromInteger(s.cyVal.int64);
        p.exponent -= 4;
        return S_OK;
    case VT_DECIMAL: p = ParsedFromDecimal(DecimalOf(s)); return S_OK;
    case VT_BSTR: {
        const auto parsed = ParseNumber(TextOf(s));
        if (!parsed)
            return DISP_E_TYPEMISMATCH;
        p = *parsed;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToCurrency(const VARIANT& s, LONGLONG& out)
{
    ParsedNumber p;
    HRESULT hr = DecimalNumberOf(s, p);
    if (FAILED(hr))
        return hr;
    p.exponent += 4;  // currency counts ten-thousandths
    Int scaled = 0;
    // After the shift by four, 1.23456 has become 12345.6, which is rounded here to 12346
    // ten-thousandths and checked against the VT_I8 range.
    hr = IntegerFromParsed(p, VT_I8, scaled);
    if (SUCCEEDED(hr))
        out = static_cast<LONGLONG>(scaled);
    return hr;
}

// Texts try the boolean names first and then numbers, where any significant digit means true. All
// other sources are true when non-zero, so a boolVal of 1 counts as true just as -1 does.
HRESULT ToBool(const VARIANT& s, bool& out)
{
    if (s.vt == VT_BSTR) {
        if (const auto named = ParseBoolName(TextOf(s))) {
            out = *named;
            return S_OK;
        }
        const auto p = ParseNumber(TextOf(s));
        if (!p)
            return DISP_E_TYPEMISMATCH;
        out = !p->digits.empty();
        return S_OK;
    }
    if (IsIntegerType(s.vt)) {
        out = IntegerOf(s) != 0;
        return S_OK;
    }
    switch (s.vt) {
    case VT_EMPTY: out = false; return S_OK;
    case VT_BOOL: out = s.boolVal != 0; return S_OK;
    case VT_R4: out = s.fltVal != 0; return S_OK;
    case VT_R8: case VT_DATE: out = s.dblVal != 0; return S_OK;
    case VT_CY: out = s.cyVal.int64 != 0; return S_OK;
    case VT_DECIMAL: out = !ParsedFromDecimal(DecimalOf(s)).digits.empty(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToDate(const VARIANT& s, double& out)
{
    if (s.vt == VT_BSTR) {
        const auto date = ParseDate(TextOf(s));
        if (!date)
            return DISP_E_TYPEMISMATCH;
        out = *date;
        return S_OK;
    }
    double value = 0;
    const HRESULT hr = ToReal(s, value);
    if (FAILED(hr))
        return hr;
    // The upper bound admits values up to, but not including, one second past kMaxDate. NaN fails
    // the negated comparison and reports overflow.
    if (!(value >= kMinDate && value < kMaxDate + 1.0 / 86400.0))
        return DISP_E_OVERFLOW;
    out = value;
    return S_OK;
}

// VT_EMPTY yields an empty string, not a null BSTR. Reals are written with a digit count of 7 for
// VT_R4 and 15 for VT_R8. On success the caller owns the returned BSTR.
HRESULT ToText(const VARIANT& s, USHORT flags, BSTR& out)
{
    std::u16string text;
    if (IsIntegerType(s.vt)) {
        text = TextOfParsed(ParsedFromInteger(IntegerOf(s)));
    } else {
        switch (s.vt) {
        case VT_EMPTY: break;
        case VT_BOOL:
            if ((flags & VARIANT_ALPHABOOL) != 0)
                text = s.boolVal != 0 ? u"True" : u"False";
            else
                text = s.boolVal != 0 ? u"-1" : u"0";  // every non-zero boolean is true
            break;
        case VT_R4: text = RealToText(s.fltVal, 7); break;
        case VT_R8: text = RealToText(s.dblVal, 15); break;
        case VT_CY: text = CurrencyToText(s.cyVal.int64); break;
        case VT_DATE:
            // An out-of-range date fails with E_INVALIDARG here, while ToDate reports
            // DISP_E_OVERFLOW for the same range.
            if (!(s.date >= kMinDate && s.date < kMaxDate + 1.0 / 86400.0))
                return E_INVALIDARG;
            text = DateToText(s.date);
            break;
        case VT_DECIMAL: text = TextOfParsed(ParsedFromDecimal(DecimalOf(s))); break;
        default: return DISP_E_TYPEMISMATCH;
        }
    }
    out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT ToDecimal(const VARIANT& s, DECIMAL& out)
{
    ParsedNumber p;
    const HRESULT hr = DecimalNumberOf(s, p);
    return FAILED(hr) ? hr : DecimalFromParsed(p, out);
}

// Only 32-bit integer sources qualify, and scode is read over the same bytes as lVal or ulVal. Any
// other source, including other integer widths, is a type mismatch.
HRESULT ToError(const VARIANT& s, SCODE& out)
{
    switch (s.vt) {
    case VT_I4: case VT_INT: case VT_UI4: case VT_UINT:
        out = s.scode;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Runs one conversion into a value of T and, when it succeeds, stores the value as the result.
template <class T, class Convert, class Store>
HRESULT ConvertInto(Convert convert, Store store)
{
    // store runs only on success, so result receives no value from a failed conversion.
    T value{};
    const HRESULT hr = convert(value);
    if (SUCCEEDED(hr))
        store(value);
    return hr;
}

// Converts a scalar (not an interface, not an array, not by reference) to vt.
HRESULT ConvertScalar(const VARIANT& s, VARIANT& result, USHORT flags, VARTYPE vt)
{
    // A null target accepts only an empty or null source, and a null source converts to nothing
    // else.
    if (vt == VT_NULL) {
        if (s.vt != VT_EMPTY && s.vt != VT_NULL)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_NULL;
        return S_OK;
    }
    if (s.vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    if (IsIntegerType(vt))
        return ConvertInto<Int>([&](Int& v) { return ToInteger(s, vt, v); },
                                [&](Int v) { StoreInteger(result, vt, v); });
    switch (vt) {
    case VT_EMPTY:
        // An empty target writes nothing into result.
        return S_OK;
    case VT_R4:
        return ConvertInto<double>(
            [&](double& v) {
                const HRESULT hr = ToReal(s, v);
                // The double is compared with FLT_MAX before narrowing, so 1e39 reports overflow
                // instead of becoming infinity.
                return SUCCEEDED(hr) && std::fabs(v) > FLT_MAX ? DISP_E_OVERFLOW : hr;
            },
            [&](double v) { result.vt = VT_R4; result.fltVal = static_cast<float>(v); });
    case VT_R8:
        return ConvertInto<double>([&](double& v) { return ToReal(s, v); },
                                   [&](double v) { result.vt = VT_R8; result.dblVal = v; });
    case VT_DATE:
        return ConvertInto<double>([&](double& v) { return ToDate(s, v); },
                                   [&](double v) { result.vt = VT_DATE; result.date = v; });
    case VT_CY:
        return ConvertInto<LONGLONG>([&](LONGLONG& v) { return ToCurrency(s, v); },
                                     [&](LONGLONG v) { result.vt = VT_CY; result.cyVal.int64 = v; });
    case VT_BOOL:
        return ConvertInto<bool>([&](bool& v) { return ToBool(s, v); }, [&](bool v) {
            result.vt = VT_BOOL;
            result.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        });
    case VT_BSTR:
        return ConvertInto<BSTR>([&](BSTR& v) { return ToText(s, flags, v); },
                                 [&](BSTR v) { result.vt = VT_BSTR; result.bstrVal = v; });
    case VT_DECIMAL:
        return ConvertInto<DECIMAL>([&](DECIMAL& v) { return ToDecimal(s, v); },
                                    [&](DECIMAL v) { StoreDecimal(result, v); });
    case VT_ERROR:
        return ConvertInto<SCODE>([&](SCODE& v) { return ToError(s, v); },
                                  [&](SCODE v) { result.vt = VT_ERROR; result.scode = v; });
    default:
        return DISP_E_TYPEMISMATCH;  // VT_UNKNOWN and VT_DISPATCH from a value
    }
}

// Accepts plain types up to VT_DECIMAL except VT_VARIANT, and VT_I1 through VT_UINT. With VT_ARRAY
// it also admits VT_VARIANT, but not VT_EMPTY or VT_NULL. Any by-reference, vector or reserved
// bit, or a base such as 15, is rejected, and the caller then returns DISP_E_BADVARTYPE.
bool IsConvertibleTarget(VARTYPE vt)
{
    if ((vt & (VT_BYREF | VT_VECTOR | VT_RESERVED)) != 0)
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    if ((vt & VT_ARRAY) != 0)
        return base != VT_EMPTY && base != VT_NULL && (base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT));
    return (base <= VT_DECIMAL && base != VT_VARIANT) || (base >= VT_I1 && base <= VT_UINT);
}

HRESULT ConvertObject(VARIANT& value, VARIANT& result, LCID lcid, USHORT flags, VARTYPE vt);

HRESULT Convert(VARIANT& value, VARIANT& result, LCID lcid, USHORT flags, VARTYPE vt)
{
    // Arrays convert only to exactly their own type, by deep copy; any other pairing involving an
    // array, in either direction, is a type mismatch.
    if ((vt & VT_ARRAY) != 0 || (value.vt & VT_ARRAY) != 0)
        return value.vt == vt ? VariantCopy(&result, &value) : DISP_E_TYPEMISMATCH;
    if (value.vt == vt)
        return VariantCopy(&result, &value);
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN)
        return ConvertObject(value, result, lcid, flags, vt);
    return ConvertScalar(value, result, flags, vt);
}

// An object converts to the other interface type by QueryInterface, and to a value
// through its default property unless VARIANT_NOVALUEPROP forbids that.
HRESULT ConvertObject(VARIANT& value, VARIANT& result, LCID lcid, USHORT flags, VARTYPE vt)
{
    // VT_DISPATCH and VT_UNKNOWN sources are both read through punkVal, since the two pointers
    // share one union slot.
    IUnknown* object = value.punkVal;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        result.vt = vt;
        result.punkVal = nullptr;
        // Null converts to a null interface of the target type. A failed QueryInterface is
        // reported as DISP_E_TYPEMISMATCH whatever its own code, after VariantInit resets the
        // partly set result.
        if (object == nullptr)
            return S_OK;
        const HRESULT hr = object->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch,
                                                  reinterpret_cast<void**>(&result.punkVal));
        if (FAILED(hr)) {
            VariantInit(&result);
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    // A null object or VARIANT_NOVALUEPROP ends here. Otherwise the value comes from a no-argument
    // DISPATCH_PROPERTYGET of DISPID_VALUE, and any failure along the way becomes
    // DISP_E_TYPEMISMATCH.
    if ((flags & VARIANT_NOVALUEPROP) != 0 || object == nullptr)
        return DISP_E_TYPEMISMATCH;
    ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf()))) || !dispatch)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ScopedVariant property;
    if (FAILED(dispatch->Invoke(DISPID_VALUE, GUID_NULL, lcid, DISPATCH_PROPERTYGET, &none, property.Receive(), nullptr,
                                nullptr)))
        return DISP_E_TYPEMISMATCH;
    // The default property's value converts as a value; an object there is not followed again.
    return Convert(*property.AsInput(), result, lcid, static_cast<USHORT>(flags | VARIANT_NOVALUEPROP), vt);
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID lcid, USHORT flags, VARTYPE vt)
{
    // The target type is checked before the source is touched. The source is then copied and
    // dereferenced, and the conversion writes into a separate result. dest is cleared only after
    // the conversion succeeds, so a failure before that point leaves dest as it was.
    return ComBoundary([&]() -> HRESULT {
        if (dest == nullptr || source == nullptr)
            return E_INVALIDARG;
        if (!IsConvertibleTarget(vt))
            return DISP_E_BADVARTYPE;
        // Work on a dereferenced copy so that dest may be source.
        ScopedVariant value;
        HRESULT hr = VariantCopyInd(value.Receive(), source);
        if (FAILED(hr))
            return hr;
        ScopedVariant result;
        hr = Convert(*value.AsInput(), *result.Receive(), lcid, flags, vt);
        if (FAILED(hr))
            return hr;
        // Clearing releases the old contents of dest. When dest is source, the copy in value has
        // already supplied everything the conversion needed.
        hr = VariantClear(dest);
        if (FAILED(hr))
            return hr;
        *dest = result.Release();
        return S_OK;
    });
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt)
{
    // This matches VariantChangeTypeEx with LOCALE_EN_US, and the locale matters only for the
    // default-property Invoke.
    return VariantChangeTypeEx(dest, source, LOCALE_EN_US, flags, vt);
}
