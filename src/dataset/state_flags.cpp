#include "dataset/state_flags.h"

#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/notification_array.h"

namespace k7140 {

HRESULT BroadcastParameterNotification(IUnknown* dtm, ULONG code, VARTYPE codeType, ULONG id, const VARIANT& value)
{
    auto services = QueryDtm<IUserInterfaceServices>(dtm);
    if (!services)
        return S_OK;
    ScopedVariant idValue(id);
    ScopedVariant data;
    const HRESULT hr = MakeNotificationArray(idValue.Get(), value, data.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant codeValue(static_cast<LONG>(code), codeType);
    return services->BroadcastNotification(codeValue.Get(), data.Get());
}

HRESULT SetParameterStateFlags(ParameterContext& context, ULONG id, DWORD flags)
{
    DataSetRecord* record = LookupRecord(context.data, id);
    if (record == nullptr)
        return E_INVALIDARG;
    record->SetStateFlags(flags);
    // Element 1 carries the new word; receivers read element 0 and fetch the flags.
    ScopedVariant word(static_cast<ULONG>(flags));
    return BroadcastParameterNotification(context.dtm, kNotifyStateFlags, VT_I4, id, word.Get());
}

HRESULT ApplyUserLevelToStateFlags(DataSet& data, LONG userLevel)
{
    for (LONG i = 0; i < data.Count(); ++i) {
        DataSetRecord& record = data.RecordAt(i);
        if (userLevel < record.RequiredUserLevel() && (record.StateFlags() & kFlagEditable) != 0)
            record.SetStateFlags(record.StateFlags() & ~kFlagEditable);
    }
    return S_OK;
}

}  // namespace k7140
