// One row per conversion rule of VariantChangeTypeEx under the en-US locale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/automation/dispatch.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/automation/var_convert.h"

namespace {

// A value for a table row: a type and its text or number.
struct Value {
    // number holds every numeric and date kind as a double, text is used only for BSTR, and bits
    // only for VT_UI8. A vt of VT_ILLEGAL, from None, marks a row whose destination must stay
    // empty.
    VARTYPE vt;
    double number = 0;
    const char16_t* text = nullptr;
    ULONGLONG bits = 0;  // VT_UI8 values beyond a double's precision
};

Value I1(double v) { return {VT_I1, v}; }
Value UI1(double v) { return {VT_UI1, v}; }
Value I2(double v) { return {VT_I2, v}; }
Value UI2(double v) { return {VT_UI2, v}; }
Value I4(double v) { return {VT_I4, v}; }
Value UI4(double v) { return {VT_UI4, v}; }
Value I8(double v) { return {VT_I8, v}; }
// UI8 values skip number because a double would round 18446744073709551615 up to 2^64.
Value UI8(ULONGLONG v) { return {VT_UI8, 0, nullptr, v}; }
Value INT_(double v) { return {VT_INT, v}; }
Value R4(double v) { return {VT_R4, v}; }
Value R8(double v) { return {VT_R8, v}; }
Value CYv(double v) { return {VT_CY, v}; }
Value DATEv(double v) { return {VT_DATE, v}; }
Value BOOLv(double v) { return {VT_BOOL, v}; }
Value ERR(double v) { return {VT_ERROR, v}; }
Value BSTRv(const char16_t* t) { return {VT_BSTR, 0, t}; }
Value EMPTYv() { return {VT_EMPTY}; }
Value NULLv() { return {VT_NULL}; }
Value None() { return {VT_ILLEGAL}; }

// Narrows number into the member that matches vt. CY is scaled by 10000 and rounded (12.5 gives
// 125000), since currency is a four-decimal fixed-point integer. Only the BSTR case allocates, so
// the result must be handed to an owner such as ScopedVariant::Reset. Unlisted types get only
// their vt.
VARIANT Make(const Value& value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = value.vt;
    switch (value.vt) {
    case VT_I1: v.cVal = static_cast<CHAR>(value.number); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(value.number); break;
    case VT_I2: v.iVal = static_cast<SHORT>(value.number); break;
    case VT_BOOL: v.boolVal = static_cast<VARIANT_BOOL>(value.number); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(value.number); break;
    case VT_I4: case VT_INT: v.lVal = static_cast<LONG>(value.number); break;
    case VT_ERROR: v.scode = static_cast<SCODE>(static_cast<long long>(value.number)); break;
    case VT_UI4: case VT_UINT: v.ulVal = static_cast<ULONG>(value.number); break;
    case VT_I8: v.llVal = static_cast<LONGLONG>(value.number); break;
    case VT_UI8: v.ullVal = value.bits; break;
    case VT_R4: v.fltVal = static_cast<float>(value.number); break;
    case VT_R8: v.dblVal = value.number; break;
    case VT_DATE: v.date = value.number; break;
    case VT_CY: v.cyVal.int64 = std::llround(value.number * 10000); break;
    case VT_BSTR: v.bstrVal = SysAllocString(value.text); break;
    default: break;
    }
    return v;
}

// Renders an actual result for a failure message. BSTR characters are cut to their low byte, which
// is enough for the ASCII texts the rows use; the default case prints all eight bytes of llVal.
std::string Describe(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BSTR: {
        std::string s = "BSTR \"";
        for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i)
            s += static_cast<char>(v.bstrVal[i]);
        return s + "\"";
    }
    case VT_R4: return "R4 " + std::to_string(v.fltVal);
    case VT_R8: return "R8 " + std::to_string(v.dblVal);
    case VT_DATE: return "DATE " + std::to_string(v.date);
    case VT_CY: return "CY " + std::to_string(v.cyVal.int64);
    case VT_UI8: return "UI8 " + std::to_string(v.ullVal);
    default: return "vt " + std::to_string(v.vt) + " " + std::to_string(v.llVal);
    }
}

