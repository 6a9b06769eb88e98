#include <gtest/gtest.h>

#include <functional>

#include "variant_test_support.h"
#include "xml/variant_equal.h"

namespace k7140 {
namespace {

using testing::Bytes;

VARIANT Of(VARTYPE vt, LONGLONG bits)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return v;
}

VARIANT Real(double value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

VARIANT Date(double value)
{
    VARIANT v = Real(value);
    v.vt = VT_DATE;
    return v;
}

struct Row {
    const char* rule;
    VARIANT a;
    VARIANT b;
    bool equal;
};

TEST(IsVariantEqual, ScalarRules)
{
    VARIANT cy = Of(VT_CY, 50000);
    VARIANT ui1Garbage = Of(VT_UI1, 0x7700000007LL);  // bytes beyond the value are not read
    ui1Garbage.bVal = 7;
    const Row rows[] = {
        {"two empties", Of(VT_EMPTY, 0), Of(VT_EMPTY, 0), true},
        {"empty and zero", Of(VT_EMPTY, 0), Of(VT_I4, 0), false},
        {"null and null", Of(VT_NULL, 0), Of(VT_NULL, 0), true},
        {"UI4 against I4 of equal bits", Of(VT_UI4, 7), Of(VT_I4, 7), true},
        {"UI4 against UI1 with its own width", Of(VT_UI4, 7), ui1Garbage, true},
        {"UI4 all ones against I4 -1", Of(VT_UI4, 0xFFFFFFFF), Of(VT_I4, -1), true},
        {"UI4 0 against R8 5.0", Of(VT_UI4, 0), Real(5.0), false},
        {"UI4 0 against R8 0.0", Of(VT_UI4, 0), Real(0.0), false},
        {"I4 against UI4: types must match", Of(VT_I4, 7), Of(VT_UI4, 7), false},
        {"UI2 low bits", Of(VT_UI2, 0xFFFF), Of(VT_I2, -1), true},
        {"I1 low bits", Of(VT_I1, -1), Of(VT_UI1, 255), true},
        {"I1 against bool true", Of(VT_I1, -1), Of(VT_BOOL, -1), true},
        {"bool equal", Of(VT_BOOL, -1), Of(VT_BOOL, -1), true},
        {"R8 numerically", Real(0.5), Real(0.5), true},
        {"R8 against I4", Real(1.0), Of(VT_I4, 1), false},
        {"currency is never equal", cy, cy, false},
        {"dates by their text", Date(44196.5), Date(44196.5), true},
        {"date against the same number: the texts differ", Date(2.0), Real(2.0), false},
        {"dates that differ", Date(1.0), Date(2.0), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.equal, IsVariantEqual(row.a, row.b)) << row.rule;
}

TEST(IsVariantEqual, TextsAndByteArrays)
{
    EXPECT_TRUE(IsVariantEqual(ScopedVariant(u"abc"), ScopedVariant(u"abc")));
    EXPECT_FALSE(IsVariantEqual(ScopedVariant(u"abc"), ScopedVariant(u"abd")));
    EXPECT_FALSE(IsVariantEqual(ScopedVariant(u"ab"), ScopedVariant(u"abc")));
    VARIANT nullText = Of(VT_BSTR, 0);
    EXPECT_TRUE(IsVariantEqual(nullText, ScopedVariant(u"")));
    EXPECT_TRUE(IsVariantEqual(Date(2.0), ScopedVariant(u"1/1/1900")));  // a date compares by its text

    EXPECT_TRUE(IsVariantEqual(Bytes({1, 2, 3}), Bytes({1, 2, 3})));
    EXPECT_FALSE(IsVariantEqual(Bytes({1, 2, 3}), Bytes({1, 2, 4})));
    EXPECT_FALSE(IsVariantEqual(Bytes({1, 2}), Bytes({1, 2, 3})));
    EXPECT_FALSE(IsVariantEqual(Bytes({1}), ScopedVariant(u"01")));  // never equal to another type
    EXPECT_FALSE(IsVariantEqual(ScopedVariant(1), Bytes({1})));
    VARIANT missing = Of(VT_ARRAY | VT_UI1, 0);
    EXPECT_FALSE(IsVariantEqual(missing, missing));
    // Same first dimension but different shapes: not equal, and no read past the shorter one.
    SAFEARRAYBOUND flat[1] = {{2, 0}};
    SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
    ScopedVariant a(SafeArrayCreate(VT_UI1, 1, flat));
    ScopedVariant b(SafeArrayCreate(VT_UI1, 2, square));
    EXPECT_FALSE(IsVariantEqual(b, a));
}

}  // namespace
}  // namespace k7140
