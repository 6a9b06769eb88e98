// Worker event 26: once a connection is made, the worker checks that the connected device is
// a K71.40 and otherwise takes the DTM offline with a warning to the user.
#include <array>

#include "dtm/device_identification.h"
#include "dtm/dtm_thread.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

// The Physical Block's read records of the manufacturer id and the device id.
constexpr LONG kReadDeviceManufacturerId = 343;
constexpr LONG kReadDeviceId = 345;

// The service commands of the identification.
constexpr LONG kCommandGoOffline = 11;
constexpr LONG kCommandWrongDevice = 27;
constexpr LONG kCommandRightDevice = 28;

// A synchronous read of a read record, whose value must be its bytes.
HRESULT ReadRecordBytes(IOnlineParameterAccess* online, LONG recordId, ScopedVariant* bytes)
{
    const HRESULT hr = online->ReadOnlineValue(ScopedVariant(recordId), bytes->Receive());
    if (FAILED(hr))
        return hr;
    return bytes->type() == (VT_ARRAY | VT_UI1) ? S_OK : E_FAIL;
}

}  // namespace

// Every failure to read or convert ends without a verdict: the DTM stays online, nobody is
// warned.
HRESULT DtmThread::IdentifyConnectedDevice()
{
    ComPtr<IOnlineParameterAccess> online;
    if (dtm_ == nullptr || FAILED(dtm_.As(&online)) || online == nullptr)
        return E_POINTER;
    ScopedVariant manufacturerBytes;
    HRESULT hr = ReadRecordBytes(online.Get(), kReadDeviceManufacturerId, &manufacturerBytes);
    if (FAILED(hr))
        return hr;
    ULONG manufacturerId = 0;
    if (FAILED(hr = ParseManufacturerId(manufacturerBytes, &manufacturerId)))
        return hr;
    ScopedVariant deviceIdBytes;
    if (FAILED(hr = ReadRecordBytes(online.Get(), kReadDeviceId, &deviceIdBytes)))
        return hr;
    std::array<BYTE, kDeviceIdBufferSize> deviceId{};
    if (FAILED(hr = CopyByteArray(deviceIdBytes, deviceId)))
        return hr;
    ComPtr<IServiceCommand> command;
    if (dtm_ == nullptr || FAILED(dtm_.As(&command)) || command == nullptr)
        return E_POINTER;

    if (IsExpectedDevice(manufacturerId, deviceId))
        return command->ExecuteCommand(ScopedVariant(kCommandRightDevice), ScopedVariant());
    // A transfer request held by the worker would refuse the disconnect and then run against
    // the foreign device: the worker goes offline once it has reported that transfer, which
    // the wrong-device mark ends at once.
    bool afterTransfer = false;
    {
        CriticalSectionLock lock(requestLock_);
        afterTransfer = TransferPending();
        if (afterTransfer)
            offlineAfterTransfer_ = true;
    }
    if (!afterTransfer && FAILED(hr = command->ExecuteCommand(ScopedVariant(kCommandGoOffline), ScopedVariant())))
        return hr;
    return command->ExecuteCommand(ScopedVariant(kCommandWrongDevice), ScopedVariant(DeviceIdText(deviceId)));
}

}  // namespace k7140
