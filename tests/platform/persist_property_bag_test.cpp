#include <gtest/gtest.h>

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/property_bag.h"

namespace {

struct Bag {
    ComPtr<IPropertyBag> bag;
    ComPtr<IErrorLog> log;
    ComPtr<IErrorLogEntries> entries;
    Bag()
    {
        EXPECT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
        EXPECT_EQ(S_OK, CreateErrorLog(IID_PPV_ARGS(log.GetAddressOf())));
        EXPECT_EQ(S_OK, log.As(&entries));
    }
};

TEST(PropertyBagTest, KeepsCopiesAndFindsNamesWithoutRegardToCase)
{
    Bag b;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    ASSERT_NE(nullptr, value.parray);
    static_cast<BYTE*>(value.parray->pvData)[1] = 0xAB;
    ASSERT_EQ(S_OK, b.bag->Write(u"DTM_DATA", &value));
    static_cast<BYTE*>(value.parray->pvData)[1] = 0;  // the bag holds its own copy
    VariantClear(&value);

    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(S_OK, b.bag->Read(u"dtm_data", &read, b.log.Get()));
    ASSERT_EQ(VT_ARRAY | VT_UI1, read.vt);
    EXPECT_EQ(3u, read.parray->rgsabound[0].cElements);
    EXPECT_EQ(0xAB, static_cast<BYTE*>(read.parray->pvData)[1]);
    VariantClear(&read);

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    ASSERT_EQ(S_OK, b.bag->Write(u"Count", &number));
    number.lVal = 43;
    ASSERT_EQ(S_OK, b.bag->Write(u"COUNT", &number));  // replaces, does not add
    read.vt = VT_BSTR;  // asks for text
    ASSERT_EQ(S_OK, b.bag->Read(u"count", &read, nullptr));
    ASSERT_EQ(VT_BSTR, read.vt);
    EXPECT_EQ(std::u16string(u"43"), std::u16string(read.bstrVal));
    VariantClear(&read);
    EXPECT_EQ(0u, b.entries->Count());
}

TEST(PropertyBagTest, MissingOrUnconvertibleValuesAreLogged)
{
    Bag b;
    VARIANT read;
    VariantInit(&read);
    EXPECT_EQ(E_INVALIDARG, b.bag->Read(u"DTM_DATA", &read, b.log.Get()));
    EXPECT_EQ(VT_EMPTY, read.vt);

    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"abc");
    ASSERT_EQ(S_OK, b.bag->Write(u"Name", &text));
    VariantClear(&text);
    read.vt = VT_I4;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, b.bag->Read(u"Name", &read, b.log.Get()));

    ASSERT_EQ(2u, b.entries->Count());
    ErrorLogEntry entry{};
    ASSERT_EQ(S_OK, b.entries->Entry(0, &entry));
    EXPECT_EQ(std::u16string(u"DTM_DATA"), std::u16string(entry.propertyName));
    EXPECT_EQ(E_INVALIDARG, entry.scode);
    ASSERT_EQ(S_OK, b.entries->Entry(1, &entry));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, entry.scode);
    EXPECT_EQ(E_INVALIDARG, b.entries->Entry(2, &entry));
    EXPECT_EQ(E_POINTER, b.bag->Read(nullptr, &read, nullptr));
}

// A caller sets only the type it asks for; whatever its value field holds is not the bag's to free.
TEST(PropertyBagTest, ReadLeavesWhatTheCallersValueFieldHeld)
{
    Bag b;
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    ASSERT_EQ(S_OK, b.bag->Write(u"Count", &number));

    const ScopedBstr callers(u"still mine");
    for (const VARTYPE wanted : {VARTYPE{VT_BSTR}, VARTYPE{VT_DISPATCH}}) {
        VARIANT read;
        read.vt = wanted;
        read.bstrVal = callers.Get();  // left over, as an uninitialised VARIANT may hold anything
        const HRESULT hr = b.bag->Read(u"Count", &read, nullptr);
        if (wanted == VT_BSTR) {
            ASSERT_EQ(S_OK, hr);
            EXPECT_EQ(std::u16string(u"7"), std::u16string(read.bstrVal));
            VariantClear(&read);
        } else {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(VT_EMPTY, read.vt);
        }
    }
    EXPECT_EQ(std::u16string(u"still mine"), std::u16string(callers.View()));
}

}  // namespace
