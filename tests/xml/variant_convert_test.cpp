#include <gtest/gtest.h>

#include "platform/automation/dispatch.h"
#include "variant_test_support.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

using testing::Bytes;
using testing::BytesOf;
using testing::TextOf;

ScopedVariant Convert(const ScopedVariant& source, VARTYPE wanted, HRESULT expected, USHORT flags = 0)
{
    ScopedVariant result;
    EXPECT_EQ(expected, ConvertVariantType(result.Receive(), source.ptr(), wanted, 0, flags));
    return result;
}

ScopedVariant R8Array(std::initializer_list<double> values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    LONG i = 0;
    for (double v : values) {
        SafeArrayPutElement(array, &i, &v);
        ++i;
    }
    return ScopedVariant(array);
}

TEST(ConvertVariantType, EmptyTextIsZeroForNumbersAndFalse)
{
    const ScopedVariant empty(u"");
    EXPECT_EQ(0.0f, Convert(empty, VT_R4, S_OK).Get().fltVal);
    EXPECT_EQ(VARIANT_FALSE, Convert(empty, VT_BOOL, S_OK).Get().boolVal);
    EXPECT_EQ(0, Convert(empty, VT_UI4, S_OK).Get().ulVal);
    EXPECT_EQ(0.0, Convert(empty, VT_DATE, S_OK).Get().date);
    const ScopedVariant bytes = Convert(empty, VT_ARRAY | VT_UI1, S_OK);
    ASSERT_EQ(VT_ARRAY | VT_UI1, bytes.type());
    EXPECT_TRUE(BytesOf(bytes.Get()).empty());
    const ScopedVariant copy = Convert(empty, VT_BSTR, S_OK);
    EXPECT_NE(empty.Get().bstrVal, copy.Get().bstrVal);
    // A NULL BSTR counts as empty.
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    ScopedVariant result;
    ASSERT_EQ(S_OK, ConvertVariantType(result.Receive(), &nullText, VT_I2));
    EXPECT_EQ(VT_I2, result.type());
}

TEST(ConvertVariantType, HexadecimalTextAndByteArrays)
{
    EXPECT_EQ((std::vector<BYTE>{0x0A, 0xFF}), BytesOf(Convert(ScopedVariant(u"0aFf"), VT_ARRAY | VT_UI1, S_OK).Get()));
    for (const char16_t* bad : {u"ABC", u"0G", u"0x", u" 0A"}) {
        const ScopedVariant result = Convert(ScopedVariant(bad), VT_ARRAY | VT_UI1, E_INVALIDARG);
        EXPECT_EQ(VT_EMPTY, result.type());
    }
    EXPECT_EQ(u"0AFF", TextOf(Convert(Bytes({0x0A, 0xFF}), VT_BSTR, S_OK).Get().bstrVal));
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ARRAY | VT_UI1;
    ScopedVariant result;
    EXPECT_EQ(E_UNEXPECTED, ConvertVariantType(result.Receive(), &missing, VT_BSTR));
}

TEST(ConvertVariantType, ArraysAndScalars)
{
    // A scalar from an array is the first element.
    EXPECT_EQ(3, Convert(R8Array({3.0, 7.0}), VT_I4, S_OK).Get().lVal);
    // Array to array, element by element.
    const ScopedVariant texts = Convert(R8Array({3.0, 7.5}), VT_ARRAY | VT_BSTR, S_OK);
    ASSERT_EQ(VT_ARRAY | VT_BSTR, texts.type());
    ASSERT_EQ(2u, texts.Get().parray->rgsabound[0].cElements);
    EXPECT_EQ(u"7.5", TextOf(static_cast<BSTR*>(texts.Get().parray->pvData)[1]));
    // A scalar becomes a one-element array; nothing becomes an empty array.
    const ScopedVariant one = Convert(ScopedVariant(5), VT_ARRAY | VT_UI2, S_OK);
    ASSERT_EQ(1u, one.Get().parray->rgsabound[0].cElements);
    EXPECT_EQ(5, static_cast<USHORT*>(one.Get().parray->pvData)[0]);
    const ScopedVariant none = Convert(ScopedVariant(), VT_ARRAY | VT_I4, S_OK);
    ASSERT_EQ(VT_ARRAY | VT_I4, none.type());
    EXPECT_EQ(0u, none.Get().parray->rgsabound[0].cElements);
    // Element failures are returned, and nothing is left half built.
    Convert(R8Array({1.0, 1e10}), VT_ARRAY | VT_I2, DISP_E_OVERFLOW);
    ScopedVariant wide;
    wide.Set(static_cast<LONGLONG>(1));
    Convert(wide, VT_ARRAY | VT_I4, DISP_E_BADVARTYPE);  // VT_I8 is outside the conversion matrix
    // VARIANT elements are outside the conversion matrix; the elements read are freed.
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG first = 0;
    ScopedVariant text(u"12");
    SafeArrayPutElement(variants, &first, text.AsInput());
    const ScopedVariant variantArray(variants);
    Convert(variantArray, VT_I4, DISP_E_BADVARTYPE);
    Convert(variantArray, VT_ARRAY | VT_BSTR, DISP_E_BADVARTYPE);
    // An empty array has no first element.
    Convert(R8Array({}), VT_I4, DISP_E_BADINDEX);
}

