// Worker event 26: once a connection is made, the worker checks that the connected device is
// a K71.40 and otherwise takes the DTM offline with a warning to the user. A check that comes
// to no verdict on a DTM still online takes it offline too, with a message of its own. The
// check's reads carry the ticket the event brought: only they reach the device before the
// verdict.
#include <array>
#include <span>

#include "dtm/device_identification.h"
#include "dtm/dtm_thread.h"
#include "interfaces/IDeviceCheckAccess.h"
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
constexpr LONG kCommandDeviceNotIdentified = 29;

constexpr LONG kStateOnline = 12;

// A synchronous read of a read record, whose value must be its bytes.
HRESULT ReadRecordBytes(IDeviceCheckAccess* check, const VARIANT& ticket, LONG recordId, ScopedVariant* bytes)
{
    const HRESULT hr = check->ReadForDeviceCheck(ticket, ScopedVariant(recordId), bytes->Receive());
    if (FAILED(hr))
        return hr;
    return bytes->type() == (VT_ARRAY | VT_UI1) ? S_OK : E_FAIL;
}

// The manufacturer id and the device id of the connected device.
HRESULT ReadDeviceIds(IDeviceCheckAccess* check, const VARIANT& ticket, ULONG* manufacturerId,
                      std::span<BYTE> deviceId)
{
    ScopedVariant manufacturerBytes;
    HRESULT hr = ReadRecordBytes(check, ticket, kReadDeviceManufacturerId, &manufacturerBytes);
    if (FAILED(hr) || FAILED(hr = ParseManufacturerId(manufacturerBytes, manufacturerId)))
        return hr;
    ScopedVariant deviceIdBytes;
    if (FAILED(hr = ReadRecordBytes(check, ticket, kReadDeviceId, &deviceIdBytes)))
        return hr;
    return CopyByteArray(deviceIdBytes, deviceId);
}

}  // namespace

HRESULT DtmThread::IdentifyConnectedDevice(const VARIANT& ticket)
{
    ComPtr<IDeviceCheckAccess> check;
    if (dtm_ == nullptr || FAILED(dtm_.As(&check)) || check == nullptr)
        return E_POINTER;
    ULONG manufacturerId = 0;
    std::array<BYTE, kDeviceIdBufferSize> deviceId{};
    const HRESULT read = ReadDeviceIds(check.Get(), ticket, &manufacturerId, deviceId);
    ComPtr<IServiceCommand> command;
    if (dtm_ == nullptr || FAILED(dtm_.As(&command)) || command == nullptr)
        return E_POINTER;
    if (FAILED(read)) {
        // No verdict: a device nobody accepted would refuse every transfer without a word. A
        // DTM no longer online (the connect failed, the connection dropped) has nothing left
        // to end.
        LONG state = 0;
        if (SUCCEEDED(dtm_->GetState(&state)) && state == kStateOnline)
            EndUncheckedConnection(command.Get(), kCommandDeviceNotIdentified, ScopedVariant());
        return read;
    }
    if (IsExpectedDevice(manufacturerId, deviceId))
        return command->ExecuteCommand(ScopedVariant(kCommandRightDevice), ScopedVariant());
    return EndUncheckedConnection(command.Get(), kCommandWrongDevice, ScopedVariant(DeviceIdText(deviceId)));
}

HRESULT DtmThread::EndUncheckedConnection(IServiceCommand* command, LONG message, const VARIANT& data)
{
    // A transfer request held by the worker would refuse the disconnect: the worker goes
    // offline once it has reported that transfer, which the gate of the device ends at once.
    bool afterTransfer = false;
    {
        CriticalSectionLock lock(requestLock_);
        afterTransfer = TransferPending();
        if (afterTransfer)
            offlineAfterTransfer_ = true;
    }
    HRESULT hr = S_OK;
    if (!afterTransfer && FAILED(hr = command->ExecuteCommand(ScopedVariant(kCommandGoOffline), ScopedVariant())))
        return hr;
    return command->ExecuteCommand(ScopedVariant(message), data);
}

}  // namespace k7140
