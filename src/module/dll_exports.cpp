// The module's four entry points, with C linkage as an in-process COM server exports them.
#include "module/object_map.h"
#include "module/registration.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"

extern "C" {

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return ComBoundary([&]() -> HRESULT {
        return k7140::GetModuleClassObject(rclsid, riid, ppv);
    }, ppv);
}

HRESULT DllCanUnloadNow()
{
    return ComBoundary([&]() -> HRESULT {
        return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
    });
}

HRESULT DllRegisterServer()
{
    return ComBoundary([&]() -> HRESULT {
        return k7140::RegisterModule();
    });
}

// A removal succeeds whatever it could not remove, but where memory ran out.
HRESULT DllUnregisterServer()
{
    return ComBoundaryAnswering(E_OUTOFMEMORY, S_OK, [&]() -> HRESULT {
        return k7140::UnregisterModule();
    });
}

}  // extern "C"
