// Properties over many values: numbers survive the trip through text, and no
// text, however malformed, upsets the readers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/automation/scoped_variant.h"

namespace {

// Each round narrows a random 64-bit value through set, converts it to VT_BSTR text and back to
// vt, and compares the two values as their full 64-bit ullVal member.
template <class Set>
void ExpectRoundTrip(Set set, VARTYPE vt, std::mt19937_64& random, int count)
{
    for (int i = 0; i < count; ++i) {
        ScopedVariant value;
        set(value, random());
        ScopedVariant text;
        ASSERT_EQ(S_OK, VariantChangeType(text.Receive(), value.ptr(), 0, VT_BSTR));
        ScopedVariant back;
        // The streamed text length only helps diagnose a failing round.
        ASSERT_EQ(S_OK, VariantChangeType(back.Receive(), text.ptr(), 0, vt)) << std::u16string_view(text.Get().bstrVal).size();
        ASSERT_EQ(value.Get().ullVal, back.Get().ullVal);
    }
}

TEST(VariantChangeTypeProperties, IntegersSurviveText)
{
    std::mt19937_64 random(7140);
    // All four types draw from one generator in turn, so the seed fixes every value of every
    // round.
    ExpectRoundTrip([](ScopedVariant& v, ULONGLONG r) { v.Set(static_cast<INT>(r)); }, VT_I4, random, 2000);
    ExpectRoundTrip([](ScopedVariant& v, ULONGLONG r) { v.Set(static_cast<UINT>(r)); }, VT_UI4, random, 2000);
    ExpectRoundTrip([](ScopedVariant& v, ULONGLONG r) { v.Set(static_cast<LONGLONG>(r)); }, VT_I8, random, 2000);
    ExpectRoundTrip([](ScopedVariant& v, ULONGLONG r) { v.Set(static_cast<ULONGLONG>(r)); }, VT_UI8, random, 2000);
}

TEST(VariantChangeTypeProperties, RealsKeepFifteenDigits)
{
    std::mt19937_64 random(1104);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 5000; ++i) {
        const double value = std::ldexp(mantissa(random), exponent(random));
        ScopedVariant source(value);
        ScopedVariant text;
        ASSERT_EQ(S_OK, VariantChangeType(text.Receive(), source.ptr(), 0, VT_BSTR));
        ScopedVariant back;
        ASSERT_EQ(S_OK, VariantChangeType(back.Receive(), text.ptr(), 0, VT_R8));
        // The tolerance is relative, 1e-14 of the magnitude, which is about fifteen significant
        // digits; exponents of up to ±300 on a mantissa below 10 keep every value within double
        // range.
        ASSERT_NEAR(value, back.Get().dblVal, std::fabs(value) * 1e-14);
    }
}

TEST(VariantChangeTypeProperties, MalformedTextIsRefusedCleanly)
{
    std::mt19937_64 random(42);
    const char16_t alphabet[] = u"0123456789+-.,eEdD$()&HhOo xT:/AMPamp#TRUEfalse\u00A0\u20AC";
    const VARTYPE targets[] = {VT_I1, VT_UI1, VT_I2, VT_UI4, VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_DECIMAL};
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 23. The - 1 below leaves the alphabet's terminator out of the
        // draw.
        std::u16string text(random() % 24, u' ');
        for (char16_t& c : text)
            c = alphabet[random() % (std::size(alphabet) - 1)];
        ScopedVariant source(text);
        for (VARTYPE vt : targets) {
            ScopedVariant result;
            const HRESULT hr = VariantChangeType(result.Receive(), source.ptr(), 0, vt);
            // Only success, a type mismatch or an overflow is accepted, and any failure must leave
            // the result VT_EMPTY.
            ASSERT_TRUE(hr == S_OK || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) << std::hex << hr;
            ASSERT_EQ(SUCCEEDED(hr) ? vt : VARTYPE{VT_EMPTY}, result.type());
        }
    }
}

}  // namespace
