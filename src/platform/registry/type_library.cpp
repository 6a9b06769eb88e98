#include "platform/registry/type_library.h"

#include <string>

#include "platform/com/com_boundary.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"

namespace {

std::u16string Hex(DWORD value)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// "1.0": the version as the registry names it (hexadecimal parts).
std::u16string VersionText(const TypeLibRecord& library)
{
    return Hex(library.majorVersion) + u"." + Hex(library.minorVersion);
}

std::u16string Text(const OLECHAR* text)
{
    return text == nullptr ? std::u16string() : std::u16string(text);
}

}  // namespace

HRESULT RegisterTypeLibRecord(const TypeLibRecord& library, LPCOLESTR path, LPCOLESTR helpDirectory)
{
    return ComBoundary([&]() -> HRESULT {
        if (path == nullptr)
            return E_INVALIDARG;
        const std::u16string libid = GuidText(library.libid);
        const std::u16string versionKey = u"TypeLib\\" + libid + u"\\" + VersionText(library);
        struct Entry {
            std::u16string key;
            const char16_t* name;
            std::u16string text;
        };
        std::vector<Entry> entries = {
            {versionKey, nullptr, Text(library.helpString)},
            {versionKey + u"\\" + Hex(library.lcid) + u"\\win32", nullptr, path},
            {versionKey + u"\\FLAGS", nullptr, u"0"},
            {versionKey + u"\\HELPDIR", nullptr, Text(helpDirectory)},
        };
        for (const TypeLibInterface& itf : library.interfaces) {
            const std::u16string key = u"Interface\\" + GuidText(itf.iid);
            entries.push_back({key, nullptr, Text(itf.name)});
            entries.push_back({key + u"\\ProxyStubClsid32", nullptr, GuidText(CLSID_PSOAInterface)});
            entries.push_back({key + u"\\TypeLib", nullptr, libid});
            entries.push_back({key + u"\\TypeLib", u"Version", VersionText(library)});
        }
        RegistryTransaction transaction;
        for (const Entry& entry : entries) {
            const LONG result = RegWriteText(HKEY_CLASSES_ROOT, entry.key.c_str(), entry.name, entry.text);
            if (result != ERROR_SUCCESS)
                return result == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : TYPE_E_REGISTRYACCESS;
        }
        return transaction.Commit() == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
    });
}

HRESULT UnRegisterTypeLibRecord(const TypeLibRecord& library)
{
    return ComBoundary([&]() -> HRESULT {
        RegistryTransaction transaction;
        // A removal refused for want of memory ends the transaction uncommitted: none is made.
        for (const TypeLibInterface& itf : library.interfaces)
            if (RegDeleteTree(HKEY_CLASSES_ROOT, (u"Interface\\" + GuidText(itf.iid)).c_str()) == ERROR_NOT_ENOUGH_MEMORY)
                return E_OUTOFMEMORY;
        const std::u16string libraryKey = u"TypeLib\\" + GuidText(library.libid);
        if (RegDeleteTree(HKEY_CLASSES_ROOT, (libraryKey + u"\\" + VersionText(library)).c_str()) == ERROR_NOT_ENOUGH_MEMORY ||
            RegDeleteKey(HKEY_CLASSES_ROOT, libraryKey.c_str()) == ERROR_NOT_ENOUGH_MEMORY)  // refused while other versions remain
            return E_OUTOFMEMORY;
        // Keys already gone change nothing; a removal the registry file does not take fails.
        return transaction.Commit() == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
    });
}
