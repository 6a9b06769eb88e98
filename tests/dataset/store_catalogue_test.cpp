// The parameter interfaces over the real catalogue of the transmitter.
#include <gtest/gtest.h>

#include "dataset/store_test_dtm.h"

namespace k7140::test {
namespace {

constexpr ULONG kPrimaryValueUnit = 420;  // trans1_PRIMARY_VALUE_UNIT, VT_UI2 enumeration, 0x31
constexpr ULONG kOnlineParamIsOpen = 1104;  // DTM-internal VT_BOOL

class CatalogueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtm = CreateStoreTestDtm(true);
        ASSERT_EQ(dtm.As(&access), S_OK);
        ASSERT_EQ(dtm.As(&attributes), S_OK);
        ASSERT_EQ(dtm.As(&validation), S_OK);
    }
    ParameterRecord& Record(ULONG id) { return *dtm->ParameterData().Find(static_cast<LONG>(id)); }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterAccess2> access;
    ComPtr<IParameterAttributes> attributes;
    ComPtr<IParameterValidation> validation;
};

TEST_F(CatalogueStoreTest, ReadsByIdInAnyVariantType)
{
    ScopedVariant textId(u"420"), value;
    EXPECT_EQ(access->GetParameterValue(textId.Get(), value.Receive()), S_OK);
    EXPECT_EQ(value.type(), VT_UI2);
    EXPECT_EQ(value.Get().uiVal, 1001);

    ScopedVariant count, first(0u), id;
    attributes->GetParameterCount(count.Receive());
    EXPECT_EQ(count.Get().ulVal, 911u);
    EXPECT_EQ(attributes->GetParameterIdAt(first.Get(), id.Receive()), S_OK);
    EXPECT_EQ(static_cast<LONG>(id.Get().ulVal), dtm->ParameterData().At(0).id);

    ScopedVariant unknown(2000u), kind;
    EXPECT_EQ(access->GetParameterKind(unknown.Get(), kind.Receive()), E_INVALIDARG);
}

TEST_F(CatalogueStoreTest, AddressesOfDeviceAndInternalParameters)
{
    ScopedVariant device(kPrimaryValueUnit), internal(kOnlineParamIsOpen), address;
    EXPECT_EQ(access->GetParameterAddress(device.Get(), address.Receive()), S_OK);
    EXPECT_EQ(address.type(), VT_BSTR);
    EXPECT_EQ(access->GetParameterAddress(internal.Get(), address.Receive()), S_OK);
    EXPECT_EQ(address.type(), VT_UI4);
    EXPECT_EQ(address.Get().ulVal, 0xFFFFFFFFu);
}

TEST_F(CatalogueStoreTest, ApplyOfflineOfAnotherUnitMarksItForTheDownload)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    ScopedVariant kelvin(static_cast<LONG>(1000));
    ScopedVariant unknown(static_cast<LONG>(1)), flags;
    LONG checked = 0;
    ScopedVariant id(kPrimaryValueUnit);
    EXPECT_EQ(validation->CheckParameterValue(id.Get(), unknown.Get(), &checked), S_OK);
    EXPECT_EQ(checked & 0x04, 0x04);

    ASSERT_EQ(Record(kPrimaryValueUnit).stateFlags, 0x31u);
    EXPECT_EQ(access->ApplyParameterValue(kPrimaryValueUnit, kelvin.Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(Record(kPrimaryValueUnit).stateFlags, 0x133u);
    EXPECT_EQ(Record(kPrimaryValueUnit).value.uiVal, 1000);
    EXPECT_EQ(dtm->previousUnits[0], 1001u);
    EXPECT_EQ(dtm->notifications.back(), std::make_pair(ULONG{9995}, kPrimaryValueUnit));
    // The unit's own entry comes first; the device rules' stores of the limits follow it.
    ASSERT_FALSE(dtm->audits.empty());
    EXPECT_EQ(dtm->audits.front().name, u"trans1_PRIMARY_VALUE_UNIT (VT_UI2)");
}

TEST_F(CatalogueStoreTest, TheOnlineViewFlagIsStoredAsABoolean)
{
    ScopedVariant id(kOnlineParamIsOpen), on(true), value;
    EXPECT_EQ(access->SetParameterValue(id.Get(), on.Get()), S_OK);
    access->GetParameterValue(id.Get(), value.Receive());
    EXPECT_EQ(value.type(), VT_BOOL);
    EXPECT_EQ(value.Get().boolVal, VARIANT_TRUE);
}

TEST_F(CatalogueStoreTest, EveryRecordCanBeCheckedAndTheFreshDataSetVerifies)
{
    for (LONG i = 0; i < dtm->ParameterData().Count(); ++i) {
        const ParameterRecord& record = dtm->ParameterData().At(i);
        ScopedVariant id(static_cast<ULONG>(record.id));
        LONG flags = 0;
        EXPECT_EQ(validation->CheckParameterValue(id.Get(), record.value, &flags), S_OK) << record.id;
    }
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(dtm->VerifyDataSet(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE) << (dtm->reports.empty() ? "" : "reported");
}

}  // namespace
}  // namespace k7140::test
