// The direct read of a raw slot and index, and the block directory it reads, through which
// block-addressed records find their slot and index.
#include "comm/request_documents.h"
#include "comm/request_info.h"
#include "dtm/communication_part.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

HRESULT CommunicationPart::ReadDirect(BYTE slot, BYTE index, BYTE* length, BYTE* buffer)
{
    return ComBoundary([&]() -> HRESULT {
        return ReadDirectFor(TransferPurpose::Store, slot, index, length, buffer);
    }, length);
}

// A direct read is a read of the device like any other: the transfer it serves must be
// allowed to reach the device, asked again before each one (the one before has dispatched).
HRESULT CommunicationPart::ReadDirectFor(TransferPurpose purpose, BYTE slot, BYTE index, BYTE* length, BYTE* buffer)
{
    if (length == nullptr || buffer == nullptr)
        return E_INVALIDARG;
    ScopedBstr document;
    HRESULT hr = FormatReadRequest(slot, index, comm_.reference.Get(), document.Receive());
    if (FAILED(hr))
        return hr;
    if (comm_.frame == nullptr)
        return E_UNEXPECTED;
    if (!MayReachDevice(purpose)) {
        *length = 0;
        return E_FAIL;
    }
    ScopedVariant info(kDirectReadRequest);
    std::shared_ptr<RequestWait> wait;
    hr = SendAndWait(info, document.Get(), &wait);
    // Failed, refused, or answered without data: nothing was read.
    if (FAILED(hr) || wait == nullptr || wait->data.type() == VT_EMPTY) {
        *length = 0;
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (wait->data.type() != (VT_ARRAY | VT_UI1) || wait->data.Get().parray == nullptr)
        return E_FAIL;
    SafeArrayAccess<BYTE> bytes(wait->data.Get().parray);
    if (!bytes.Ok())
        return bytes.Result();
    const std::size_t count = bytes.Data().size();
    if (count > *length) {
        *length = static_cast<BYTE>(std::min<std::size_t>(count, 0xFF));
        return E_INVALIDARG;
    }
    std::copy(bytes.Data().begin(), bytes.Data().end(), buffer);
    *length = static_cast<BYTE>(count);
    return S_OK;
}

HRESULT CommunicationPart::ReadBlockDirectory()
{
    return ComBoundary([&]() -> HRESULT {
        return comm_.directory.Read(
            [this](BYTE slot, BYTE index, BYTE* length, BYTE* buffer) { return ReadDirect(slot, index, length, buffer); });
    });
}

HRESULT CommunicationPart::BlockToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index)
{
    return ComBoundary([&]() -> HRESULT {
        return BlockToSlotIndexFor(TransferPurpose::Store, blockClass, instance, relativeIndex, slot, index);
    }, slot, index);
}

HRESULT CommunicationPart::BlockToSlotIndexFor(TransferPurpose purpose, BYTE blockClass, LONG instance,
                                               BYTE relativeIndex, BYTE* slot, BYTE* index)
{
    if (slot == nullptr || index == nullptr)
        return E_INVALIDARG;
    if (!comm_.directory.IsRead()) {
        const HRESULT hr = comm_.directory.Read([this, purpose](BYTE atSlot, BYTE atIndex, BYTE* length, BYTE* buffer) {
            return ReadDirectFor(purpose, atSlot, atIndex, length, buffer);
        });
        if (FAILED(hr))
            return hr;
    }
    return comm_.directory.ToSlotIndex(blockClass, instance, relativeIndex, slot, index);
}

}  // namespace k7140
