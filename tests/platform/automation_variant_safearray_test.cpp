#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/automation/dispatch.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"

namespace {

// An IUnknown that counts its references, to see copies AddRef and clears Release.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

SAFEARRAY* BstrVector(std::initializer_list<const char16_t*> texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    LONG i = 0;
    for (const char16_t* text : texts) {
        ScopedBstr value(text);
        EXPECT_EQ(S_OK, SafeArrayPutElement(array, &i, value.Get()));
        ++i;
    }
    return array;
}

TEST(Variant, CopyIsDeepAndClearReleases)
{
    Counted object;
    {
        ScopedVariant text(u"value");
        ScopedVariant copy(text.Get());
        ASSERT_EQ(VT_BSTR, copy.type());
        EXPECT_NE(text.Get().bstrVal, copy.Get().bstrVal);
        EXPECT_EQ(VARCMP_EQ, VarBstrCmp(text.Get().bstrVal, copy.Get().bstrVal, 0, 0));

        ScopedVariant array(BstrVector({u"a", u"b"}));
        ScopedVariant arrayCopy(array.Get());
        EXPECT_NE(array.Get().parray, arrayCopy.Get().parray);
        EXPECT_NE(array.Get().parray->pvData, arrayCopy.Get().parray->pvData);

        ScopedVariant unknown;
        unknown.Set(static_cast<IUnknown*>(&object));
        ScopedVariant unknownCopy(unknown.Get());
        EXPECT_EQ(3u, object.refs);
    }
    EXPECT_EQ(1u, object.refs);
}

TEST(Variant, CopyIndDereferences)
{
    LONG number = 42;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ScopedVariant value;
    ASSERT_EQ(S_OK, VariantCopyInd(value.Receive(), &ref));
    EXPECT_EQ(VT_I4, value.type());
    EXPECT_EQ(42, value.Get().lVal);

    ScopedVariant inner(u"inner");
    VARIANT variantRef;
    VariantInit(&variantRef);
    variantRef.vt = VT_VARIANT | VT_BYREF;
    variantRef.pvarVal = inner.AsInput();
    ASSERT_EQ(S_OK, VariantCopyInd(value.Receive(), &variantRef));
    ASSERT_EQ(VT_BSTR, value.type());
    EXPECT_NE(inner.Get().bstrVal, value.Get().bstrVal);

    // In place: the reference becomes the value.
    ASSERT_EQ(S_OK, VariantCopyInd(&ref, &ref));
    EXPECT_EQ(VT_I4, ref.vt);
    EXPECT_EQ(42, ref.lVal);
}

TEST(Variant, ClearRefusesInvalidTypes)
{
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 15;
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&bad));
    bad.vt = VT_VARIANT;
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&bad));
}

TEST(ScopedVariant, MoveReleaseAndReset)
{
    ScopedVariant a(7);
    ScopedVariant b(std::move(a));
    EXPECT_EQ(VT_EMPTY, a.type());
    EXPECT_EQ(7, b.Get().lVal);
    VARIANT raw = b.Release();
    EXPECT_EQ(VT_EMPTY, b.type());
    b.Reset(raw);  // ownership back
    EXPECT_EQ(VT_I4, b.type());
    ScopedVariant u(42u);
    EXPECT_EQ(VT_UI4, u.type());
    u.Set(static_cast<SHORT>(-2));
    EXPECT_EQ(VT_I2, u.type());
}

