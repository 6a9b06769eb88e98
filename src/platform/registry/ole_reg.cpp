#include "platform/registry/ole_reg.h"

#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"

HRESULT OleRegGetUserType(REFCLSID clsid, DWORD form, LPOLESTR* userType)
{
    if (userType == nullptr)
        return E_INVALIDARG;
    *userType = nullptr;
    const std::u16string classKey = u"CLSID\\" + GuidText(clsid);
    const RegistryLookup lookup;
    if (ScopedHkey key; RegOpenKeyEx(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;

    std::u16string name;
    bool found = false;
    if (form == USERCLASSTYPE_SHORT || form == USERCLASSTYPE_APPNAME) {
        const std::u16string aux = classKey + (form == USERCLASSTYPE_SHORT ? u"\\AuxUserType\\2" : u"\\AuxUserType\\3");
        found = RegReadText(HKEY_CLASSES_ROOT, aux.c_str(), nullptr, name) == ERROR_SUCCESS && !name.empty();
    }
    if (!found && (RegReadText(HKEY_CLASSES_ROOT, classKey.c_str(), nullptr, name) != ERROR_SUCCESS || name.empty()))
        return REGDB_E_READREGDB;

    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (out == nullptr)
        return E_OUTOFMEMORY;
    std::char_traits<char16_t>::copy(out, name.c_str(), name.size() + 1);
    *userType = out;
    return S_OK;
}
