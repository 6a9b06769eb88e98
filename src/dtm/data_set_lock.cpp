#include "dtm/data_set_lock.h"

#include <utility>

#include "dataset/parameter_context.h"
#include "dataset/toolkit_messages.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_part.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr LONG kUnlockFailedMessage = 2004;
constexpr LONG kNotifyEditable = 9994;

ScopedBstr SystemTagOf(const DtmMembers& m) { return ScopedBstr(m.systemTag.value_or(std::u16string())); }

// A call to the frame that throws (its loop runs the DTM's code) leaves no request or give-back
// marked on its way, which would hold every later one back: the lock is as it was before.
class CallOnItsWay {
public:
    CallOnItsWay(DataSetLock& lock, DataSetLock onItsWay, DataSetLock before)
        : lock_(lock), onItsWay_(onItsWay), before_(before)
    {
        lock_ = onItsWay;
    }
    ~CallOnItsWay()
    {
        if (lock_ == onItsWay_)
            lock_ = before_;
    }
    CallOnItsWay(const CallOnItsWay&) = delete;
    CallOnItsWay& operator=(const CallOnItsWay&) = delete;

private:
    DataSetLock& lock_;
    const DataSetLock onItsWay_, before_;
};

}  // namespace

HRESULT DtmPart::BringDataSetLockToHolders(RefusedGiveBack refused)
{
    DtmMembers& m = Members();
    // A grant the views could not be told of for memory: the lock goes back and this answers.
    HRESULT untold = S_OK;
    // Each call to the frame runs the frame's loop, where holders come and go: after each the
    // lock is decided again, until it is what they need or the frame has said no.
    for (;;) {
        const bool wanted = DataSetLockHasHolder(m, DataSetLockCount());
        switch (m.dataSetLock) {
        case DataSetLock::Asking:
        case DataSetLock::GivingBack:
            // The call on its way decides again once the frame has answered it: a request made
            // during a give-back is asked after it, never inside the frame's UnlockDataSet.
            return S_OK;
        case DataSetLock::Free: {
            if (!wanted || m.lockedByFrame)
                return S_OK;
            if (m.container == nullptr)
                return E_UNEXPECTED;
            const ScopedBstr tag = SystemTagOf(m);
            const CallOnItsWay asking(m.dataSetLock, DataSetLock::Asking, DataSetLock::Free);
            m.unlockHeardWhileAsking = false;
            VARIANT_BOOL granted = VARIANT_FALSE;
            const ComPtr<IFdtContainer> container = m.container;
            const HRESULT hr = container->LockDataSet(tag.Get(), &granted);
            m.dataSetLock = SUCCEEDED(hr) && granted != VARIANT_FALSE ? DataSetLock::Held : DataSetLock::Free;
            if (m.dataSetLock == DataSetLock::Held && m.state == kDtmStateReleased)
                m.releasedOwesGiveBack = true;
            // The frame said meanwhile that the data set is free: its answer may be older than
            // that, so a refusal or a failure is not the last word.
            const bool freedMeanwhile = std::exchange(m.unlockHeardWhileAsking, false);
            // The views that count for the lock asked with this request, also those that asked
            // while it was on its way: its answer tells them whether they may edit, and a
            // failure is a refusal.
            HRESULT told = S_OK;
            if (DataSetLockCount() != 0)
                told = ViewsMayEdit(m) ? TellUserInterfacesEditable(Identity()) : TellUserInterfacesNotEditable(Identity());
            // Views not told that they may edit stay read-only under a lock they cannot use: it
            // goes back, and the request fails as if the frame had failed it.
            if (ViewsMayEdit(m) && IsMemoryFailure(told)) {
                untold = told;
                continue;
            }
            if (m.dataSetLock == DataSetLock::Held || freedMeanwhile)
                continue;
            return FAILED(hr) ? hr : S_OK;
        }
        case DataSetLock::Held: {
            if ((wanted && untold == S_OK) || (m.state == kDtmStateReleased && !m.releasedOwesGiveBack))
                return S_OK;
            if (m.container == nullptr)
                return E_UNEXPECTED;
            const ScopedBstr tag = SystemTagOf(m);
            // Views the release has closed, which the frame has not let go yet, no longer edit.
            if (DataSetLockCount() != 0)
                TellUserInterfacesNotEditable(Identity());
            const CallOnItsWay givingBack(m.dataSetLock, DataSetLock::GivingBack, DataSetLock::Held);
            m.releasedOwesGiveBack = false;
            VARIANT_BOOL unlocked = VARIANT_FALSE;
            const ComPtr<IFdtContainer> container = m.container;
            const HRESULT hr = container->UnlockDataSet(tag.Get(), &unlocked);
            if (FAILED(hr)) {
                // The lock stays with the DTM until the next holder lets go or the DTM is
                // released; a release that found this give-back on its way makes its own now.
                m.dataSetLock = DataSetLock::Held;
                if (std::exchange(m.giveBackOwed, false)) {
                    m.releasedOwesGiveBack = true;
                    continue;
                }
                // A view that asked while the give-back was on its way edits under the lock.
                if (DataSetLockCount() != 0 && ViewsMayEdit(m))
                    TellUserInterfacesEditable(Identity());
                return hr;
            }
            // From the frame's answer on the DTM no longer holds the lock, whatever it said.
            m.dataSetLock = DataSetLock::Free;
            m.giveBackOwed = false;
            if (unlocked == VARIANT_FALSE && refused == RefusedGiveBack::Reported) {
                ScopedBstr message;
                GetToolkitMessage(Identity(), kUnlockFailedMessage, message.Receive());
                ReportText(m, message.View());
            }
            if (FAILED(untold))
                return untold;
            continue;
        }
        }
    }
}

HRESULT TellUserInterfacesNotEditable(IUnknown* identity)
{
    if (auto services = QueryDtm<IUserInterfaceServices>(identity))
        return services->BroadcastNotification(ScopedVariant(kNotifyEditable), ScopedVariant(false));
    return S_OK;
}

HRESULT TellUserInterfacesEditable(IUnknown* identity)
{
    auto services = QueryDtm<IUserInterfaceServices>(identity);
    if (!services)
        return S_OK;
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = 1;
    ScopedVariant editable;
    editable.Reset(flag);
    return services->BroadcastNotification(ScopedVariant(kNotifyEditable), editable);
}

}  // namespace k7140