// Compares by type, then by the raw bits of a member of the matching width, so signed and unsigned
// of one width share a case. R8 and DATE allow a difference of 1e-9, and R4 must match to the bit.
// CY, I8 and UI8 fall to the 64-bit default.
bool Same(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return a.uiVal == b.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: return a.ulVal == b.ulVal;
    case VT_R8: case VT_DATE: return std::fabs(a.dblVal - b.dblVal) < 1e-9;
    // A null result never counts as the same, even though VarBstrCmp treats null as equal to
    // empty.
    case VT_BSTR: return VarBstrCmp(a.bstrVal, b.bstrVal, 0, 0) == VARCMP_EQ && a.bstrVal != nullptr;
    default: return a.ullVal == b.ullVal;
    }
}

struct Row {
    const char* rule;
    Value source;
    VARTYPE target;
    USHORT flags;
    HRESULT expected;
    Value result;
};

// A DATE counts whole days, and the fraction is the time of day, so .5 is 12:00 and .75 is 18:00.
constexpr double kNoon_2020_12_31 = 44196.5;

// Each row gives a source, a target type, flags, the expected HRESULT, and the expected value, or
// None() when the destination must stay empty. Banker's rounding gives 2.5 → 2, 3.5 → 4 and -2.5 →
// -2. 2147483647.5 would round to 2147483648, past the I4 maximum. 9223372036854774784 is the
// largest double below 2^63.
const Row kRows[] = {
    // Integers between widths: range checked, overflow reported.
    {"widening keeps the value", I2(-5), VT_I4, 0, S_OK, I4(-5)},
    {"narrowing in range", I4(255), VT_UI1, 0, S_OK, UI1(255)},
    {"narrowing out of range", I4(256), VT_UI1, 0, DISP_E_OVERFLOW, None()},
    {"negative to unsigned", I4(-1), VT_UI4, 0, DISP_E_OVERFLOW, None()},
    {"UI4 above I4", UI4(4294967295.0), VT_I4, 0, DISP_E_OVERFLOW, None()},
    {"I8 to I1 low edge", I8(-128), VT_I1, 0, S_OK, I1(-128)},
    {"UI4 to I8", UI4(4294967295.0), VT_I8, 0, S_OK, I8(4294967295.0)},
    {"INT to I4", INT_(-9), VT_I4, 0, S_OK, I4(-9)},
    // Reals to integers: banker's rounding.
    {"half rounds to even (down)", R8(2.5), VT_I4, 0, S_OK, I4(2)},
    {"half rounds to even (up)", R8(3.5), VT_I4, 0, S_OK, I4(4)},
    {"negative half to even", R8(-2.5), VT_I2, 0, S_OK, I2(-2)},
    {"above half rounds up", R8(2.5000001), VT_I4, 0, S_OK, I4(3)},
    {"R4 half to even", R4(0.5f), VT_UI1, 0, S_OK, UI1(0)},
    {"rounding past the range", R8(2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, None()},
    {"just inside after rounding", R8(-2147483648.4), VT_I4, 0, S_OK, I4(-2147483648.0)},
    {"NaN is no integer", R8(NAN), VT_I4, 0, DISP_E_OVERFLOW, None()},
    {"R8 at 2^63 overflows I8", R8(9223372036854775808.0), VT_I8, 0, DISP_E_OVERFLOW, None()},
    {"R8 below 2^63 fits I8", R8(9223372036854774784.0), VT_I8, 0, S_OK, I8(9223372036854774784.0)},
    {"R8 at 2^64 overflows UI8", R8(18446744073709551616.0), VT_UI8, 0, DISP_E_OVERFLOW, None()},
    {"-0.4 to unsigned is 0", R8(-0.4), VT_UI2, 0, S_OK, UI2(0)},
    {"R8 to R4 overflow", R8(1e39), VT_R4, 0, DISP_E_OVERFLOW, None()},
    {"R4 to R8", R4(0.25f), VT_R8, 0, S_OK, R8(0.25)},
    // Text to numbers.
    {"blanks around a number", BSTRv(u"  42 "), VT_I4, 0, S_OK, I4(42)},
    {"thousands separators", BSTRv(u"1,234,567"), VT_I4, 0, S_OK, I4(1234567)},
    {"decimal text rounds half to even", BSTRv(u"2.5"), VT_I4, 0, S_OK, I4(2)},
    {"decimal text rounds half to even up", BSTRv(u"3.5"), VT_UI1, 0, S_OK, UI1(4)},
    {"exponent", BSTRv(u"1.5E3"), VT_I4, 0, S_OK, I4(1500)},
    {"negative exponent", BSTRv(u"-25e-1"), VT_R8, 0, S_OK, R8(-2.5)},
    {"leading sign and plus", BSTRv(u"+7"), VT_I2, 0, S_OK, I2(7)},
    {"trailing minus", BSTRv(u"7-"), VT_I2, 0, S_OK, I2(-7)},
    {"parentheses are negative", BSTRv(u"(12)"), VT_I4, 0, S_OK, I4(-12)},
    {"hexadecimal form", BSTRv(u"&H1F"), VT_I4, 0, S_OK, I4(31)},
    {"text out of range", BSTRv(u"70000"), VT_I2, 0, DISP_E_OVERFLOW, None()},
    {"huge text to R8", BSTRv(u"1e400"), VT_R8, 0, DISP_E_OVERFLOW, None()},
    {"large integer text to UI8 exactly", BSTRv(u"18446744073709551615"), VT_UI8, 0, S_OK, UI8(18446744073709551615ULL)},
    {"letters are no number", BSTRv(u"12a"), VT_I4, 0, DISP_E_TYPEMISMATCH, None()},
    {"empty text is no number", BSTRv(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, None()},
    {"blank text is no number", BSTRv(u"   "), VT_R8, 0, DISP_E_TYPEMISMATCH, None()},
    {"a comma after the point is refused", BSTRv(u"1.2,3"), VT_R8, 0, DISP_E_TYPEMISMATCH, None()},
    {"exponent without digits", BSTRv(u"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, None()},
    {"decimal text to R4", BSTRv(u"0.1"), VT_R4, 0, S_OK, R4(0.1f)},
    {"True is no integer", BSTRv(u"True"), VT_I4, 0, DISP_E_TYPEMISMATCH, None()},
    // Numbers to text.
    {"integer to text", I4(-123), VT_BSTR, 0, S_OK, BSTRv(u"-123")},
    {"UI8 to text", UI8(18446744073709551615ULL), VT_BSTR, 0, S_OK, BSTRv(u"18446744073709551615")},
    {"R8 to text, 15 digits", R8(0.1 + 0.2), VT_BSTR, 0, S_OK, BSTRv(u"0.3")},
    {"R8 whole number", R8(100), VT_BSTR, 0, S_OK, BSTRv(u"100")},
    {"R8 large uses an exponent", R8(1e15), VT_BSTR, 0, S_OK, BSTRv(u"1E+15")},
    {"R8 small uses an exponent", R8(0.00001), VT_BSTR, 0, S_OK, BSTRv(u"1E-05")},
    {"R8 negative zero", R8(-0.0), VT_BSTR, 0, S_OK, BSTRv(u"0")},
    {"R4 to text, 7 digits", R4(0.1f), VT_BSTR, 0, S_OK, BSTRv(u"0.1")},
    {"R8 to text keeps 15 digits", R8(123456.789012345), VT_BSTR, 0, S_OK, BSTRv(u"123456.789012345")},
    {"CY to text", CYv(-12.5), VT_BSTR, 0, S_OK, BSTRv(u"-12.5")},
    // Booleans.
    {"true to text", BOOLv(-1), VT_BSTR, 0, S_OK, BSTRv(u"-1")},
    {"any non-zero boolean to text", BOOLv(1), VT_BSTR, 0, S_OK, BSTRv(u"-1")},
    {"false to text", BOOLv(0), VT_BSTR, 0, S_OK, BSTRv(u"0")},
    {"true with ALPHABOOL", BOOLv(-1), VT_BSTR, VARIANT_ALPHABOOL, S_OK, BSTRv(u"True")},
    {"false with ALPHABOOL", BOOLv(0), VT_BSTR, VARIANT_ALPHABOOL, S_OK, BSTRv(u"False")},
    {"true to I4", BOOLv(-1), VT_I4, 0, S_OK, I4(-1)},
    {"true to UI1 is its bit pattern", BOOLv(-1), VT_UI1, 0, S_OK, UI1(255)},
    {"true to R8", BOOLv(-1), VT_R8, 0, S_OK, R8(-1)},
    {"non-zero number is true", R8(0.1), VT_BOOL, 0, S_OK, BOOLv(-1)},
    {"zero is false", I4(0), VT_BOOL, 0, S_OK, BOOLv(0)},
    {"text True in any case", BSTRv(u" tRUE "), VT_BOOL, 0, S_OK, BOOLv(-1)},
    {"text False", BSTRv(u"False"), VT_BOOL, 0, S_OK, BOOLv(0)},
    {"numeric text to bool", BSTRv(u"-1"), VT_BOOL, 0, S_OK, BOOLv(-1)},
    {"numeric zero text to bool", BSTRv(u"0.0"), VT_BOOL, 0, S_OK, BOOLv(0)},
    {"other text to bool", BSTRv(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, None()},
    // Currency.
    {"R8 to CY rounds to four decimals", R8(1.23455), VT_CY, 0, S_OK, CYv(1.2346)},
    {"CY to I4 half to even", CYv(2.5), VT_I4, 0, S_OK, I4(2)},
    {"text to CY", BSTRv(u"1,000.25"), VT_CY, 0, S_OK, CYv(1000.25)},
    {"CY to R8", CYv(-0.0001), VT_R8, 0, S_OK, R8(-0.0001)},
    // Dates.
    {"date to text, date and time", DATEv(kNoon_2020_12_31), VT_BSTR, 0, S_OK, BSTRv(u"12/31/2020 12:00:00 PM")},
    {"date without time", DATEv(2), VT_BSTR, 0, S_OK, BSTRv(u"1/1/1900")},
    {"time without date", DATEv(0.75), VT_BSTR, 0, S_OK, BSTRv(u"6:00:00 PM")},
    {"zero date is midnight", DATEv(0), VT_BSTR, 0, S_OK, BSTRv(u"12:00:00 AM")},
    {"before 1899 the time runs forward", DATEv(-1.25), VT_BSTR, 0, S_OK, BSTRv(u"12/29/1899 6:00:00 AM")},
    {"text to date", BSTRv(u"12/31/2020 12:00:00 PM"), VT_DATE, 0, S_OK, DATEv(kNoon_2020_12_31)},
    {"ISO text to date", BSTRv(u"2020-12-31T12:00:00"), VT_DATE, 0, S_OK, DATEv(kNoon_2020_12_31)},
    {"two-digit year", BSTRv(u"1/1/29"), VT_DATE, 0, S_OK, DATEv(47119)},
    {"time text", BSTRv(u"6:00 PM"), VT_DATE, 0, S_OK, DATEv(0.75)},
    {"impossible day", BSTRv(u"2/30/2020"), VT_DATE, 0, DISP_E_TYPEMISMATCH, None()},
    {"number text is no date", BSTRv(u"5"), VT_DATE, 0, DISP_E_TYPEMISMATCH, None()},
    {"number to date", I4(2), VT_DATE, 0, S_OK, DATEv(2)},
    {"date out of range", R8(3e6), VT_DATE, 0, DISP_E_OVERFLOW, None()},
    {"date to R8", DATEv(1.5), VT_R8, 0, S_OK, R8(1.5)},
    // Empty, null, error.
    {"empty to I4 is 0", EMPTYv(), VT_I4, 0, S_OK, I4(0)},
    {"empty to text is empty", EMPTYv(), VT_BSTR, 0, S_OK, BSTRv(u"")},
    {"empty to bool is false", EMPTYv(), VT_BOOL, 0, S_OK, BOOLv(0)},
    {"empty to null", EMPTYv(), VT_NULL, 0, S_OK, NULLv()},
    {"anything to empty", I4(5), VT_EMPTY, 0, S_OK, EMPTYv()},
    {"null to a number", NULLv(), VT_I4, 0, DISP_E_TYPEMISMATCH, None()},
    {"null to text", NULLv(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, None()},
    {"number to null", I4(1), VT_NULL, 0, DISP_E_TYPEMISMATCH, None()},
    {"I4 to error", I4(-2147352573.0), VT_ERROR, 0, S_OK, ERR(-2147352573.0)},
    {"error to I4", ERR(-2147352573.0), VT_I4, 0, S_OK, I4(-2147352573.0)},
    {"error to text", ERR(5), VT_BSTR, 0, DISP_E_TYPEMISMATCH, None()},
    {"R8 to error", R8(5), VT_ERROR, 0, DISP_E_TYPEMISMATCH, None()},
    // Target types that are not conversions.
    {"to a by-reference type", I4(1), VT_I4 | VT_BYREF, 0, DISP_E_BADVARTYPE, None()},
    {"to VT_VARIANT", I4(1), VT_VARIANT, 0, DISP_E_BADVARTYPE, None()},
    {"scalar to array", I4(1), VT_ARRAY | VT_I4, 0, DISP_E_TYPEMISMATCH, None()},
};

// Each row's source is owned by a ScopedVariant and converted under en-US with the row's flags,
// then the result is checked with Same. For a None() row, the check is that the destination stayed
// VT_EMPTY.
TEST(VariantChangeType, Rules)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rule);
        ScopedVariant source;
        source.Reset(Make(row.source));
        ScopedVariant result;
        const HRESULT hr = VariantChangeTypeEx(result.Receive(), source.ptr(), LOCALE_EN_US, row.flags, row.target);
        EXPECT_EQ(row.expected, hr);
        if (row.result.vt != VT_ILLEGAL) {
            ScopedVariant expected;
            expected.Reset(Make(row.result));
            EXPECT_TRUE(Same(expected.Get(), result.Get())) << Describe(result.Get());
        } else {
            EXPECT_EQ(VT_EMPTY, result.type());  // a failure leaves the destination alone
        }
    }
}

TEST(VariantChangeType, InPlaceReleasesTheOldValue)
{
    ScopedVariant value(u"17");
    // AsInput and ptr name the same VARIANT, so the BSTR is read and then overwritten by the UI2;
    // the old string has to be freed by the conversion.
    ASSERT_EQ(S_OK, VariantChangeType(value.AsInput(), value.ptr(), 0, VT_UI2));
    EXPECT_EQ(VT_UI2, value.type());
    EXPECT_EQ(17, value.Get().uiVal);
    // A failed conversion in place keeps the source.
    value.Set(u"x");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(value.AsInput(), value.ptr(), 0, VT_I4));
    EXPECT_EQ(VT_BSTR, value.type());
}

TEST(VariantChangeType, ByReferenceSourceIsDereferenced)
{
    DOUBLE number = 2.5;
    VARIANT ref;
    VariantInit(&ref);
    // The by-reference source points at the local double and owns nothing, so it needs no
    // clearing; the conversion reads through pdblVal.
    ref.vt = VT_R8 | VT_BYREF;
    ref.pdblVal = &number;
    ScopedVariant result;
    ASSERT_EQ(S_OK, VariantChangeType(result.Receive(), &ref, 0, VT_BSTR));
    EXPECT_EQ(u"2.5", std::u16string_view(result.Get().bstrVal));
}

TEST(VariantChangeType, ArraysOnlyToTheirOwnType)
{
    ScopedVariant array(SafeArrayCreateVector(VT_UI1, 0, 2));
    ScopedVariant result;
    // An array converts neither to a scalar nor to another element type, only to its own type, and
    // then as a deep copy with a distinct SAFEARRAY.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(result.Receive(), array.ptr(), 0, VT_BSTR));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(result.Receive(), array.ptr(), 0, VT_ARRAY | VT_I4));
    ASSERT_EQ(S_OK, VariantChangeType(result.Receive(), array.ptr(), 0, VT_ARRAY | VT_UI1));
    EXPECT_NE(array.Get().parray, result.Get().parray);  // a deep copy
}

// An object with a default property: the conversion reads it unless NOVALUEPROP is given.
class WithValue : public DispatchImpl<IDispatch> {
public:
    // Answers only IUnknown and IDispatch and adds a reference for each answer, so the count stays
    // balanced.
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // refs is a plain counter that never deletes the object, which lives on the test's stack; the
    // test checks that conversions leave it back at 1.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Serves only a property get of DISPID_VALUE, returning the text 12, which the conversion then
    // turns into the target type.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (member != DISPID_VALUE || (flags & DISPATCH_PROPERTYGET) == 0)
            return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(u"12");
        return S_OK;
    }
    ULONG refs = 1;
};

TEST(VariantChangeType, ObjectsThroughTheirDefaultProperty)
{
    WithValue object;
    {
        // The block ends both ScopedVariants before refs is checked, so any missing or extra
        // Release leaves refs away from 1.
        ScopedVariant source;
        source.Set(static_cast<IDispatch*>(&object));
        ScopedVariant result;
        ASSERT_EQ(S_OK, VariantChangeType(result.Receive(), source.ptr(), 0, VT_I4));
        EXPECT_EQ(12, result.Get().lVal);
        EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(result.Receive(), source.ptr(), VARIANT_NOVALUEPROP, VT_I4));
        // Converting to VT_UNKNOWN yields the same object pointer, not a value read from it.
        ASSERT_EQ(S_OK, VariantChangeType(result.Receive(), source.ptr(), 0, VT_UNKNOWN));
        EXPECT_EQ(static_cast<IUnknown*>(&object), result.Get().punkVal);
    }
    EXPECT_EQ(1u, object.refs);
}

