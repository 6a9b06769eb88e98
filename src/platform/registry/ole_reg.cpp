/*
 * Looks up a class's user type name in HKEY_CLASSES_ROOT and returns it as CoTaskMemAlloc text.
 * The class key must open, or the class counts as not registered. The short and application forms
 * try their AuxUserType subkey first; every form falls back to the key's default value. Running
 * out of memory while reading is reported as E_OUTOFMEMORY.
 */
#include "platform/registry/ole_reg.h"

#include <string>

#include "platform/com/com_boundary.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"

HRESULT OleRegGetUserType(REFCLSID clsid, DWORD form, LPOLESTR* userType)
{
    return ComBoundary([&]() -> HRESULT {
        if (userType == nullptr)
            return E_INVALIDARG;
        *userType = nullptr;
        const std::u16string classKey = u"CLSID\\" + GuidText(clsid);
        const RegistryLookup lookup;
        // A non-zero result means the open failed; every failure other than lack of memory counts
        // as an unregistered class. key closes at the end of the if.
        if (ScopedHkey key; const LONG opened = RegOpenKeyEx(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, key.Receive()))
            return opened == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : REGDB_E_CLASSNOTREG;

        std::u16string name;
        bool found = false;
        // USERCLASSTYPE_FULL and any other form value go straight to the default value.
        if (form == USERCLASSTYPE_SHORT || form == USERCLASSTYPE_APPNAME) {
            const std::u16string aux = classKey + (form == USERCLASSTYPE_SHORT ? u"\\AuxUserType\\2" : u"\\AuxUserType\\3");
            const LONG read = RegReadText(HKEY_CLASSES_ROOT, aux.c_str(), nullptr, name);
            if (read == ERROR_NOT_ENOUGH_MEMORY)
                return E_OUTOFMEMORY;
            // An empty auxiliary name counts as missing and falls back to the full name.
            found = read == ERROR_SUCCESS && !name.empty();
        }
        if (!found) {
            const LONG read = RegReadText(HKEY_CLASSES_ROOT, classKey.c_str(), nullptr, name);
            if (read == ERROR_NOT_ENOUGH_MEMORY)
                return E_OUTOFMEMORY;
            if (read != ERROR_SUCCESS || name.empty())
                return REGDB_E_READREGDB;
        }

        // One extra OLECHAR for the terminating NUL, which is copied along with the text; the
        // caller frees the result with CoTaskMemFree.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        if (out == nullptr)
            return E_OUTOFMEMORY;
        std::char_traits<char16_t>::copy(out, name.c_str(), name.size() + 1);
        *userType = out;
        return S_OK;
    }, userType);
}
