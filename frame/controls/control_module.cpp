// The module of the frame's outside controls: an in-process server the frame registers
// beside the DTM's, with the four entry points of one.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "controls/outside_controls.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IStatusBar.h"
#include "interfaces/OutsideControlClasses.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_object.h"
#include "platform/registry/registrar.h"
#include "platform/registry/registry_store.h"

namespace frame_controls {
namespace {

const ControlClass kClasses[] = {
    {&CLSID_InformationGrid, u"Parameter Grid", nullptr, &CreateInformationGrid},
    {&CLSID_TableViewGrid, u"Table Parameter Grid", nullptr, &CreateTableViewGrid},
    {&CLSID_TrendChart, u"Trend Chart", nullptr, &CreateTrendChart},
    {&CLSID_BarDisplay, u"Bar Display", nullptr, &CreateBarDisplay},
    {&CLSID_BitList, u"Bit List", nullptr, &CreateBitList},
    {&CLSID_FdtStatusBarCtrl, u"FdtStatusBarCtrl Control", kStatusBarProgId, &CreateStatusBar},
    {&CLSID_KeyboardHook, u"KeyboardHook Class", nullptr, &CreateKeyboardHook},
};

class ControlFactory : public ModuleLockingClassFactory {
public:
    explicit ControlFactory(Creator create) : create_(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return create_(riid, object);
    }

private:
    Creator create_;
};

std::u16string ModulePath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
    return Utf8ToWide(error ? std::string(info.dli_fname) : absolute.string());
}

std::u16string ClassIdText(REFCLSID clsid)
{
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(clsid, &text)))
        return {};
    std::u16string result(text);
    CoTaskMemFree(text);
    return result;
}

// The class's registry script: its class id with the module as its in-process server, and
// its ProgID when it has one.
std::u16string ScriptOf(const ControlClass& entry)
{
    const std::u16string clsid = ClassIdText(*entry.clsid);
    std::u16string script = u"HKCR\n{\n";
    if (entry.progId != nullptr)
        script += std::u16string(u"    ") + entry.progId + u" = s '" + entry.name + u"'\n    {\n        CLSID = s '" +
                  clsid + u"'\n    }\n";
    script += u"    NoRemove CLSID\n    {\n        ForceRemove " + clsid + u" = s '" + entry.name +
              u"'\n        {\n            InprocServer32 = s '%MODULE%'\n            {\n"
              u"                val ThreadingModel = s 'Apartment'\n            }\n        }\n    }\n}\n";
    return script;
}

HRESULT UpdateRegistry(bool doRegister)
{
    const std::u16string module = ModulePath();
    if (module.empty())
        return SELFREG_E_CLASS;
    RegistryTransaction transaction;
    for (const ControlClass& entry : kClasses) {
        CRegObject registrar;
        registrar.AddReplacement(u"MODULE", module.c_str());
        const std::u16string script = ScriptOf(entry);
        const HRESULT hr = doRegister ? registrar.StringRegister(script.c_str()) : registrar.StringUnregister(script.c_str());
        if (doRegister && FAILED(hr))
            return hr;
    }
    // A registry file that does not take the changes is a failed registration, or a failed
    // unregistration; keys that are gone already change nothing.
    const LONG written = transaction.Commit();
    return written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
}

}  // namespace
}  // namespace frame_controls

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    for (const frame_controls::ControlClass& entry : frame_controls::kClasses)
        if (*entry.clsid == clsid) {
            auto* factory = new frame_controls::ControlFactory(entry.create);
            factory->AddRef();
            const HRESULT hr = factory->QueryInterface(riid, object);
            factory->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() { return ModuleLockCount().load() == 0 ? S_OK : S_FALSE; }

HRESULT DllRegisterServer() { return frame_controls::UpdateRegistry(true); }

HRESULT DllUnregisterServer() { return frame_controls::UpdateRegistry(false); }

}  // extern "C"