TEST(VariantChangeType, DecimalsKeepTheirDigits)
{
    const struct {
        VARIANT source;
        const char16_t* text;
    } rows[] = {
        {Make(BSTRv(u"-123.450")), u"-123.45"},
        {Make(R8(0.1)), u"0.1"},
        {Make(I8(-9000000000.0)), u"-9000000000"},
        {Make(CYv(12.5)), u"12.5"},
    };
    // Make allocates the BSTR row's string, and Reset hands it to a ScopedVariant that frees it.
    // Trailing zeros are dropped ("-123.450" becomes "-123.45"), and R8 0.1 comes back as 0.1, not
    // its binary expansion.
    for (const auto& row : rows) {
        ScopedVariant source;
        source.Reset(row.source);
        ScopedVariant decimal;
        ASSERT_EQ(S_OK, VariantChangeType(decimal.Receive(), source.ptr(), 0, VT_DECIMAL));
        ASSERT_EQ(VT_DECIMAL, decimal.type());
        ScopedVariant text;
        ASSERT_EQ(S_OK, VariantChangeType(text.Receive(), decimal.ptr(), 0, VT_BSTR));
        EXPECT_EQ(std::u16string_view(row.text), std::u16string_view(text.Get().bstrVal));
    }
    ScopedVariant decimal;
    ScopedVariant half(u"2.5");
    ASSERT_EQ(S_OK, VariantChangeType(decimal.Receive(), half.ptr(), 0, VT_DECIMAL));
    ScopedVariant integer;
    // Decimal to I4 also rounds half to even, so 2.5 gives 2; 1e30 then overflows because it
    // exceeds the decimal range of about 7.9e28.
    ASSERT_EQ(S_OK, VariantChangeType(integer.Receive(), decimal.ptr(), 0, VT_I4));
    EXPECT_EQ(2, integer.Get().lVal);
    ScopedVariant huge(u"1e30");
    EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(decimal.Receive(), huge.ptr(), 0, VT_DECIMAL));
}