TEST(ConvertVariantType, TwoDimensionalArrayKeepsItsBounds)
{
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {2, 5}};
    SAFEARRAY* array = SafeArrayCreate(VT_I2, 2, bounds);
    for (LONG i = 1; i <= 2; ++i)
        for (LONG j = 5; j <= 6; ++j) {
            LONG indices[2] = {i, j};
            SHORT v = static_cast<SHORT>(i * 10 + j);
            SafeArrayPutElement(array, indices, &v);
        }
    const ScopedVariant converted = Convert(ScopedVariant(array), VT_ARRAY | VT_R8, S_OK);
    LONG indices[2] = {2, 6};
    double value = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(converted.Get().parray, indices, &value));
    EXPECT_EQ(26.0, value);
}

TEST(ConvertVariantType, InPlaceReleasesTheSource)
{
    ScopedVariant value(u"42");
    ASSERT_EQ(S_OK, ConvertVariantType(value.AsInput(), value.ptr(), VT_I4));
    EXPECT_EQ(VT_I4, value.type());
    EXPECT_EQ(42, value.Get().lVal);
    ASSERT_EQ(S_OK, ConvertVariantType(value.AsInput(), value.ptr(), VT_I4));  // same type: untouched
    value = Bytes({1, 2});
    ASSERT_EQ(S_OK, ConvertVariantType(value.AsInput(), value.ptr(), VT_BSTR));
    EXPECT_EQ(u"0102", TextOf(value.Get().bstrVal));
    ASSERT_EQ(S_OK, ConvertVariantType(value.AsInput(), value.ptr(), VT_ARRAY | VT_UI1));
    EXPECT_EQ((std::vector<BYTE>{1, 2}), BytesOf(value.Get()));
    EXPECT_EQ(E_INVALIDARG, ConvertVariantType(nullptr, value.ptr(), VT_I4));
}

TEST(ConvertVariantType, BooleanText)
{
    EXPECT_EQ(u"-1", TextOf(Convert(ScopedVariant(true), VT_BSTR, S_OK).Get().bstrVal));
    EXPECT_EQ(u"True", TextOf(Convert(ScopedVariant(true), VT_BSTR, S_OK, VARIANT_ALPHABOOL).Get().bstrVal));
}

TEST(ConvertBetweenVarTypes, MatrixAndOutsideIt)
{
    // Any non-zero boolean is "-1" without VARIANT_ALPHABOOL.
    for (VARIANT_BOOL b : {VARIANT_BOOL(-1), VARIANT_BOOL(1)}) {
        BSTR text = nullptr;
        ASSERT_EQ(S_OK, ConvertBetweenVarTypes(&b, &text, VT_BOOL, VT_BSTR, 0, 0));
        EXPECT_EQ(u"-1", TextOf(text));
        SysFreeString(text);
    }
    VARIANT_BOOL no = 0;
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, ConvertBetweenVarTypes(&no, &text, VT_BOOL, VT_BSTR, 0, VARIANT_ALPHABOOL));
    EXPECT_EQ(u"False", TextOf(text));
    SysFreeString(text);

    const INT integer = -3;
    LONG result = 0;
    ASSERT_EQ(S_OK, ConvertBetweenVarTypes(&integer, &result, VT_INT, VT_I4, 0, 0));
    EXPECT_EQ(-3, result);
    EXPECT_EQ(DISP_E_BADVARTYPE, ConvertBetweenVarTypes(&integer, &result, VT_INT, VT_R8, 0, 0));
    EXPECT_EQ(static_cast<HRESULT>(0x80020008u), DISP_E_BADVARTYPE);
    EXPECT_EQ(E_INVALIDARG, ConvertBetweenVarTypes(nullptr, &result, VT_I4, VT_I4, 0, 0));

    const double real = 2.5;
    SHORT shortValue = 0;
    ASSERT_EQ(S_OK, ConvertBetweenVarTypes(&real, &shortValue, VT_R8, VT_I2, 0, 0));
    EXPECT_EQ(2, shortValue);
    BSTR source = SysAllocString(u"70000");
    EXPECT_EQ(DISP_E_OVERFLOW, ConvertBetweenVarTypes(&source, &shortValue, VT_BSTR, VT_I2, 0, 0));
    SysFreeString(source);
}

// An object whose value property gives the number 9.
class Nine : public DispatchImpl<IDispatch> {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        *out = (riid == IID_IUnknown || riid == IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        result->vt = VT_I4;
        result->lVal = 9;
        return S_OK;
    }
};

TEST(ConvertBetweenVarTypes, ObjectThroughItsValue)
{
    Nine object;
    IDispatch* dispatch = &object;
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, ConvertBetweenVarTypes(&dispatch, &text, VT_DISPATCH, VT_BSTR, 0, 0));
    EXPECT_EQ(u"9", TextOf(text));
    SysFreeString(text);
}

// An object that counts its references.
class Counted : public Nine {
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    ULONG references = 1;
};

TEST(ConvertSafeArray, ObjectElementsAreCopiedWithTheirReferences)
{
    Counted object;
    ScopedSafeArray source(SafeArrayCreateVector(VT_DISPATCH, 0, 1));
    LONG index = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(source.Get(), &index, static_cast<IDispatch*>(&object)));
    ASSERT_EQ(2u, object.references);
    {
        ScopedSafeArray copy;
        ASSERT_EQ(S_OK, ConvertSafeArray(source.Get(), VT_DISPATCH, copy.Receive()));
        SafeArrayAccess<IDispatch*> elements(copy.Get());
        ASSERT_TRUE(elements.Ok());
        EXPECT_EQ(static_cast<IDispatch*>(&object), elements.Data()[0]);
        EXPECT_EQ(3u, object.references);  // one for each array
    }
    EXPECT_EQ(2u, object.references);
}

}  // namespace
}  // namespace k7140
