// The private parameter interfaces as their callers reach them: by QueryInterface on the
// DTM, with ids and masks in VARIANTs of any type.
#include <gtest/gtest.h>

#include "dataset/store_test_dtm.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::test {
namespace {

class ParameterInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtm = CreateStoreTestDtm();
        ASSERT_TRUE(dtm);
        ASSERT_EQ(dtm.As(&access), S_OK);
        ASSERT_EQ(dtm.As(&attributes), S_OK);
    }

    ULONG Flags(ULONG id) { return ParameterData().Find(static_cast<LONG>(id))->stateFlags; }
    DataSet& ParameterData() { return dtm->ParameterData(); }
    const VARIANT& Value(ULONG id) { return ParameterData().Find(static_cast<LONG>(id))->value; }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterAccess> access;
    ComPtr<IParameterAttributes> attributes;
};

TEST_F(ParameterInterfacesTest, EveryInterfaceIsAnsweredAndAccessTwoIsTheSamePointer)
{
    ComPtr<IParameterAccess2> access2;
    ASSERT_EQ(access.As(&access2), S_OK);
    EXPECT_EQ(static_cast<IParameterAccess*>(access2.Get()), access.Get());
    for (const IID* iid : {&IID_IParameterValidation, &IID_IParameterDocument, &IID_IOnlineParameterAccess,
                           &IID_IDataSetModified}) {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(access->QueryInterface(*iid, reinterpret_cast<void**>(unknown.GetAddressOf())), S_OK);
    }
}

TEST_F(ParameterInterfacesTest, IdsAreChangedToUi4BeforeTheRecordIsLookedUp)
{
    struct Row {
        ScopedVariant id;
        HRESULT expected;
    };
    Row rows[] = {
        {ScopedVariant(kByteValue), S_OK},
        {ScopedVariant(u"10"), S_OK},
        {ScopedVariant(static_cast<LONG>(10), VT_I2), S_OK},
        {ScopedVariant(u"abc"), DISP_E_TYPEMISMATCH},
        {ScopedVariant(kNoParameterId), E_INVALIDARG},  // never a parameter
        {ScopedVariant(kMissing), E_INVALIDARG},
    };
    for (Row& row : rows) {
        ScopedVariant value;
        EXPECT_EQ(access->GetParameterValue(row.id.Get(), value.Receive()), row.expected);
        if (row.expected == S_OK) {
            EXPECT_EQ(value.type(), VT_UI1);
            EXPECT_EQ(value.Get().bVal, 5);
        }
    }
    ScopedVariant id(kByteValue);
    EXPECT_EQ(access->GetParameterValue(id.Get(), nullptr), E_INVALIDARG);
}

TEST_F(ParameterInterfacesTest, GetParameterInfoFillsOnlyTheGivenOutArguments)
{
    ScopedVariant id(kByteValue), flags;
    EXPECT_EQ(access->GetParameterInfo(id.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       flags.Receive()),
              S_OK);
    EXPECT_EQ(flags.type(), VT_UI4);
    EXPECT_EQ(flags.Get().ulVal, 0x31u);

    ScopedVariant value, minimum, maximum, defaultValue;
    ScopedBstr name;
    VARTYPE type = VT_EMPTY;
    EXPECT_EQ(access->GetParameterInfo(id.Get(), value.Receive(), name.Receive(), &type, minimum.Receive(),
                                       maximum.Receive(), defaultValue.Receive(), nullptr),
              S_OK);
    EXPECT_EQ(std::u16string(name.Get()), u"ByteValue");
    EXPECT_EQ(type, VT_UI1);
    EXPECT_EQ(maximum.Get().bVal, 100);

    ScopedVariant missing(kMissing);
    EXPECT_EQ(access->GetParameterInfo(missing.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       flags.Receive()),
              E_INVALIDARG);
}

