// The service commands of the device class: going offline, the online upload and the device
// identification (11, 25, 26), whose verdict comes through the check's own interface with its
// ticket; every other command is the base class's.
#include "dtm/quortex_6620_revision_2.h"

#include <algorithm>

#include "dataset/parameter_context.h"
#include "dtm/worker_events.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/guid.h"
#include "resources/string_table.h"
#include "xml/user_message.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

enum DeviceServiceCommand : ULONG {
    kCommandGoOffline = 11,
    kCommandOnlineUpload = 25,
    kCommandIdentifyDevice = 26,
};

// The warning's style: the exclamation icon with the OK button.
constexpr LONG kWarningStyle = 0x30;

// The format with the device text in place of its first "%s", taken as text: a device text
// or a translated format with other percent signs is shown as it is.
std::u16string InsertDeviceText(std::u16string_view format, std::u16string_view device)
{
    std::u16string text(format);
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, device);
    return text;
}

}  // namespace

HRESULT Quortex_6620_Revision_2::ExecuteCommand(VARIANT commandArgument, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG command = 0;
        const HRESULT hr = VariantToULong(commandArgument, &command);
        if (FAILED(hr))
            return hr;
        switch (command) {
        case kCommandGoOffline:
            // Without a worker nothing is sent; the worker's answer is not looked at.
            Members().worker.SendWorkerEvent(kEventDisconnect, data);
            return S_OK;
        case kCommandOnlineUpload:
            return AskForOnlineUpload(data);
        case kCommandIdentifyDevice:
            return AskForDeviceCheck();
        default:
            return DtmBase::ExecuteCommand(commandArgument, data);
        }
    });
}

HRESULT Quortex_6620_Revision_2::GiveDeviceCheckVerdict(VARIANT ticket, VARIANT verdict, VARIANT deviceText)
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        // Taken from the check that holds the current ticket only, in one step with what follows
        // from it: any other check (one a newer connection made stale, or anybody's guess) ends
        // quietly, neither taking the DTM offline nor telling the user, and ends no other check.
        ULONG carried = 0;
        if (FAILED(VariantToULong(ticket, &carried)) || carried == kNoDeviceCheck || carried != m.deviceCheckTicket)
            return S_FALSE;
        ULONG found = 0;
        const HRESULT hr = VariantToULong(verdict, &found);
        if (FAILED(hr))
            return hr;
        switch (found) {
        case kDeviceAccepted:
            m.wrongDeviceFound = false;
            m.deviceCheckPending = false;
            m.deviceCheckTicket = kNoDeviceCheck;
            return S_OK;
        case kDeviceForeign:
            // Set even when nobody can be warned: the transfers refuse the foreign device.
            m.wrongDeviceFound = true;
            m.deviceCheckPending = false;
            m.deviceCheckTicket = kNoDeviceCheck;
            break;
        case kDeviceNotIdentified:
            // A DTM no longer online (the connect failed, the connection dropped) has nothing left
            // to end. Online, the device stays unaccepted and the user is told why the DTM goes
            // offline.
            if (m.state != kStateOnline)
                return S_FALSE;
            m.deviceCheckTicket = kNoDeviceCheck;
            break;
        default:
            return E_INVALIDARG;
        }
        // Offline first; the worker refuses while it holds a transfer, and goes offline once it
        // has reported it. Without a worker nothing is sent.
        m.worker.SendWorkerEvent(kEventDisconnect, ScopedVariant());
        if (found == kDeviceForeign)
            ShowUnsupportedDeviceWarning(deviceText);
        else
            ShowUnidentifiedDeviceMessage();
        return S_OK;
    });
}

