#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set_records_view.h"
#include "dataset/parameter_data_persistence.h"
#include "dataset/persist_changed_values.h"
#include "dataset/persist_stream_bytes.h"
#include "dtm/ole_persistence.h"
#include "platform/com/com_object.h"

namespace k7140::testing {
namespace {

std::vector<BYTE> Fixture()
{
    std::ifstream file(K7140_FIXTURE_DIR "/dtm_stream.bin", std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The persistence over the catalogue's data set, without channels.
class CatalogueDtm : public ComObjectRoot, public PersistenceHost, public OlePersistence {
public:
    CatalogueDtm() : OlePersistence(static_cast<PersistenceHost&>(*this)) { AddCatalogueRecords(&dataSet); }
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<CatalogueDtm, IPersistStreamInit>()};
        return map;
    }

    DataSet dataSet;
    DataSetRecordsView view{dataSet};
    LONG state = 1;
    std::u16string header;

    HRESULT GetState(LONG* out) override { return *out = state, S_OK; }
    HRESULT SetState(LONG value) override { return state = value, S_OK; }
    HRESULT SendParameterChanged(LONG) override { return S_OK; }
    std::u16string GetHeaderText() override { return header; }
    void SetHeaderText(std::u16string text) override { header = std::move(text); }
    HRESULT InitNewParameterData(VARIANT_BOOL* done) override { return *done = VARIANT_TRUE, S_OK; }
    HRESULT LoadParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        return LoadParameterDataFromStream(view, stream, done);
    }
    HRESULT SaveParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        return SaveParameterDataToStream(view, stream, done);
    }
    HRESULT InitNewChannels(VARIANT_BOOL*) override { return E_NOINTERFACE; }
    HRESULT LoadChannels(IStream*, VARIANT_BOOL*) override { return E_NOINTERFACE; }
    HRESULT SaveChannels(IStream*, VARIANT_BOOL*) override { return E_NOINTERFACE; }
};

TEST(PersistFixtureTest, HandWrittenStreamLoadsAndSavesAgainByteForByte)
{
    const std::vector<BYTE> fixture = Fixture();
    ASSERT_GT(fixture.size(), 1000u);

    ComPtr<ComObject<CatalogueDtm>> dtm;
    ASSERT_EQ(S_OK, ComObject<CatalogueDtm>::CreateInstance(dtm.GetAddressOf()));
    ASSERT_EQ(S_OK, static_cast<IPersistStreamInit*>(dtm.Get())->Load(StreamOf(fixture).Get()));
    EXPECT_EQ(5, dtm->state);
    EXPECT_EQ(u"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:id=\"NORVEL_K7140\"/>", dtm->header);

    DataSet expected;
    AddCatalogueRecords(&expected);
    ChangeEveryPersistedValue(expected);
    ExpectSamePersistedValues(expected, dtm->dataSet);

    dtm->state = 8;
    ComPtr<IStream> saved = StreamOf({});
    ASSERT_EQ(S_OK, static_cast<IPersistStreamInit*>(dtm.Get())->Save(saved.Get(), TRUE));
    EXPECT_EQ(fixture, BytesOf(saved.Get()));
}

}  // namespace
}  // namespace k7140::testing
