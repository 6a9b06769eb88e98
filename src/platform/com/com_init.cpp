#include "platform/com/com_init.h"

#include "platform/com/apartment_internal.h"
#include "platform/system/threads.h"

namespace {

// A thread in the single-threaded model has its apartment from its first CoInitialize to
// its last CoUninitialize (or to its end, when it never balances them).
struct ThreadComState {
    ULONG joins = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
    std::shared_ptr<com_apartment::Apartment> apartment;

    ~ThreadComState()
    {
        if (apartment != nullptr)
            com_apartment::CloseApartment(std::move(apartment));
    }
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
    if (model == COINIT_APARTMENTTHREADED)
        threadState.apartment = com_apartment::OpenApartment(GetCurrentThreadId());
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (threadState.joins > 0 && --threadState.joins == 0 && threadState.apartment != nullptr)
        com_apartment::CloseApartment(std::move(threadState.apartment));
}

std::shared_ptr<com_apartment::Apartment> com_apartment::Current()
{
    return threadState.apartment;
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