TEST_F(ParameterInterfacesTest, SetParameterValueAndFlagsWritesDirectlyAndRefusesWrongTypesWhole)
{
    ScopedVariant id(kByteValue);
    EXPECT_EQ(access->SetParameterValueAndFlags(id.Get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(Value(kByteValue).bVal, 5);

    // A value that does not convert writes neither value nor flags.
    ScopedVariant tooLarge(u"300"), flags(0x33u);
    EXPECT_EQ(access->SetParameterValueAndFlags(id.Get(), tooLarge.AsInput(), flags.AsInput()), DISP_E_OVERFLOW);
    EXPECT_EQ(Flags(kByteValue), 0x31u);

    // A flag word that is not an integer is refused before its member is read.
    ScopedVariant seven(u"7"), textFlags(u"51");
    EXPECT_EQ(access->SetParameterValueAndFlags(id.Get(), seven.AsInput(), textFlags.AsInput()),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Value(kByteValue).bVal, 5);
    EXPECT_EQ(Flags(kByteValue), 0x31u);

    // Integer words of any width are taken; no hook, notification or relation runs.
    ScopedVariant shortFlags(static_cast<LONG>(0x35), VT_I2);
    EXPECT_EQ(access->SetParameterValueAndFlags(id.Get(), seven.AsInput(), shortFlags.AsInput()), S_OK);
    EXPECT_EQ(Value(kByteValue).vt, VT_UI1);
    EXPECT_EQ(Value(kByteValue).bVal, 7);
    EXPECT_EQ(Flags(kByteValue), 0x35u);

    // A byte array in a text record is its hexadecimal text, as every writer of the value takes it.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 1);
    static_cast<BYTE*>(bytes->pvData)[0] = 0xA5;
    ScopedVariant byteArray(bytes), tagId(kTag);
    EXPECT_EQ(access->SetParameterValueAndFlags(tagId.Get(), byteArray.AsInput(), nullptr), S_OK);
    ASSERT_EQ(Value(kTag).vt, VT_BSTR);
    EXPECT_EQ(std::u16string(Value(kTag).bstrVal), u"A5");
    EXPECT_TRUE(EffectLog().empty());
}

TEST_F(ParameterInterfacesTest, GetParameterAttributeAnswersEachFieldInItsType)
{
    struct Row {
        ULONG mask;
        VARTYPE type;
    };
    const Row rows[] = {
        {0x1, VT_UI4},     {0x2, VT_EMPTY}, {0x4, VT_BSTR},   {0x8, VT_UI4},        {0x10, VT_UI2},
        {0x20, VT_UI1},    {0x40, VT_UI1},  {0x80, VT_UI1},   {0x100, VT_EMPTY},    {0x200, VT_BOOL},
        {0x400, VT_UI4},   {0x800, VT_UI4}, {0x1000, VT_BSTR}, {0x2000, VT_UI4},    {0x4000, VT_UI4},
        {0x8000, VT_BSTR}, {0x10000, VT_EMPTY}, {0x20000, VT_UI2}, {0x40000, VT_EMPTY}, {0x80000, VT_EMPTY},
    };
    ScopedVariant id(kByteValue);
    for (const Row& row : rows) {
        ScopedVariant mask(row.mask), value;
        EXPECT_EQ(attributes->GetParameterAttribute(id.Get(), mask.Get(), value.Receive()), S_OK) << row.mask;
        EXPECT_EQ(value.type(), row.type) << row.mask;
    }
    ScopedVariant flagsMask(0x4000u), savedMask(0x200u), flags, saved;
    attributes->GetParameterAttribute(id.Get(), flagsMask.Get(), flags.Receive());
    EXPECT_EQ(flags.Get().ulVal, 0x31u);
    attributes->GetParameterAttribute(id.Get(), savedMask.Get(), saved.Receive());
    EXPECT_EQ(saved.Get().boolVal, 1);

    ScopedVariant twoBits(0x3u), noField(0x100000u), missing(kMissing), value;
    EXPECT_EQ(attributes->GetParameterAttribute(id.Get(), twoBits.Get(), value.Receive()), E_FAIL);
    EXPECT_EQ(attributes->GetParameterAttribute(id.Get(), noField.Get(), value.Receive()), E_FAIL);
    EXPECT_EQ(attributes->GetParameterAttribute(missing.Get(), flagsMask.Get(), value.Receive()), E_INVALIDARG);
    EXPECT_EQ(attributes->GetParameterAttribute(id.Get(), flagsMask.Get(), nullptr), E_INVALIDARG);
}

TEST_F(ParameterInterfacesTest, SetParameterAttributeWritesOneFieldAfterCheckingItsType)
{
    ScopedVariant id(kByteValue);
    ScopedVariant valueMask(0x80u), flagsMask(0x4000u), nameMask(0x4u), typeMask(0x10u);

    // The value field takes the value converted to the record's type, a byte array in a text
    // record as its hexadecimal text; a value that does not convert changes nothing.
    ScopedVariant text(u"12");
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), valueMask.Get(), text.Get()), S_OK);
    EXPECT_EQ(Value(kByteValue).vt, VT_UI1);
    EXPECT_EQ(Value(kByteValue).bVal, 12);
    ScopedVariant letters(u"abc");
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), valueMask.Get(), letters.Get()), E_INVALIDARG);
    EXPECT_EQ(Value(kByteValue).bVal, 12);
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 2);
    static_cast<BYTE*>(bytes->pvData)[0] = 0x0A;
    static_cast<BYTE*>(bytes->pvData)[1] = 0xFF;
    ScopedVariant byteArray(bytes), tagId(kTag);
    EXPECT_EQ(attributes->SetParameterAttribute(tagId.Get(), valueMask.Get(), byteArray.Get()), S_OK);
    ASSERT_EQ(Value(kTag).vt, VT_BSTR);
    EXPECT_EQ(std::u16string(Value(kTag).bstrVal), u"0AFF");

    ScopedVariant word(0x133u);
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), flagsMask.Get(), word.Get()), S_OK);
    ScopedVariant flags;
    access->GetParameterInfo(id.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, flags.Receive());
    EXPECT_EQ(flags.Get().ulVal, 0x133u);

    // Wrong types change nothing.
    ScopedVariant number(static_cast<LONG>(4));
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), flagsMask.Get(), text.Get()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), nameMask.Get(), number.Get()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Flags(kByteValue), 0x133u);
    EXPECT_EQ(ParameterData().Find(kByteValue)->Name(), u"ByteValue");

    ScopedVariant newName(u"Renamed");
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), nameMask.Get(), newName.Get()), S_OK);
    EXPECT_EQ(ParameterData().Find(kByteValue)->Name(), u"Renamed");

    // The saved-with-data-set field takes the value's 16-bit member: a word of 0x10001 gives 1.
    ScopedVariant savedMask(0x200u), savedWord(static_cast<LONG>(0x10001));
    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), savedMask.Get(), savedWord.Get()), S_OK);
    EXPECT_EQ(ParameterData().Find(kByteValue)->savedWithDataSet, 1);

    EXPECT_EQ(attributes->SetParameterAttribute(id.Get(), typeMask.Get(), number.Get()), E_FAIL);
    ScopedVariant missing(kMissing);
    EXPECT_EQ(attributes->SetParameterAttribute(missing.Get(), flagsMask.Get(), word.Get()), E_INVALIDARG);
    EXPECT_TRUE(EffectLog().empty());  // no hooks, notifications or relations
}