TEST(SafeArray, VectorBoundsAndElementCopies)
{
    ScopedSafeArray array(BstrVector({u"x", u"y", u"z"}));
    EXPECT_EQ(1u, SafeArrayGetDim(array.Get()));
    EXPECT_EQ(sizeof(BSTR), SafeArrayGetElemsize(array.Get()));
    LONG lower = -1, upper = -1;
    ASSERT_EQ(S_OK, SafeArrayGetLBound(array.Get(), 1, &lower));
    ASSERT_EQ(S_OK, SafeArrayGetUBound(array.Get(), 1, &upper));
    EXPECT_EQ(0, lower);
    EXPECT_EQ(2, upper);
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(array.Get(), 2, &lower));
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(S_OK, SafeArrayGetVartype(array.Get(), &vt));
    EXPECT_EQ(VT_BSTR, vt);

    // Get hands out a copy that the caller owns.
    LONG index = 1;
    ScopedBstr element;
    ASSERT_EQ(S_OK, SafeArrayGetElement(array.Get(), &index, element.Receive()));
    EXPECT_EQ(u"y", element.View());
    EXPECT_NE(static_cast<BSTR*>(array.Get()->pvData)[1], element.Get());
    index = 3;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(array.Get(), &index, element.Receive()));
    index = -1;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(array.Get(), &index, element.Get()));
}

TEST(SafeArray, MultiDimensionalIndicesAndBounds)
{
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 10}};  // dimension 1: 1..2, dimension 2: 10..12
    ScopedSafeArray array(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_TRUE(array);
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(array.Get(), 2, &lower);
    SafeArrayGetUBound(array.Get(), 2, &upper);
    EXPECT_EQ(10, lower);
    EXPECT_EQ(12, upper);
    for (LONG i = 1; i <= 2; ++i)
        for (LONG j = 10; j <= 12; ++j) {
            LONG indices[2] = {i, j};
            LONG value = i * 100 + j;
            ASSERT_EQ(S_OK, SafeArrayPutElement(array.Get(), indices, &value));
        }
    // Dimension 1 varies fastest in storage.
    SafeArrayAccess<LONG> data(array.Get());
    ASSERT_TRUE(data.Ok());
    ASSERT_EQ(6u, data.Data().size());
    EXPECT_EQ(110, data.Data()[0]);
    EXPECT_EQ(210, data.Data()[1]);
    EXPECT_EQ(111, data.Data()[2]);
    EXPECT_EQ(212, data.Data()[5]);
}

TEST(SafeArray, LockedArrayIsNotDestroyed)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    void* data = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(array, &data));
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(array));
    ASSERT_EQ(S_OK, SafeArrayUnaccessData(array));
    EXPECT_EQ(E_UNEXPECTED, SafeArrayUnaccessData(array));
    EXPECT_EQ(S_OK, SafeArrayDestroy(array));
}

TEST(SafeArray, ThreadsReadingOneArrayKeepItsLockCount)
{
    // An array that never changes may be read, and so locked, by several threads at once.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    std::vector<std::thread> readers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                void* data = nullptr;
                LONG index = 1;
                BYTE element = 0;
                if (FAILED(SafeArrayAccessData(array, &data)) || FAILED(SafeArrayGetElement(array, &index, &element)) ||
                    FAILED(SafeArrayUnaccessData(array)))
                    ++failures;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(array->cLocks, 0u);
    EXPECT_EQ(S_OK, SafeArrayDestroy(array));
}

TEST(SafeArray, VariantArrayCopyAndRedim)
{
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    ScopedVariant text(u"t");
    LONG i = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(array.Get(), &i, text.AsInput()));
    ScopedSafeArray copy(array.Copy());
    ASSERT_TRUE(copy);
    ScopedVariant element;
    ASSERT_EQ(S_OK, SafeArrayGetElement(copy.Get(), &i, element.Receive()));
    EXPECT_EQ(VT_BSTR, element.type());

    SAFEARRAYBOUND grow{5, 0};
    ASSERT_EQ(S_OK, SafeArrayRedim(copy.Get(), &grow));
    EXPECT_EQ(5u, copy.Count());
    i = 4;
    ASSERT_EQ(S_OK, SafeArrayGetElement(copy.Get(), &i, element.Receive()));
    EXPECT_EQ(VT_EMPTY, element.type());
    SAFEARRAYBOUND shrink{1, 0};
    ASSERT_EQ(S_OK, SafeArrayRedim(copy.Get(), &shrink));  // releases the dropped elements
    EXPECT_EQ(1u, copy.Count());
    EXPECT_EQ(nullptr, SafeArrayCreateVector(VT_EMPTY, 0, 1));
}

}  // namespace
