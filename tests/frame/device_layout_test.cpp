// The transmitter laid out from a K71.40 DTM's own records, read through the interfaces a
// frame may call, and the byte forms of the catalogue defaults it starts with.
#include <gtest/gtest.h>

#include "dtm/quortex_6620_revision_2.h"
#include "lib/device_layout.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "module/object_map.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_init.h"

namespace frame {
namespace {

using Bytes = std::vector<BYTE>;

class DeviceLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, k7140::GetModuleClassObject(k7140::CLSID_Quortex_6620_Revision_2,
                                                    IID_PPV_ARGS(factory.GetAddressOf())));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(dtm_.GetAddressOf())));
    }
    void TearDown() override
    {
        dtm_.Reset();
        CoUninitialize();
    }

    ComPtr<IUnknown> dtm_;
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(DeviceLayoutTest, EveryRecordOfTheCatalogueHasItsPlaceInTheDevice)
{
    DeviceLayout layout;
    ASSERT_EQ(S_OK, ReadDeviceLayout(dtm_.Get(), &layout));
    EXPECT_TRUE(layout.problems.empty()) << layout.problems.front();
    // Every write record shares its place with a read record.
    std::size_t reads = 0, writes = 0;
    for (const LayoutRecord& record : layout.records) {
        reads += record.readRecord != 0;
        writes += record.writeRecord != 0;
        EXPECT_NE(0u, record.readRecord) << "write record " << record.writeRecord;
        EXPECT_EQ(record.length, record.bytes.size());
    }
    EXPECT_EQ(225u, reads);
    EXPECT_EQ(167u, writes);

    SimulatedTransmitter device;
    const auto problems = PlaceLayout(device, layout);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(225u, device.RecordCount());
    EXPECT_EQ(12u, device.Read(1, 0).data.size());  // and the directory's header and entries
    EXPECT_EQ(32u, device.Read(1, 1).data.size());
}

TEST_F(DeviceLayoutTest, RecordsHoldTheCatalogueDefaultsAtTheirBlockPlaces)
{
    DeviceLayout layout;
    ASSERT_EQ(S_OK, ReadDeviceLayout(dtm_.Get(), &layout));
    SimulatedTransmitter device;
    PlaceLayout(device, layout);

    // The physical block's header (303) at its first index: reserve 250, object 1, parent 1,
    // class 250, DD reference, DD revision, profile 0x4002, profile revision 0x0300, ...
    EXPECT_EQ(Bytes({0xFA, 0x01, 0x01, 0xFA, 0, 0, 0, 0, 0, 0, 0x40, 0x02, 0x03, 0x00, 0, 0, 0, 0, 0, 0}),
              device.RecordBytes(0, 16));
    EXPECT_FALSE(device.IsWritable(0, 16));
    // The tag (318 and 319): a writable 32-byte text, blank-padded.
    EXPECT_EQ(Concat({{'N', 'o', 'r', 'v', 'e', 'l'}, Bytes(26, ' ')}), device.RecordBytes(0, 18));
    EXPECT_TRUE(device.IsWritable(0, 18));
    // Polynomial 1 of transducer block 2 (201 and 202) at 110 + 13: 30000, 0, 0, 0, 1, 0 as floats.
    EXPECT_EQ(Concat({{0x46, 0xEA, 0x60, 0x00}, Bytes(12, 0), {0x3F, 0x80, 0, 0}, Bytes(4, 0)}),
              device.RecordBytes(1, 123));
    EXPECT_TRUE(device.IsWritable(1, 123));
    // The last table point of transducer block 2 at 110 + 81.
    EXPECT_EQ(Bytes(8, 0), device.RecordBytes(1, 191));
    // The second analog input's channel (1000): 283, "Sensor 1 Value".
    EXPECT_EQ(Bytes({0x01, 0x1B}), device.RecordBytes(3, 30));
    // The first analog input's output scale (875 with 1073): upper, lower, unit, decimals.
    EXPECT_EQ(11u, device.RecordBytes(2, 28)->size());
    EXPECT_TRUE(device.IsWritable(2, 28));
}

