#include "platform/com/com_init.h"

namespace {

struct ThreadComState {
    ULONG joins = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadComState threadState;

constexpr DWORD kModelMask = COINIT_APARTMENTTHREADED;

}  // namespace

HRESULT CoInitializeEx(void*, DWORD coInit)
{
    const DWORD model = coInit & kModelMask;
    if (threadState.joins > 0) {
        if (threadState.model != model)
            return RPC_E_CHANGED_MODE;
        ++threadState.joins;
        return S_FALSE;
    }
    threadState.model = model;
    threadState.joins = 1;
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (threadState.joins > 0)
        --threadState.joins;
}

HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier)
{
    if (type == nullptr || qualifier == nullptr)
        return E_INVALIDARG;
    *qualifier = APTTYPEQUALIFIER_NONE;
    if (threadState.joins == 0) {
        *type = APTTYPE_CURRENT;
        return CO_E_NOTINITIALIZED;
    }
    *type = threadState.model == COINIT_APARTMENTTHREADED ? APTTYPE_STA : APTTYPE_MTA;
    return S_OK;
}
