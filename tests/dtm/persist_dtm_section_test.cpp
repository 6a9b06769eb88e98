#include <gtest/gtest.h>

#include "dataset/data_set_section.h"
#include "dataset/persist_stream_bytes.h"
#include "dataset/persist_test_data_set.h"
#include "dtm/dtm_section.h"
#include "dtm/view_data_set_copy.h"
#include "platform/persist/failing_stream.h"

namespace k7140::testing {
namespace {

// The data set's part over a small data set; the channel part can be missing or failing.
class SectionPort : public DtmSectionPort {
public:
    explicit SectionPort(TestDataSet& set) : set_(set) {}
    bool channels = false;
    HRESULT channelLoadAnswer = S_OK;

    HRESULT InitNewParameterData(VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT LoadParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return LoadDataSetSection(stream, set_);
    }
    HRESULT SaveParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return SaveDataSetSection(set_, stream);
    }
    HRESULT CopyDataSet(std::unique_ptr<DataSetCopy>* copy) override { return CopyViewDataSet(set_, copy); }
    HRESULT InitNewChannels(VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return channels ? S_OK : E_NOINTERFACE;
    }
    HRESULT LoadChannels(IStream* stream, VARIANT_BOOL* done) override
    {
        if (!channels)
            return E_NOINTERFACE;
        *done = SUCCEEDED(channelLoadAnswer) ? VARIANT_TRUE : VARIANT_FALSE;
        return channelLoadAnswer;
    }
    HRESULT SaveChannels(IStream* stream, VARIANT_BOOL* done) override
    {
        if (!channels)
            return E_NOINTERFACE;
        *done = VARIANT_TRUE;
        return WriteEmptyChannelSection(stream);
    }

private:
    TestDataSet& set_;
};

TestDataSet TwoRecords(LONG a, LONG b)
{
    TestDataSet set;
    set.Add(5, VT_I4, u"a", MakeI4(a));
    set.Add(6, VT_I4, u"b", MakeI4(b));
    return set;
}

const Bytes kSection = Bytes().U16(VT_I4).U32(2).U16(VT_UI4).U32(5).U16(VT_I4).U32(11).U16(VT_UI4).U32(6).U16(VT_I4).U32(12);
const Bytes kNoChannels = Bytes().U16(VT_I4).U32(0);
constexpr BYTE CLSID_NULL_BYTES[16] = {};

TEST(DtmSectionTest, LayoutWithAndWithoutHeaderText)
{
    TestDataSet set = TwoRecords(11, 12);
    SectionPort port(set);
    struct Case {
        std::u16string header;
        Bytes head;
    };
    const Case cases[] = {
        {u"", Bytes().U32(0)},
        {u"<fdt:DtmDeviceType/>", Bytes().Text(u"<fdt:DtmDeviceType/>")},
    };
    for (const Case& c : cases) {
        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(S_OK, SaveDtmSection(port, c.header, stream.Get()));
        Bytes expected = c.head;
        expected.U16(VT_BSTR).Text(u"1.0").U16(VT_BSTR).Text(u"1").Append(kSection).Append(kNoChannels);
        EXPECT_EQ(expected.bytes, BytesOf(stream.Get()));
    }
}

TEST(DtmSectionTest, OlderLayoutAndOtherVersionTextsLoad)
{
    const Bytes layouts[] = {
        Bytes().Text(u"H").Append(kSection).Append(kNoChannels),
        Bytes().Text(u"H").U16(VT_BSTR).Text(u"7.5").U16(VT_BSTR).Text(u"").Append(kSection).Append(kNoChannels),
        Bytes().Text(u"H").U16(VT_I2).U16(3).U16(VT_BSTR).U32(0).Append(kSection).Append(kNoChannels),
    };
    for (const Bytes& layout : layouts) {
        TestDataSet set = TwoRecords(0, 0);
        SectionPort port(set);
        std::u16string header = u"old";
        DataSetSnapshot snapshot;
        ComPtr<IStream> stream = StreamOf(layout.bytes);
        ASSERT_EQ(S_OK, LoadDtmSection(port, stream.Get(), &header, &snapshot));
        EXPECT_EQ(u"H", header);
        EXPECT_EQ(11, set.ValueAt(0).lVal);
        EXPECT_EQ(12, set.ValueAt(1).lVal);
        EXPECT_EQ(layout.bytes.size(), PositionOf(stream.Get()));
    }
}

TEST(DtmSectionTest, EveryCutAndEveryLengthFlipIsRefusedOrHarmless)
{
    TestDataSet saved = TwoRecords(11, 12);
    SectionPort savePort(saved);
    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(S_OK, SaveDtmSection(savePort, u"<DtmDeviceType a=\"1\"/>", stream.Get()));
    const std::vector<BYTE> bytes = BytesOf(stream.Get());

    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TestDataSet set = TwoRecords(1, 2);
        SectionPort port(set);
        std::u16string header = u"before";
        DataSetSnapshot snapshot;
        EXPECT_TRUE(FAILED(LoadDtmSection(port, StreamOf(bytes, cut).Get(), &header, &snapshot))) << "cut at " << cut;
        EXPECT_EQ(u"before", header);
        EXPECT_EQ(1, set.ValueAt(0).lVal);
        EXPECT_EQ(2, set.ValueAt(1).lVal);
    }
    // Every byte of every 4-byte field flipped: the load either succeeds or changes nothing.
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        for (BYTE mask : {0x01, 0x80, 0xFF}) {
            std::vector<BYTE> damaged = bytes;
            damaged[at] ^= mask;
            TestDataSet set = TwoRecords(1, 2);
            SectionPort port(set);
            std::u16string header = u"before";
            DataSetSnapshot snapshot;
            if (FAILED(LoadDtmSection(port, StreamOf(damaged).Get(), &header, &snapshot))) {
                EXPECT_EQ(u"before", header);
                EXPECT_EQ(1, set.ValueAt(0).lVal) << "byte " << at;
                EXPECT_EQ(2, set.ValueAt(1).lVal) << "byte " << at;
            }
        }
    }
}

