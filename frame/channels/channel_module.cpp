// The entry points of the frame's channel module, an in-process server of its own that the
// frame registers beside a DTM module: the class objects of the channel store and the process
// channel, and the registration of both classes.
#include <dlfcn.h>

#include <filesystem>

#include "channels/channel_store.h"
#include "channels/process_channel.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_factory_base.h"
#include "platform/registry/registrar.h"
#include "platform/registry/registry_store.h"

namespace {

struct ChannelClass {
    const CLSID* clsid;
    const char16_t* description;
    HRESULT (*create)(REFIID riid, void** object);
};

template <class T>
HRESULT Create(REFIID riid, void** object)
{
    return ComObject<T>::CreateInstance(riid, object);
}

constexpr ChannelClass kClasses[] = {
    {&CLSID_ChannelStore, u"K71.40 Frame Channel Store", &Create<frame::ChannelStore>},
    {&CLSID_ProcessChannel, u"K71.40 Frame Process Channel", &Create<frame::ProcessChannel>},
};

class ChannelClassFactory final : public ClassFactoryBase {
public:
    explicit ChannelClassFactory(const ChannelClass& channelClass) : class_(channelClass) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return class_.create(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        ModuleLockCount().fetch_add(lock ? 1 : -1);
        return S_OK;
    }

private:
    const ChannelClass& class_;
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

std::u16string GuidText(REFCLSID clsid)
{
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    return text;
}

HRESULT UpdateRegistry(bool doRegister)
{
    const std::u16string path = ModulePath();
    if (path.empty())
        return SELFREG_E_CLASS;
    RegistryTransaction transaction;
    for (const ChannelClass& channelClass : kClasses) {
        CRegObject registrar;
        registrar.AddReplacement(u"MODULE", path.c_str());
        registrar.AddReplacement(u"CLSID", GuidText(*channelClass.clsid).c_str());
        registrar.AddReplacement(u"DESCRIPTION", channelClass.description);
        static constexpr const char16_t* kScript =
            u"HKCR { NoRemove CLSID { ForceRemove %CLSID% = s '%DESCRIPTION%' "
            u"{ InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' } } } }";
        const HRESULT hr = doRegister ? registrar.StringRegister(kScript) : registrar.StringUnregister(kScript);
        if (FAILED(hr) && doRegister)
            return hr;
    }
    // A registry file that does not take the changes is a failed registration, or a failed
    // unregistration; keys that are gone already change nothing.
    const LONG written = transaction.Commit();
    return written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
}

}  // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    for (const ChannelClass& channelClass : kClasses) {
        if (*channelClass.clsid == rclsid) {
            ComPtr<IClassFactory> factory(new ChannelClassFactory(channelClass));
            return factory->QueryInterface(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow()
{
    return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer()
{
    return UpdateRegistry(true);
}

HRESULT DllUnregisterServer()
{
    return UpdateRegistry(false);
}

}  // extern "C"
