// The module's four entry points, with C linkage as an in-process COM server exports them.
#include "module/object_map.h"
#include "module/registration.h"
#include "platform/com/com_object.h"

extern "C" {

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return k7140::GetModuleClassObject(rclsid, riid, ppv);
}

HRESULT DllCanUnloadNow()
{
    return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer()
{
    return k7140::RegisterModule();
}

HRESULT DllUnregisterServer()
{
    return k7140::UnregisterModule();
}

}  // extern "C"