HRESULT Quortex_6620_Revision_2::AskForOnlineUpload(const VARIANT& data)
{
    DtmMembers& m = Members();
    // One upload serves every open view: one asked or running that no stop ends reads for
    // this request too.
    if (m.onlineUploadRunning && !m.onlineUploadStopRequested)
        return S_OK;
    if (m.onlineUploadsAsked > m.onlineUploadsStopped) {
        // Asked, unless the worker has carried out every upload it was given without this DTM
        // seeing it begin (its call here could not be made for want of memory): then none of
        // them will begin, and this request is sent. Where the worker cannot answer, or the
        // counts moved while it did, the asked one stands.
        const unsigned asked = m.onlineUploadsAsked;
        if (m.worker.SendWorkerEvent(kEventOnlineUploadsSettled, ScopedVariant()) != S_OK ||
            m.onlineUploadsAsked != asked || m.onlineUploadRunning)
            return S_OK;
        m.onlineUploadsAsked = 0;
        m.onlineUploadsStopped = 0;
    }
    // Without a worker nothing is sent. Counted before it is sent: the upload may begin, or a
    // stop come, while the send waits for the worker.
    if (!m.worker.HasWorker())
        return S_OK;
    // A connection whose device check could not be queued has none yet: it is queued ahead of
    // the upload, whose reads wait for its verdict, as it is for a transfer request.
    if (m.state == kStateOnline && m.deviceCheckPending && m.deviceCheckTicket == kNoDeviceCheck)
        AskForDeviceCheck();
    ++m.onlineUploadsAsked;
    if (FAILED(m.worker.SendWorkerEvent(kEventOnlineParamUpload, data)) && m.onlineUploadsAsked > 0) {
        // Never queued: it would keep every later request waiting for an upload that never comes.
        --m.onlineUploadsAsked;
        m.onlineUploadsStopped = std::min(m.onlineUploadsStopped, m.onlineUploadsAsked);
    }
    return S_OK;
}

HRESULT Quortex_6620_Revision_2::AskForDeviceCheck()
{
    DtmMembers& m = Members();
    // The check's reads carry its ticket, which goes to the worker with the event only; a
    // check begun later takes the reads of this one off the device.
    const bool wasPending = m.deviceCheckPending;
    const ULONG previous = m.deviceCheckTicket;
    m.deviceCheckPending = true;
    const ULONG ticket = NewDeviceCheckTicket();
    // A check that was never queued (no worker, or memory ran out) is taken back, unless another
    // began while the send waited: its ticket would wait for a verdict that never comes, and
    // the connection's device stay unaccepted. A connection left without a check gets one
    // with the next transfer or upload asked of it.
    if (FAILED(m.worker.SendWorkerEvent(kEventIdentifyDevice, ScopedVariant(ticket))) && m.deviceCheckTicket == ticket) {
        m.deviceCheckPending = wasPending;
        m.deviceCheckTicket = previous;
    }
    return S_OK;
}

ULONG Quortex_6620_Revision_2::NewDeviceCheckTicket()
{
    DtmMembers& m = Members();
    // Drawn, not counted: a counted ticket is one any caller knows (every DTM's first check
    // would carry 1), and a read with it would pass for the check's. Never none, never the
    // last check's.
    GUID drawn{};
    ULONG ticket = SUCCEEDED(CoCreateGuid(&drawn)) ? static_cast<ULONG>(drawn.Data1) : m.lastDeviceCheckTicket + 1;
    while (ticket == kNoDeviceCheck || ticket == m.lastDeviceCheckTicket)
        ++ticket;
    m.lastDeviceCheckTicket = ticket;
    m.deviceCheckTicket = ticket;
    return ticket;
}

HRESULT Quortex_6620_Revision_2::ShowUnsupportedDeviceWarning(const VARIANT& deviceText)
{
    if (deviceText.vt != VT_BSTR || QueryDtm<IParameterAccess2>(Identity()) == nullptr)
        return E_FAIL;
    ModuleResources();  // the module's string table, registered on first use
    ScopedBstr format;
    const HRESULT hr = GetUserMessage(kMessageUnsupportedDevice, format.Receive(), Identity());
    if (FAILED(hr))
        return hr;
    const std::u16string_view device(deviceText.bstrVal == nullptr ? u"" : deviceText.bstrVal,
                                     SysStringLen(deviceText.bstrVal));
    return ShowConnectingMessage(InsertDeviceText(format.View(), device));
}

HRESULT Quortex_6620_Revision_2::ShowUnidentifiedDeviceMessage()
{
    if (QueryDtm<IParameterAccess2>(Identity()) == nullptr)
        return E_FAIL;
    ModuleResources();
    ScopedBstr text;
    const HRESULT hr = GetUserMessage(kMessageDeviceNotIdentified, text.Receive(), Identity());
    return FAILED(hr) ? hr : ShowConnectingMessage(std::u16string(text.View()));
}

HRESULT Quortex_6620_Revision_2::ShowConnectingMessage(const std::u16string& message)
{
    ScopedBstr title;
    const HRESULT hr = GetUserMessage(kMessageConnectingTitle, title.Receive(), Identity());
    if (FAILED(hr))
        return hr;
    const ScopedBstr text(message);
    if (auto services = QueryDtm<IUserInterfaceServices>(Identity())) {
        LONG button = 0;
        services->ShowUserMessage(text.Get(), title.Get(), ScopedVariant(kWarningStyle), &button);
    }
    return S_OK;
}

}  // namespace k7140
