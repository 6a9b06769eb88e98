#include "dtm/data_set_lock.h"

#include "dataset/toolkit_messages.h"
#include "dtm/diagnostic_reporter.h"

namespace k7140 {
namespace {

constexpr LONG kUnlockFailedMessage = 2004;

}  // namespace

HRESULT GiveBackDataSetLock(DtmMembers& m, IUnknown* identity, BSTR systemTag)
{
    if (m.container == nullptr)
        return E_UNEXPECTED;
    m.lockHeld = false;
    VARIANT_BOOL unlocked = VARIANT_FALSE;
    const HRESULT hr = m.container->UnlockDataSet(systemTag, &unlocked);
    if (FAILED(hr)) {
        m.lockHeld = true;
        return hr;
    }
    if (unlocked != VARIANT_TRUE) {
        ScopedBstr message;
        GetToolkitMessage(identity, kUnlockFailedMessage, message.Receive());
        ReportText(m, message.View());
    }
    return S_OK;
}

HRESULT AskForDataSetLock(DtmMembers& m, BSTR systemTag, VARIANT_BOOL* granted)
{
    *granted = VARIANT_FALSE;
    if (m.container == nullptr)
        return E_UNEXPECTED;
    m.lockAsked = true;
    const HRESULT hr = m.container->LockDataSet(systemTag, granted);
    m.lockAsked = false;
    return hr;
}

}  // namespace k7140