TEST_F(ParameterInterfacesTest, CountAndIdsInCatalogueOrder)
{
    ScopedVariant count;
    EXPECT_EQ(attributes->GetParameterCount(count.Receive()), S_OK);
    EXPECT_EQ(count.Get().ulVal, static_cast<ULONG>(ParameterData().Count()));
    ScopedVariant first(0u), last(count.Get().ulVal - 1), past(count.Get().ulVal), id;
    EXPECT_EQ(attributes->GetParameterIdAt(first.Get(), id.Receive()), S_OK);
    EXPECT_EQ(id.Get().ulVal, kTag);
    EXPECT_EQ(attributes->GetParameterIdAt(last.Get(), id.Receive()), S_OK);
    EXPECT_EQ(id.Get().ulVal, kInternalNumber);
    EXPECT_EQ(attributes->GetParameterIdAt(past.Get(), id.Receive()), E_INVALIDARG);
}

TEST_F(ParameterInterfacesTest, AddressKindAndTransferStop)
{
    ScopedVariant id(kByteValue), address(u"d(r,s1,i2,l1)"), read, kind;
    EXPECT_EQ(access->SetParameterAddress(id.Get(), address.Get()), S_OK);
    EXPECT_EQ(access->GetParameterAddress(id.Get(), read.Receive()), S_OK);
    EXPECT_EQ(std::u16string(read.Get().bstrVal), u"d(r,s1,i2,l1)");
    EXPECT_EQ(access->GetParameterAddress(id.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(access->GetParameterKind(id.Get(), kind.Receive()), S_OK);
    EXPECT_EQ(kind.type(), VT_UI4);
    EXPECT_EQ(kind.Get().ulVal, 1u);

    ComPtr<IParameterAccess2> access2;
    access.As(&access2);
    LONG nativeKind = 0;
    EXPECT_EQ(access2->GetParameterKind(kTag, &nativeKind), S_OK);
    EXPECT_EQ(nativeKind, 0);
    EXPECT_EQ(access2->GetParameterKind(kTag, nullptr), E_POINTER);

    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(access2->CancelTransfer(nullptr), E_INVALIDARG);
    EXPECT_EQ(access2->CancelTransfer(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_TRUE(dtm->transferStopRequested);
}

TEST_F(ParameterInterfacesTest, OnlineAccessOnlyOnline)
{
    ComPtr<IOnlineParameterAccess> online;
    ASSERT_EQ(access.As(&online), S_OK);
    ScopedVariant id(kByteValue), value;
    EXPECT_EQ(online->ReadOnlineValue(id.Get(), value.Receive()), E_FAIL);
    EXPECT_EQ(Flags(kByteValue), 0x31u);

    // Online the device's answer comes back to the reader and stays out of the data set.
    dtm->state = 12;
    dtm->deviceValue = 42;
    EXPECT_EQ(online->ReadOnlineValue(id.Get(), value.Receive()), S_OK);
    EXPECT_EQ(value.Get().lVal, 42);
    EXPECT_EQ(Value(kByteValue).bVal, 5);
    EXPECT_EQ(Flags(kByteValue), 0x31u);
    EXPECT_TRUE(dtm->notifications.empty());

    // Without an answer the read fails and the bracket is still closed.
    dtm->deviceValue = -1;
    EXPECT_EQ(online->ReadOnlineValue(id.Get(), value.Receive()), E_FAIL);
    EXPECT_EQ(Flags(kByteValue), 0x31u);
}

TEST_F(ParameterInterfacesTest, ModifiedMarkFollowsTheChangeReport)
{
    ComPtr<IDataSetModified> modified;
    ASSERT_EQ(access.As(&modified), S_OK);
    LONG mark = -1;
    EXPECT_EQ(modified->GetModified(nullptr), E_INVALIDARG);
    EXPECT_EQ(modified->GetModified(&mark), S_OK);
    EXPECT_EQ(mark, 0);
    ScopedVariant id(kTag), value(u"B");
    EXPECT_EQ(access->SetParameterValue(id.Get(), value.Get()), S_OK);
    EXPECT_EQ(modified->GetModified(&mark), S_OK);
    EXPECT_EQ(mark, 1);
}

}  // namespace
}  // namespace k7140::test