TEST(DtmSectionTest, AChannelSectionThatFailsPutsTheValuesBack)
{
    TestDataSet set = TwoRecords(1, 2);
    SectionPort port(set);
    port.channels = true;
    port.channelLoadAnswer = E_FAIL;
    std::u16string header;
    DataSetSnapshot snapshot;
    const Bytes stream = Bytes().U32(0).U16(VT_BSTR).Text(u"1.0").U16(VT_BSTR).Text(u"1").Append(kSection).Append(kNoChannels);
    EXPECT_EQ(E_FAIL, LoadDtmSection(port, StreamOf(stream.bytes).Get(), &header, &snapshot));
    EXPECT_EQ(1, set.ValueAt(0).lVal);
    EXPECT_EQ(2, set.ValueAt(1).lVal);

    // An object in place of a version value is refused, and nothing is created.
    const Bytes object = Bytes().U32(0).U16(VT_UNKNOWN).Raw(&CLSID_NULL_BYTES, 16).Append(kSection).Append(kNoChannels);
    EXPECT_EQ(E_FAIL, LoadDtmSection(port, StreamOf(object.bytes).Get(), &header, &snapshot));
    EXPECT_EQ(1, set.ValueAt(0).lVal);

    // Without a channel part, a section that lists channels cannot be kept and is refused.
    port.channels = false;
    const Bytes withChannel = Bytes().U32(0).Append(kSection).U16(VT_I4).U32(1);
    EXPECT_EQ(E_FAIL, LoadDtmSection(port, StreamOf(withChannel.bytes).Get(), &header, &snapshot));
    EXPECT_EQ(1, set.ValueAt(0).lVal);
}

TEST(DtmSectionTest, ASnapshotTakenAgainPutsBackTheValuesOfItsOwnLoad)
{
    TestDataSet set = TwoRecords(1, 2);
    SectionPort port(set);
    port.channels = true;
    std::u16string header;
    DataSetSnapshot snapshot;
    const Bytes stream = Bytes().U32(0).Append(kSection).Append(kNoChannels);
    ASSERT_EQ(S_OK, LoadDtmSection(port, StreamOf(stream.bytes).Get(), &header, &snapshot));
    set.PutLoadedValue(0, MakeI4(21));
    set.PutLoadedValue(1, MakeI4(22));

    port.channelLoadAnswer = E_FAIL;
    EXPECT_EQ(E_FAIL, LoadDtmSection(port, StreamOf(stream.bytes).Get(), &header, &snapshot));
    EXPECT_EQ(21, set.ValueAt(0).lVal);
    EXPECT_EQ(22, set.ValueAt(1).lVal);
}

TEST(DtmSectionTest, SaveFailsAtEveryFailingOffset)
{
    TestDataSet set = TwoRecords(11, 12);
    SectionPort port(set);
    ComPtr<IStream> full = StreamOf({});
    ASSERT_EQ(S_OK, SaveDtmSection(port, u"header", full.Get()));
    const std::size_t size = BytesOf(full.Get()).size();
    for (StreamFault fault : {StreamFault::kWriteError, StreamFault::kShortWrite}) {
        for (std::size_t offset = 0; offset < size; ++offset) {
            ComPtr<IStream> stream;
            ASSERT_EQ(S_OK, CreateFailingStream(offset, fault, nullptr, 0, stream.GetAddressOf()));
            EXPECT_TRUE(FAILED(SaveDtmSection(port, u"header", stream.Get()))) << offset;
        }
    }
}

}  // namespace
}  // namespace k7140::testing
