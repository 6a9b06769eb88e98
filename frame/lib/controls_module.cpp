#include "lib/controls_module.h"

#include <dlfcn.h>

#include <cstdlib>

namespace frame {

std::string ControlsModulePath()
{
    const char* configured = std::getenv("K7140_CONTROLS_MODULE");
    return configured != nullptr && *configured != '\0' ? configured : K7140_CONTROLS_MODULE_PATH;
}

HRESULT RegisterOutsideControls(const std::string& path)
{
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    const HRESULT hr = entry != nullptr ? entry() : CO_E_ERRORINDLL;
    ::dlclose(module);
    return hr;
}

}  // namespace frame
