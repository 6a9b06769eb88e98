// The module's four entry points, with C linkage as an in-process COM server exports them.
#include "platform/com/class_factory.h"
#include "platform/com/com_object.h"

extern "C" {

HRESULT DllGetClassObject(REFCLSID, REFIID, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow()
{
    return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer()
{
    return S_OK;
}

HRESULT DllUnregisterServer()
{
    return S_OK;
}

}  // extern "C"
