#include "lib/channel_components.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <set>

namespace frame {

namespace {

HRESULT CallEntryPoint(const std::string& modulePath, const char* entryPoint)
{
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return CO_E_DLLNOTFOUND;
    auto function = reinterpret_cast<HRESULT (*)()>(::dlsym(module, entryPoint));
    const HRESULT hr = function == nullptr ? CO_E_ERRORINDLL : function();
    ::dlclose(module);
    return hr;
}

}  // namespace

HRESULT RegisterChannelComponents(const std::string& modulePath)
{
    return CallEntryPoint(modulePath, "DllRegisterServer");
}

HRESULT UnregisterChannelComponents(const std::string& modulePath)
{
    return CallEntryPoint(modulePath, "DllUnregisterServer");
}

HRESULT RegisterChannelComponentsOnce()
{
    static std::mutex mutex;
    static std::set<std::string> registered;
    const char* file = std::getenv("K7140_REGISTRY");
    const std::string key = file != nullptr ? file : "";
    std::lock_guard<std::mutex> lock(mutex);
    if (registered.count(key) != 0)
        return S_OK;
    const HRESULT hr = RegisterChannelComponents();
    if (SUCCEEDED(hr))
        registered.insert(key);
    return hr;
}

}  // namespace frame
