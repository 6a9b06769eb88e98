// Worker event 26: once a connection is made, the worker checks that the connected device is
// a K71.40 and otherwise takes the DTM offline with a warning to the user. A check that comes
// to no verdict on a DTM still online takes it offline too, with a message of its own. The
// check's reads and its verdict carry the ticket the event brought: only they reach the device
// before the verdict, and a check whose ticket a newer connection has replaced ends quietly.
#include <array>
#include <span>

#include "dtm/device_identification.h"
#include "dtm/dtm_thread.h"
#include "dtm/worker_calls.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {
namespace {

// The Physical Block's read records of the manufacturer id and the device id.
constexpr LONG kReadDeviceManufacturerId = 343;
constexpr LONG kReadDeviceId = 345;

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
    // Without the check's interface no verdict can be given, and the device would stay
    // unaccepted until the next connection: one that could not be had for want of memory is
    // asked for once more.
    const auto check = AskOnceMoreFor<IDeviceCheckAccess>(dtm_.Get());
    if (check == nullptr)
        return E_POINTER;
    ULONG manufacturerId = 0;
    std::array<BYTE, kDeviceIdBufferSize> deviceId{};
    const HRESULT read = ReadDeviceIds(check.Get(), ticket, &manufacturerId, deviceId);
    // No verdict is a verdict too: a device nobody accepted would refuse every transfer
    // without a word.
    if (FAILED(read)) {
        GiveVerdict(check.Get(), ticket, kDeviceNotIdentified, ScopedVariant());
        return read;
    }
    if (IsExpectedDevice(manufacturerId, deviceId))
        return GiveVerdict(check.Get(), ticket, kDeviceAccepted, ScopedVariant());
    // The device's text is for the user's warning only: where it cannot be made for want of
    // memory, the verdict goes without it.
    ScopedVariant deviceText;
    CallbackBoundary([&] { deviceText.Set(DeviceIdText(deviceId)); });
    return GiveVerdict(check.Get(), ticket, kDeviceForeign, deviceText);
}

HRESULT DtmThread::GiveVerdict(IDeviceCheckAccess* check, const VARIANT& ticket, ULONG verdict, const VARIANT& deviceText)
{
    // The DTM takes a verdict against the device, and asks this worker to go offline, only
    // when the check's ticket is the current one.
    // Given once more where it failed for want of memory: the ticket makes a verdict the DTM took
    // already end quietly the second time.
    const ScopedVariant found(verdict);
    const HRESULT hr = OnceMoreAfterMemoryFailure([&] { return check->GiveDeviceCheckVerdict(ticket, found, deviceText); });
    if (hr != S_OK || verdict == kDeviceAccepted)
        return FAILED(hr) ? hr : S_OK;
    // A transfer request held now refused the disconnect: the worker goes offline once it has
    // reported that transfer, which the gate of the device ends at once. Nothing of the
    // worker's own ran meanwhile: its loop waits for this event.
    CriticalSectionLock lock(requestLock_);
    if (TransferPending())
        offlineAfterTransfer_ = true;
    return S_OK;
}

}  // namespace k7140
