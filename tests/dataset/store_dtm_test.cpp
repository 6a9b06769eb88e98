// The parameter interfaces as part of the DTM object, reached by QueryInterface on it.
#include <gtest/gtest.h>

#include "catalogue/catalogue_build.h"
#include "dtm/quortex_6620_revision_2.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

class DtmParameterPartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ComObject<Quortex_6620_Revision_2>* object = nullptr;
        ASSERT_EQ(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object), S_OK);
        dtm.Attach(object);
        if (dtm->ParameterData().Empty())
            AddCatalogueRecords(&dtm->ParameterData());
        ASSERT_EQ(dtm.As(&access), S_OK);
    }

    ComPtr<ComObject<Quortex_6620_Revision_2>> dtm;
    ComPtr<IParameterAccess> access;
};

TEST_F(DtmParameterPartTest, TheDtmAnswersEveryParameterInterfaceWithOneIdentity)
{
    ComPtr<IParameterAccess2> access2;
    ASSERT_EQ(access.As(&access2), S_OK);
    EXPECT_EQ(static_cast<IParameterAccess*>(access2.Get()), access.Get());
    ComPtr<IUnknown> identity, fromAccess;
    dtm.As(&identity);
    access.As(&fromAccess);
    EXPECT_EQ(identity.Get(), fromAccess.Get());
    for (const IID* iid : {&IID_IParameterAttributes, &IID_IParameterValidation, &IID_IParameterDocument,
                           &IID_IOnlineParameterAccess, &IID_IDataSetModified}) {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(access->QueryInterface(*iid, reinterpret_cast<void**>(unknown.GetAddressOf())), S_OK);
    }
}

TEST_F(DtmParameterPartTest, StoresReadsAndKeepsTheUnitMemoryOfTheDeviceClass)
{
    ScopedVariant id(420u), kelvin(static_cast<LONG>(1000)), value;
    // The answer carries the user-interface part's broadcast result; the store's effects
    // do not depend on it.
    access->SetParameterValue(id.Get(), kelvin.Get());
    EXPECT_EQ(access->GetParameterValue(id.Get(), value.Receive()), S_OK);
    EXPECT_EQ(value.type(), VT_UI2);
    EXPECT_EQ(value.Get().uiVal, 1000);
    EXPECT_EQ(dtm->ParameterData().Find(420)->stateFlags & 0x100u, 0x100u);
    const DeviceClassData& device = dtm->DeviceData();
    for (std::size_t i = 0; i < device.unitParameters.size(); ++i) {
        if (device.unitParameters[i] == 420) {
            EXPECT_EQ(device.previousUnits[i], 1001u);
        }
    }
}

TEST_F(DtmParameterPartTest, TransferResultsGoThroughTheDtmsStoreTransferResult)
{
    ComPtr<IParameterAccess2> access2;
    access.As(&access2);
    ScopedVariant id(420u), value(static_cast<LONG>(1000));
    access->SetTransferResult(VARIANT_TRUE, id.Get(), value.Get(), nullptr);
    EXPECT_EQ(dtm->ParameterData().Find(420)->value.uiVal, 1000);
    EXPECT_EQ(dtm->ParameterData().Find(420)->stateFlags & 0x100u, 0x100u);
    EXPECT_TRUE(dtm->LastTransfer().succeeded);
    EXPECT_EQ(dtm->LastTransfer().id, 420u);

    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(access2->CancelTransfer(&done), S_OK);
    EXPECT_TRUE(dtm->State().transferStopRequested);
}

}  // namespace
}  // namespace k7140
