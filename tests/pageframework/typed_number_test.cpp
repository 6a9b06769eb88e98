// The one reading of a typed number, by the row's VARTYPE and display format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decimal_separator.h"
#include "pageframework/typed_number.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

using test::ScopedDecimalSeparator;

struct TypedCase {
    const char* text;
    VARTYPE type;
    const char* format;
    bool accepted;
    double value;  // as a double, when accepted
};

double NumberOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4: return value.ulVal;
    case VT_I1: return value.cVal;
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_BOOL: return value.boolVal;
    default: return std::nan("");
    }
}

TEST(TypedNumber, TextsByRowType)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const TypedCase cases[] = {
        // floats: rounded to what the format shows
        {"12.3456789", VT_R4, "%.4f", true, 12.3457f},
        {"12.3456789", VT_R4, "%g", true, 12.3457f},
        {"1,000", VT_R4, "%g", true, 1000.0},
        {"1,234,567", VT_R4, "%.4f", true, 1234567.0},
        {"1.#inf", VT_R4, "%g", true, infinity},
        {"-1.#INF", VT_R8, "%g", true, -infinity},
        {"1e39", VT_R4, "%g", false, 0},
        {"1e39", VT_R8, "%g", true, 1e39},
        {"12abc", VT_R4, "%g", false, 0},
        {"1,5", VT_R4, "%.4f", false, 0},
        {"", VT_R4, "%g", false, 0},
        // integers: whole numbers inside the type's range
        {"255", VT_UI1, "%u", true, 255},
        {"300", VT_UI1, "%u", false, 0},
        {"-1", VT_UI1, "%u", false, 0},
        {"2.5", VT_UI1, "%u", false, 0},
        {"3.5", VT_UI2, "%u", false, 0},
        {"2.0", VT_UI2, "%u", true, 2},
        {"2e3", VT_UI2, "%u", true, 2000},
        {"1,2", VT_UI2, "%u", false, 0},
        {"65,535", VT_UI2, "%u", true, 65535},
        {"65536", VT_UI2, "%u", false, 0},
        {"4294967295", VT_UI4, "%u", true, 4294967295.0},
        {"4294967296", VT_UI4, "%u", false, 0},
        {"-2147483648", VT_I4, "%d", true, -2147483648.0},
        {" -7 ", VT_I4, "%d", true, -7},
        {"2147483648", VT_I4, "%d", false, 0},
        {"-129", VT_I1, "%d", false, 0},
        {"0x10", VT_I4, "%d", false, 0},
        {"1.#INF", VT_I4, "%d", false, 0},
        {"", VT_UI2, "%u", false, 0},
        {"7 8", VT_UI4, "%u", false, 0},
        // booleans: the conversion's texts, never an empty one
        {"-1", VT_BOOL, "%d", true, VARIANT_TRUE},
        {"0", VT_BOOL, "%d", true, VARIANT_FALSE},
        {" ", VT_BOOL, "%d", false, 0},
    };
    for (const TypedCase& c : cases) {
        ScopedVariant value;
        const HRESULT hr = ReadTypedNumber(c.text, c.type, c.format, value.Receive());
        EXPECT_EQ(c.accepted, hr == S_OK) << '"' << c.text << "\" vt " << c.type;
        if (hr != S_OK) {
            EXPECT_EQ(VT_EMPTY, value.type()) << c.text;
            continue;
        }
        EXPECT_EQ(c.type, value.type()) << c.text;
        if (c.type == VT_R4) {
            EXPECT_EQ(static_cast<float>(c.value), value.Get().fltVal) << c.text;
        } else {
            EXPECT_EQ(c.value, NumberOf(value.Get())) << c.text;
        }
    }
}

// A refusal answers as the row's entry always did: E_FAIL for a float, the conversion's
// codes for the others.
TEST(TypedNumber, RefusalCodes)
{
    const struct {
        const char* text;
        VARTYPE type;
        HRESULT answer;
    } cases[] = {
        {"12abc", VT_R4, E_FAIL},        {"1e39", VT_R4, E_FAIL},           {"", VT_UI2, DISP_E_TYPEMISMATCH},
        {"2.5", VT_UI1, DISP_E_TYPEMISMATCH}, {"300", VT_UI1, DISP_E_OVERFLOW}, {"1.#INF", VT_I4, DISP_E_OVERFLOW},
        {"1,2", VT_UI4, DISP_E_TYPEMISMATCH}, {"x", VT_R8, DISP_E_TYPEMISMATCH}, {"", VT_BOOL, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        ScopedVariant value;
        EXPECT_EQ(c.answer, ReadTypedNumber(c.text, c.type, "%g", value.Receive())) << c.text;
    }
}

// The system's separator is read first; a "," that is the separator is no thousands separator.
TEST(TypedNumber, CommaAsDecimalSeparator)
{
    ScopedDecimalSeparator separator(",");
    const TypedCase cases[] = {
        {"1,5", VT_R4, "%.4f", true, 1.5},
        {"1,000", VT_R4, "%g", true, 1.0},
        {"1,000,000", VT_R4, "%g", false, 0},
        {"2,0", VT_UI1, "%u", true, 2},
        {"2,5", VT_UI1, "%u", false, 0},
        {"1.5", VT_R4, "%g", true, 1.5},
    };
    for (const TypedCase& c : cases) {
        ScopedVariant value;
        const HRESULT hr = ReadTypedNumber(c.text, c.type, c.format, value.Receive());
        EXPECT_EQ(c.accepted, hr == S_OK) << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(c.value, NumberOf(value.Get())) << c.text;
        }
    }
}

}  // namespace
}  // namespace k7140
