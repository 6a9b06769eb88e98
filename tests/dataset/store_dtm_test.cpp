// The parameter interfaces as part of the DTM object, reached by QueryInterface on it.
#include <gtest/gtest.h>

#include "catalogue/catalogue_build.h"
#include "dtm/quortex_6620_revision_2.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/hglobal_stream.h"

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
        // Once the unit's relation has converted what stands in it, the previous unit is
        // the current one: a later evaluation must not convert again.
        if (device.unitParameters[i] == 420) {
            EXPECT_EQ(device.previousUnits[i], 1000u);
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

TEST_F(DtmParameterPartTest, TheDataSetSectionRoundTripsAndTheDocumentListsChangedParameters)
{
    ComPtr<IParameterAccess2> access2;
    access.As(&access2);
    ScopedVariant id(420u), kelvin(static_cast<LONG>(1000));
    access->SetParameterValue(id.Get(), kelvin.Get());

    ComPtr<IParameterDocument> documents;
    ASSERT_EQ(access.As(&documents), S_OK);
    ScopedBstr document;
    EXPECT_EQ(documents->GetParameterDocument(document.Receive()), S_OK);
    const std::u16string text(document.Get(), document.Length());
    EXPECT_NE(text.find(u"trans1_PRIMARY_VALUE_UNIT"), std::u16string::npos);
    EXPECT_EQ(text.find(u"trans1_BIAS_1"), std::u16string::npos);

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(access2->SaveParameterData(stream.Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);

    ScopedVariant celsius(static_cast<LONG>(1001)), value;
    access->SetParameterValue(id.Get(), celsius.Get());
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(access2->LoadParameterData(stream.Get(), &done), S_OK);
    access->GetParameterValue(id.Get(), value.Receive());
    EXPECT_EQ(value.Get().uiVal, 1000);
}

}  // namespace
}  // namespace k7140
