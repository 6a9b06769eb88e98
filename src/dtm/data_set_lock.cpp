#include "dtm/data_set_lock.h"

#include "dataset/parameter_context.h"
#include "dataset/toolkit_messages.h"
#include "dtm/diagnostic_reporter.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

constexpr LONG kUnlockFailedMessage = 2004;
constexpr LONG kNotifyEditable = 9994;

}  // namespace

HRESULT ReturnDataSetLock(DtmMembers& m, BSTR systemTag, VARIANT_BOOL* unlocked)
{
    *unlocked = VARIANT_FALSE;
    if (m.container == nullptr)
        return E_UNEXPECTED;
    m.lockHeld = false;
    const HRESULT hr = m.container->UnlockDataSet(systemTag, unlocked);
    if (FAILED(hr))
        m.lockHeld = true;
    return hr;
}

HRESULT GiveBackDataSetLock(DtmMembers& m, IUnknown* identity, BSTR systemTag)
{
    VARIANT_BOOL unlocked = VARIANT_FALSE;
    const HRESULT hr = ReturnDataSetLock(m, systemTag, &unlocked);
    if (FAILED(hr))
        return hr;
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
    m.lockRequestShared = false;
    const HRESULT hr = m.container->LockDataSet(systemTag, granted);
    m.lockAsked = false;
    return hr;
}

void TellUserInterfacesNotEditable(IUnknown* identity)
{
    if (auto services = QueryDtm<IUserInterfaceServices>(identity))
        services->BroadcastNotification(ScopedVariant(kNotifyEditable), ScopedVariant(false));
}

void TellUserInterfacesEditable(IUnknown* identity)
{
    auto services = QueryDtm<IUserInterfaceServices>(identity);
    if (!services)
        return;
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = 1;
    ScopedVariant editable;
    editable.Reset(flag);
    services->BroadcastNotification(ScopedVariant(kNotifyEditable), editable);
}

}  // namespace k7140
