// IServiceCommand: the small services the DTM's parts, its worker and its user interfaces ask
// of the DTM, one numbered command each. The device class handles its own commands (11 and
// 25 to 28) and passes the others here.
#include <memory>

#include "dtm/cyclic_read_registration.h"
#include "dtm/data_set_lock.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "dtm/worker_events.h"
#include "dtm/worker_request_record.h"
#include "dtm/worker_variants.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {
namespace {

enum ServiceCommand : ULONG {
    kCommandRegisterCyclicReads = 1,
    kCommandEndCyclicReads = 2,
    kCommandRefreshCyclicReads = 3,
    kCommandLockDataSet = 4,
    kCommandReport = 16,
    kCommandFunctionFinished = 17,
    kCommandProgress = 18,
    kCommandChannelFunctionChanged = 19,
    kCommandTransferStop = 48,
};

// The host command that asks a user interface for its cyclic reads.
constexpr LONG kHostCommandCyclicReads = 32;
// The three elements of command 18's data: text (VT_BSTR), percent (VT_I4), show (VT_BOOL).
HRESULT ReadProgressArgs(const VARIANT& data, ScopedBstr* title, SHORT* percent, VARIANT_BOOL* show)
{
    if (data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr || SafeArrayGetDim(data.parray) != 1 ||
        data.parray->rgsabound[0].cElements != 3)
        return E_FAIL;
    const LONG lower = data.parray->rgsabound[0].lLbound;
    ScopedVariant elements[3];
    for (LONG i = 0; i < 3; ++i) {
        LONG index = lower + i;
        if (FAILED(SafeArrayGetElement(data.parray, &index, elements[i].Receive())))
            return E_FAIL;
    }
    if (elements[0].type() != VT_BSTR || elements[1].type() != VT_I4 || elements[2].type() != VT_BOOL)
        return E_FAIL;
    title->Reset(SysAllocStringLen(elements[0].Get().bstrVal, SysStringLen(elements[0].Get().bstrVal)));
    *percent = static_cast<SHORT>(elements[1].Get().lVal);
    *show = elements[2].Get().boolVal != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace

HRESULT DtmStatePart::ExecuteCommand(VARIANT commandArgument, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG command = 0;
        HRESULT hr = VariantToULong(commandArgument, &command);
        if (FAILED(hr))
            return hr;
        DtmMembers& m = Members();
        switch (command) {
        case kCommandRegisterCyclicReads:
        case kCommandEndCyclicReads:
        case kCommandRefreshCyclicReads:
            return RegisterCyclicReads(command, data);
        case kCommandLockDataSet:
            return LockDataSetForUserInterface();
        case kCommandReport:
        case kCommandFunctionFinished:
        case kCommandChannelFunctionChanged: {
            ScopedBstr text;
            if (FAILED(hr = VariantToBstr(&data, text.Receive())))
                return hr;
            if (command == kCommandReport)
                ReportText(m, text.View());  // reported as it is, never as a format
            else
                m.worker.SendWorkerEvent(command == kCommandFunctionFinished ? kEventUserInterfaceClosed
                                                                             : kEventChannelFunctionChanged,
                                         ScopedVariant(text.View()));
            return S_OK;
        }
        case kCommandProgress: {
            ScopedBstr title;
            SHORT percent = 0;
            VARIANT_BOOL show = VARIANT_FALSE;
            if (FAILED(hr = ReadProgressArgs(data, &title, &percent, &show)))
                return hr;
            return PostProgress(title.View(), percent, show);
        }
        case kCommandTransferStop: {
            bool stop = false;
            if (FAILED(hr = VariantToBool(data, &stop)))
                return hr;
            m.transferStopRequested = stop;
            return S_OK;
        }
        default:
            return S_FALSE;
        }
    });
}

HRESULT DtmStatePart::SendWorkerArchive(ULONG code, ArchiveRecord& record)
{
    ScopedVariant data;
    const HRESULT hr = SaveRecordToVariant(record, data.Receive());
    return FAILED(hr) ? hr : Members().worker.SendWorkerEvent(code, data);
}