TEST(VariantTime, SystemTimeRoundTrip)
{
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds; the day
    // of week is given as 0 and comes back filled in below.
    const SYSTEMTIME noon{2020, 12, 0, 31, 12, 0, 0, 0};
    DOUBLE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&noon, &date));
    EXPECT_EQ(kNoon_2020_12_31, date);
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(date, &back));
    EXPECT_EQ(2020, back.wYear);
    EXPECT_EQ(31, back.wDay);
    EXPECT_EQ(12, back.wHour);
    EXPECT_EQ(4, back.wDayOfWeek);  // a Thursday
    // Day 29 of month 2 is refused in a non-leap year, and 3e6 days is past the DATE range, as the
    // table's "date out of range" row also shows.
    const SYSTEMTIME invalid{2021, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToVariantTime(&invalid, &date));
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &back));
}

// The single-pair conversions follow the same rules.
TEST(VarConversions, TextAndValues)
{
    LONG number = 0;
    // Blanks and thousands separators are accepted here as in the table rows.
    EXPECT_EQ(S_OK, VarI4FromStr(u" 1,024 ", LOCALE_EN_US, 0, &number));
    EXPECT_EQ(1024, number);
    BYTE byte = 0;
    EXPECT_EQ(DISP_E_OVERFLOW, VarUI1FromStr(u"256", LOCALE_EN_US, 0, &byte));
    // A null string is refused as an invalid argument, not as a type mismatch.
    EXPECT_EQ(E_INVALIDARG, VarI4FromStr(nullptr, LOCALE_EN_US, 0, &number));
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(S_OK, VarBoolFromStr(u"true", LOCALE_EN_US, 0, &flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    ScopedBstr text;
    ASSERT_EQ(S_OK, VarBstrFromR8(2.5, LOCALE_EN_US, 0, text.Receive()));
    EXPECT_EQ(u"2.5", text.View());
    // VarBstrFromBool gives "True" without VARIANT_ALPHABOOL, whereas VariantChangeType gives "-1"
    // unless that flag is set.
    ASSERT_EQ(S_OK, VarBstrFromBool(VARIANT_TRUE, LOCALE_EN_US, 0, text.Receive()));
    EXPECT_EQ(u"True", text.View());
}

}  // namespace