TEST_F(DeviceLayoutTest, TheTransmitterAnswersWithTheDevicesOwnValues)
{
    std::shared_ptr<SimulatedTransmitter> device;
    std::vector<std::string> problems;
    ASSERT_EQ(S_OK, BuildK7140Transmitter(dtm_.Get(), {}, &device, &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(kTransmitterStationAddress, device->StationAddress());
    EXPECT_EQ(Bytes({0x00, 0x2A}), device->Read(0, 26).data);                                         // 343
    EXPECT_EQ(Concat({{'K', '7', '1', '.', '4', '0'}, Bytes(10, ' ')}), device->Read(0, 27).data);  // 345
    EXPECT_EQ(Bytes({0x41, 0xAC, 0x00, 0x00, 0x80}), device->Read(1, 24).data);                      // 418
    const std::string tag(kDeviceTag);
    EXPECT_EQ(Concat({Bytes(tag.begin(), tag.end()), Bytes(32 - tag.size(), ' ')}), device->Read(0, 18).data);
    const std::string serial(kDeviceSerialNumber);
    EXPECT_EQ(Concat({Bytes(serial.begin(), serial.end()), Bytes(16 - serial.size(), ' ')}), device->Read(0, 28).data);

    std::shared_ptr<SimulatedTransmitter> foreign;
    TransmitterOptions options;
    options.stationAddress = 7;
    options.foreignDevice = true;
    ASSERT_EQ(S_OK, BuildK7140Transmitter(dtm_.Get(), options, &foreign));
    EXPECT_EQ(7, foreign->StationAddress());
    EXPECT_EQ(Concat({{'T', '1', '8', '.', '2', '0'}, Bytes(10, ' ')}), foreign->Read(0, 27).data);

    EXPECT_EQ(E_POINTER, BuildK7140Transmitter(nullptr, {}, &device));
}

TEST_F(DeviceLayoutTest, TheFrameSessionPutsItsChannelInFrontOfTheTransmitter)
{
    FrameSession session;
    EXPECT_EQ(E_POINTER, session.MakeChannel());  // the session has no DTM of its own yet
    EXPECT_EQ(nullptr, session.Channel());
    ASSERT_EQ(S_OK, session.MakeChannel({}, dtm_.Get()));
    ASSERT_NE(nullptr, session.Channel());
    ComPtr<IFdtCommunication> communication;
    EXPECT_EQ(S_OK, session.Channel()->QueryInterface(IID_PPV_ARGS(communication.GetAddressOf())));
    EXPECT_EQ(Bytes({0x00, 0x2A}), session.Transmitter()->Read(0, 26).data);
}

TEST(ElementValueBytesTest, ValuesTakeTheDeviceForm)
{
    struct Case {
        const char* what;
        ScopedVariant value;
        VARTYPE type;
        ULONG size;
        Bytes bytes;
    };
    Case cases[] = {
        {"byte", ScopedVariant(LONG{250}), VT_UI1, 1, {0xFA}},
        {"word", ScopedVariant(LONG{16386}), VT_UI2, 2, {0x40, 0x02}},
        {"word from an enumeration's number", ScopedVariant(ULONG{2457}), VT_UI2, 2, {0x09, 0x99}},
        {"float", ScopedVariant(1.5, VT_R8), VT_R4, 4, {0x3F, 0xC0, 0x00, 0x00}},
        {"double", ScopedVariant(-2.0, VT_R8), VT_R8, 8, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"boolean", ScopedVariant(true), VT_BOOL, 2, {0xFF, 0xFF}},
        {"negative in a wider element", ScopedVariant(LONG{-2}), VT_I2, 4, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"number in a narrower element", ScopedVariant(LONG{258}), VT_UI2, 1, {0x02}},
        {"text padded", ScopedVariant(u"Norvel"), VT_BSTR, 8, {'N', 'o', 'r', 'v', 'e', 'l', ' ', ' '}},
        {"text in the ANSI code page", ScopedVariant(u"\u00B0C"), VT_BSTR, 2, {0xB0, 'C'}},
        {"text cut", ScopedVariant(u"ABCDEF"), VT_BSTR, 3, {'A', 'B', 'C'}},
        {"no value of a text", ScopedVariant(), VT_BSTR, 2, {' ', ' '}},
        {"not convertible", ScopedVariant(u"many"), VT_UI2, 2, {0, 0}},
        {"no type", ScopedVariant(LONG{5}), VT_EMPTY, 2, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, ElementValueBytes(c.value.Get(), c.type, c.size)) << c.what;
}

}  // namespace
}  // namespace frame
