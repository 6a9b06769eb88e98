// The pieces of the device check: the manufacturer id and device id as the device's read
// records carry them, and the verdict.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dtm/device_identification.h"
#include "platform/automation/scoped_safearray.h"
#include "xml/variant_test_support.h"

namespace k7140 {
namespace {

using testing::Bytes;

ScopedVariant BytesOfLength(std::size_t count, BYTE fill)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    SafeArrayAccess<BYTE> data(array);
    std::fill(data.Data().begin(), data.Data().end(), fill);
    return ScopedVariant(array);
}

TEST(DeviceIdentification, TheManufacturerIdIsTheRecordsBytesMostSignificantFirst)
{
    struct Row {
        ScopedVariant bytes;
        HRESULT hr;
        ULONG id;
    };
    Row rows[] = {
        {Bytes({0x00, 0x2A}), S_OK, 42},
        {Bytes({0x2A}), S_OK, 42},
        {Bytes({0x01, 0x00}), S_OK, 256},
        {Bytes({0x12, 0x34, 0x56, 0x78}), S_OK, 0x12345678},
        // No id, or more than fits a 32-bit number: no verdict can be reached.
        {Bytes({}), E_FAIL, 7},
        {Bytes({0x00, 0x00, 0x00, 0x00, 0x2A}), E_FAIL, 7},
        {ScopedVariant(LONG{42}), E_FAIL, 7},
    };
    for (const Row& row : rows) {
        ULONG id = 7;
        EXPECT_EQ(ParseManufacturerId(row.bytes, &id), row.hr);
        EXPECT_EQ(id, row.id);
    }
    EXPECT_EQ(ParseManufacturerId(Bytes({0x2A}), nullptr), E_POINTER);
}

TEST(DeviceIdentification, TheDeviceIdIsCopiedWhenItFitsAndItsTextEndsAtTheBuffersEnd)
{
    std::array<BYTE, kDeviceIdBufferSize> buffer{};
    // A 256-byte id fills the buffer without a terminator: its text is the 256 characters.
    ASSERT_EQ(CopyByteArray(BytesOfLength(256, 'K'), buffer), S_OK);
    EXPECT_EQ(DeviceIdText(buffer), std::u16string(256, u'K'));
    EXPECT_EQ(CopyByteArray(BytesOfLength(257, 'K'), buffer), E_INVALIDARG);

    ASSERT_EQ(CopyByteArray(Bytes({'K', '7', 0xB0, 0x00, 'x'}), buffer), S_OK);
    EXPECT_EQ(DeviceIdText(buffer), u"K7\u00B0");  // Windows-1252, up to the first 0 byte
    EXPECT_EQ(buffer[5], 0);                       // the rest was filled with 0

    ASSERT_EQ(CopyByteArray(ScopedVariant(u"K71.40"), buffer), S_OK);  // not bytes: empty
    EXPECT_EQ(DeviceIdText(buffer), u"");
    EXPECT_EQ(CopyByteArray(Bytes({1}), std::span<BYTE>()), E_INVALIDARG);
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    ScopedVariant twoDimensions(SafeArrayCreate(VT_UI1, 2, bounds));
    EXPECT_EQ(CopyByteArray(twoDimensions, buffer), E_INVALIDARG);
}

TEST(DeviceIdentification, TheK7140OfNorvelIsAcceptedByTheFirstSixBytesOfItsId)
{
    struct Row {
        ULONG manufacturer;
        std::string id;
        bool accepted;
    };
    const Row rows[] = {
        {42, "K71.40", true},
        {42, "K71.40          ", true},
        {42, "K71.40-Ex", true},
        {43, "K71.40", false},
        {42, "K71.4", false},
        {42, "K71.41", false},
        {42, "k71.40", false},
        {0x2A0000, "K71.40", false},
    };
    for (const Row& row : rows) {
        std::array<BYTE, kDeviceIdBufferSize> buffer{};
        std::copy(row.id.begin(), row.id.end(), buffer.begin());
        EXPECT_EQ(IsExpectedDevice(row.manufacturer, buffer), row.accepted) << row.manufacturer << " " << row.id;
    }
}

}  // namespace
}  // namespace k7140
