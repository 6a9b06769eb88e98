#include "dtm/cyclic_reads.h"

#include <algorithm>
#include <vector>

#include "interfaces/IParameterAccess.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/notification_array.h"

namespace k7140 {
namespace {

// The analog inputs' OUT read records, with the target-mode parameter that decides whether
// they are read and the value parameter shown instead.
struct ManualModeRow {
    ULONG readRecord;
    ULONG targetMode;
    ULONG outValue;
};
constexpr ManualModeRow kManualModeRows[] = {
    {869, 850, 868},  // ___R_read_func1_OUT_VALUE, func1_TARGET_MODE, func1_OUT_VALUE
    {987, 968, 986},  // ___R_read_func2_OUT_VALUE, func2_TARGET_MODE, func2_OUT_VALUE
};
// The PA block mode MAN, as the data set holds it (VT_UI1).
constexpr BYTE kModeManual = 0x10;
constexpr LONG kNotificationShowParameter = 9986;

}  // namespace

void CyclicReads::Add(ULONG parameterId, ULONG periodMs)
{
    auto found = subscriptions_.find(parameterId);
    if (found == subscriptions_.end()) {
        subscriptions_.emplace(parameterId, CyclicSubscription{parameterId, periodMs, periodMs, false, 1});
        return;
    }
    Lower(parameterId, periodMs);
    ++found->second.referenceCount;
}

HRESULT CyclicReads::Remove(ULONG parameterId)
{
    auto found = subscriptions_.find(parameterId);
    if (found == subscriptions_.end())
        return E_FAIL;
    // A period lowered by an earlier subscriber stays until the last one leaves.
    if (--found->second.referenceCount == 0)
        subscriptions_.erase(found);
    return S_OK;
}

HRESULT CyclicReads::Lower(ULONG parameterId, ULONG periodMs)
{
    auto found = subscriptions_.find(parameterId);
    if (found == subscriptions_.end())
        return E_FAIL;
    CyclicSubscription& subscription = found->second;
    if (periodMs < subscription.periodMs) {
        subscription.periodMs = periodMs;
        subscription.remainingMs = std::min(subscription.remainingMs, periodMs);
    }
    return S_OK;
}

void CyclicReads::ResetBusy(ULONG parameterId) { SetBusy(parameterId, false); }

void CyclicReads::SetBusy(ULONG parameterId, bool busy)
{
    auto found = subscriptions_.find(parameterId);
    if (found != subscriptions_.end())
        found->second.busy = busy;
}

const CyclicSubscription* CyclicReads::Find(ULONG parameterId) const
{
    auto found = subscriptions_.find(parameterId);
    return found == subscriptions_.end() ? nullptr : &found->second;
}

void CyclicReads::Run(DWORD elapsedMs, IStateControl* dtm)
{
    if (dtm == nullptr)
        return;
    // Every call into the DTM may add or remove subscriptions (a page that stops reading while
    // it is told): the walk goes over the ids as they were and looks each one up again.
    std::vector<ULONG> ids;
    ids.reserve(subscriptions_.size());
    for (const auto& entry : subscriptions_)
        ids.push_back(entry.first);
    for (const ULONG id : ids) {
        auto found = subscriptions_.find(id);
        if (found == subscriptions_.end())
            continue;
        CyclicSubscription& subscription = found->second;
        if (subscription.remainingMs > elapsedMs) {
            subscription.remainingMs -= elapsedMs;
            continue;
        }
        if (subscription.busy) {
            subscription.remainingMs = 0;  // due again: read at the first tick after the result
            continue;
        }
        // The full period from now, not corrected by the tick's overshoot.
        subscription.remainingMs = subscription.periodMs;
        // Asking the proxy is a call out: the subscription may be gone after it.
        auto access = AskFor<IParameterAccess2>(dtm);
        if (access == nullptr || Find(id) == nullptr)
            continue;
        SetBusy(id, true);
        if (RefreshInsteadOfRead(id, dtm)) {
            SetBusy(id, false);
            continue;
        }
        VARIANT_BOOL started = VARIANT_FALSE;
        const HRESULT hr = access->ReadDeviceParameter(ScopedVariant(id), &started);
        // A read that did not start is due again after one period; one that started stays
        // busy until its result (which may already have come, inline).
        if (FAILED(hr) || started != VARIANT_TRUE)
            SetBusy(id, false);
    }
}

bool CyclicReads::RefreshInsteadOfRead(ULONG parameterId, IUnknown* dtm)
{
    const auto row = std::find_if(std::begin(kManualModeRows), std::end(kManualModeRows),
                                  [parameterId](const ManualModeRow& r) { return r.readRecord == parameterId; });
    if (row == std::end(kManualModeRows))
        return false;
    auto access = AskFor<IParameterAccess2>(dtm);
    ScopedVariant mode;
    if (access == nullptr || FAILED(access->GetParameterValue(ScopedVariant(row->targetMode), mode.Receive())) ||
        mode.type() != VT_UI1 || mode.Get().bVal != kModeManual)
        return false;
    ScopedVariant value;
    if (FAILED(access->GetParameterValue(ScopedVariant(row->outValue), value.Receive())))
        return true;
    auto services = AskFor<IUserInterfaceServices>(dtm);
    ScopedVariant data;
    if (services != nullptr && SUCCEEDED(MakeNotificationArray(ScopedVariant(row->outValue), value, data.Receive())))
        services->BroadcastNotification(ScopedVariant(kNotificationShowParameter), data);
    return true;
}

}  // namespace k7140