HRESULT DtmStatePart::FindOpenUserInterface(BSTR invokeId, IUnknown** userInterface)
{
    auto registry = Query<IUserInterfaceRegistry>();
    if (registry == nullptr)
        return E_FAIL;
    const LONG index = registry->FindRegisteredUserInterface(invokeId);
    if (index < 0)
        return E_FAIL;
    ScopedBstr id;
    ScopedBstr functionCall;
    LONG functionId = 0;
    LONG flags = 0;
    return registry->GetRegisteredUserInterface(index, id.Receive(), functionCall.Receive(), &functionId,
                                                userInterface, &flags);
}

HRESULT DtmStatePart::RegisterCyclicReads(ULONG command, const VARIANT& data)
{
    ScopedBstr key;
    HRESULT hr = VariantToBstr(&data, key.Receive());
    if (FAILED(hr))
        return hr;
    // A registration of the same user interface served while this one asks it or tells the
    // worker (its reads ended, or asked for again) is the later one, and ends this one.
    DtmMembers& m = Members();
    const std::u16string id(key.View());
    const ULONG round = ++m.lastSubscriptionRound;
    m.subscriptionRounds[id] = round;
    const auto superseded = [&m, &id, round] {
        const auto latest = m.subscriptionRounds.find(id);
        return latest == m.subscriptionRounds.end() || latest->second != round;
    };
    std::vector<SubscribedRead> wanted;
    if (command != kCommandEndCyclicReads) {
        ComPtr<IUnknown> userInterface;
        if (FAILED(hr = FindOpenUserInterface(key.Get(), userInterface.GetAddressOf())))
            return hr;
        ComPtr<IPageCommands> commands;
        if (userInterface == nullptr || FAILED(userInterface.As(&commands)) || commands == nullptr)
            return E_FAIL;
        ScopedVariant answer;
        if (FAILED(hr = commands->ExecuteCommand(ScopedVariant(kHostCommandCyclicReads), answer.Receive())))
            return hr;
        if (FAILED(hr = ReadSubscribedReads(answer, &wanted)))
            return hr;
        if (superseded())
            return S_OK;
    }
    // Each change is made to the table as the worker is told of it, so that the table is what
    // the worker holds whenever calls are served.
    const auto entry = m.subscriptions.find(id);
    std::vector<SubscribedRead> current = entry != m.subscriptions.end() ? entry->second : std::vector<SubscribedRead>();
    std::vector<std::pair<ULONG, SubscribedRead>> changes;
    ReconcileSubscribedReads(current, wanted,
                             [&changes](ULONG code, const SubscribedRead& read) { changes.emplace_back(code, read); });
    for (const auto& [code, read] : changes) {
        if (superseded())
            return S_OK;
        std::vector<SubscribedRead>& reads = m.subscriptions[id];
        ApplySubscribedReadChange(reads, code, read);
        if (reads.empty())
            m.subscriptions.erase(id);
        CyclicReadRecord record(read.parameterId, read.periodMs);
        SendWorkerArchive(code, record);  // carried out at once by the worker; not looked at
    }
    if (!superseded())
        m.subscriptionRounds.erase(id);
    return S_OK;
}

HRESULT DtmStatePart::LockDataSetForUserInterface()
{
    DtmMembers& m = Members();
    // Asked for already, the frame's answer on its way: that answer is this view's too. Being
    // given back: the view's request is asked once the give-back has returned. Held: the view
    // edits under it.
    if (m.dataSetLock != DataSetLock::Free)
        return S_OK;
    // Locked by another holder: every open user interface becomes read-only.
    if (m.lockedByFrame) {
        TellUserInterfacesNotEditable(Identity());
        return S_OK;
    }
    if (m.container == nullptr)
        return E_FAIL;
    // A refusal, or a failure, makes every open user interface read-only.
    return BringDataSetLockToHolders();
}

}  // namespace k7140
