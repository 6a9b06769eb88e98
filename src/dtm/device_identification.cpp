#include "dtm/device_identification.h"

#include <algorithm>
#include <cstring>

#include "catalogue/manufacturer_id.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"

namespace k7140 {
namespace {

constexpr std::size_t kExpectedDeviceTextLength = sizeof(kExpectedDeviceText) - 1;
// A manufacturer id is a 32-bit number at most.
constexpr ULONG kManufacturerIdMaxBytes = 4;

bool IsByteArray(const VARIANT& value) { return value.vt == (VT_ARRAY | VT_UI1) && value.parray != nullptr; }

}  // namespace

HRESULT ParseManufacturerId(const VARIANT& bytes, ULONG* manufacturerId)
{
    if (manufacturerId == nullptr)
        return E_POINTER;
    if (!IsByteArray(bytes) || SafeArrayGetDim(bytes.parray) != 1)
        return E_FAIL;
    const ULONG count = bytes.parray->rgsabound[0].cElements;
    if (count == 0 || count > kManufacturerIdMaxBytes)
        return E_FAIL;
    const auto* data = static_cast<const BYTE*>(bytes.parray->pvData);
    ULONG id = 0;
    for (ULONG i = 0; i < count; ++i)
        id = (id << 8) | data[i];
    *manufacturerId = id;
    return S_OK;
}

HRESULT CopyByteArray(const VARIANT& bytes, std::span<BYTE> buffer)
{
    if (buffer.empty())
        return E_INVALIDARG;
    std::fill(buffer.begin(), buffer.end(), BYTE{0});
    if (!IsByteArray(bytes))
        return S_OK;  // taken as an empty byte string
    if (SafeArrayGetDim(bytes.parray) != 1)
        return E_INVALIDARG;
    const ULONG count = bytes.parray->rgsabound[0].cElements;
    if (count > buffer.size())
        return E_INVALIDARG;
    if (count > 0)
        std::memcpy(buffer.data(), bytes.parray->pvData, count);
    return S_OK;
}

std::u16string DeviceIdText(std::span<const BYTE> buffer)
{
    const auto end = std::find(buffer.begin(), buffer.end(), BYTE{0});
    return AnsiToWide(std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                       static_cast<std::size_t>(end - buffer.begin())));
}

bool IsExpectedDevice(ULONG manufacturerId, std::span<const BYTE> deviceId)
{
    return manufacturerId == kNorvelManufacturerId && deviceId.size() >= kExpectedDeviceTextLength &&
           std::memcmp(deviceId.data(), kExpectedDeviceText, kExpectedDeviceTextLength) == 0;
}

}  // namespace k7140
