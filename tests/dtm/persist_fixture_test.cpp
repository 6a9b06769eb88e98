#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set_records_view.h"
#include "dataset/parameter_data_persistence.h"
#include "dataset/persist_changed_values.h"
#include "dataset/persist_stream_bytes.h"
#include "dtm/ole_persistence.h"
#include "dtm/view_data_set_copy.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IStateControl.h"
#include "platform/com/com_init.h"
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
    CatalogueDtm() { AddCatalogueRecords(&dataSet); }
    PersistenceHost& Host() override { return *this; }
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
    HRESULT CopyDataSet(std::unique_ptr<DataSetCopy>* copy) override { return CopyViewDataSet(view, copy); }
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

// Offsets of the 4-byte length fields of a stream in the fixture's layout.
std::vector<std::size_t> LengthFields(const std::vector<BYTE>& stream)
{
    auto u16 = [&](std::size_t at) { return static_cast<USHORT>(stream[at] | stream[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return static_cast<ULONG>(stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16 | stream[at + 3] << 24);
    };
    std::vector<std::size_t> fields{0};
    std::size_t at = 4 + u32(0);
    for (int version = 0; version < 2; ++version) {  // VT_BSTR, length, text
        fields.push_back(at + 2);
        at += 6 + u32(at + 2);
    }
    const ULONG count = u32(at + 2);
    at += 6;
    for (ULONG i = 0; i < count; ++i) {
        at += 6;  // VT_UI4 id
        const USHORT vt = u16(at);
        at += 2;
        switch (vt) {
        case VT_UI1: case VT_I1: at += 1; break;
        case VT_UI2: case VT_I2: case VT_BOOL: at += 2; break;
        case VT_UI4: case VT_I4: case VT_R4: at += 4; break;
        default:
            fields.push_back(at);
            at += 4 + u32(at);
        }
    }
    return fields;
}

// The DTM object itself, with its catalogue, under damaged project streams.
class PersistDamageTest : public ::testing::Test {
protected:
    // The frame's thread is a single-threaded apartment, where a load creates its channel store.
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        stream_ = Fixture();
        Renew();
    }
    void TearDown() override
    {
        dtm_.Reset();
        CoUninitialize();
    }
    void Renew()
    {
        dtm_.Reset();
        ASSERT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(dtm_.GetAddressOf()));
        ASSERT_EQ(S_OK, dtm_->SaveParameterData(pristine_.Get(), &done_));
        ASSERT_EQ(VARIANT_TRUE, done_);
    }
    IPersistStreamInit* Persist() { return static_cast<IPersistStreamInit*>(dtm_.Get()); }
    std::vector<BYTE> Values()
    {
        ComPtr<IStream> values = StreamOf({});
        dtm_->SaveParameterData(values.Get(), &done_);
        return BytesOf(values.Get());
    }
    // Loads bytes; a refused load must leave the DTM as it was.
    void LoadOrRefuse(const std::vector<BYTE>& bytes, const std::string& what)
    {
        if (Persist()->Load(StreamOf(bytes).Get()) == S_OK) {
            Renew();
            return;
        }
        ExpectUnchanged(what);
    }
    void ExpectUnchanged(const std::string& what)
    {
        LONG state = 0;
        static_cast<IStateControl*>(dtm_.Get())->GetState(&state);
        EXPECT_EQ(1, state) << what;
        EXPECT_FALSE(dtm_->State().headerText.has_value()) << what;
        EXPECT_EQ(BytesOf(pristine_.Get()), Values()) << what;
    }

    std::vector<BYTE> stream_;
    ComPtr<ComObject<Quortex_6620_Revision_2>> dtm_;
    ComPtr<IStream> pristine_ = StreamOf({});  // the new DTM's data-set section
    VARIANT_BOOL done_ = VARIANT_FALSE;
};

TEST_F(PersistDamageTest, CutStreamsAreRefusedAndChangeNothing)
{
    // Every offset through the header, the version values and the first entries, then a
    // spread over the rest (each cut runs a whole load of the catalogue; the data-set
    // section's own test cuts a small section at every offset).
    for (std::size_t cut = 0; cut < stream_.size(); cut += cut < 240 ? 1 : 97) {
        std::vector<BYTE> bytes(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_NE(S_OK, Persist()->Load(StreamOf(bytes).Get())) << cut;
        if (cut % 97 == 0)
            ExpectUnchanged("cut at " + std::to_string(cut));
    }
    ExpectUnchanged("after the cuts");
}

TEST_F(PersistDamageTest, FlippedLengthBytesLoadOrAreRefusedWithoutHarm)
{
    const std::vector<std::size_t> fields = LengthFields(stream_);
    ASSERT_GT(fields.size(), 400u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t field = fields[i];
        for (std::size_t byte = 0; byte < 4; ++byte) {
            for (BYTE mask : {BYTE{0x01}, BYTE{0x80}}) {
                // The first fields and every 31st get each byte flipped, every fourth its low byte
                // (each flip runs a whole load of the catalogue; the DTM section's own test flips
                // every byte of a small stream).
                const bool everyByte = i < 8 || i % 31 == 0;
                if (!everyByte && (i % 4 != 0 || byte > 0 || mask != 0x01))
                    continue;
                std::vector<BYTE> damaged = stream_;
                damaged[field + byte] ^= mask;
                LoadOrRefuse(damaged, "length at " + std::to_string(field) + " byte " + std::to_string(byte));
            }
        }
    }
}

}  // namespace
}  // namespace k7140::testing
