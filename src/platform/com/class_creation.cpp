/*
 * Finds and creates COM objects by class id. CoGetClassObject searches three sources in turn:
 * class objects the process registered, the built-in table, and in-process servers named under the
 * class's InprocServer32 key, which LoadServer loads once and keeps in a shared table.
 * CoCreateInstance asks that class object for IClassFactory and creates the instance through it.
 * One mutex guards the registrations and the loaded servers. CoFreeUnusedLibrariesEx removes
 * servers from the table under that mutex, then closes their libraries after releasing it.
 */
#include "platform/com/class_creation.h"

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/msxml/msxml.h"
#include "platform/registry/component_categories.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"

namespace {

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunction = HRESULT (*)();

// The platform's own classes, as the system's libraries register them.
struct BuiltinClass {
    const CLSID* clsid;
    HRESULT (*create)(REFIID riid, void** object);
};
// Searched in order by CoGetClassObject after registered class objects, so a registration for one
// of these ids takes its place. The context argument is not checked against this table.
constexpr BuiltinClass kBuiltinClasses[] = {
    {&CLSID_StdComponentCategoriesMgr, &CreateStdComponentCategoriesMgr},
    {&CLSID_DOMDocument, &CreateDOMDocument},
    {&CLSID_XMLSchemaCache, &CreateXMLSchemaCache},
};

// The class object of a built-in class: creates its objects, refuses aggregation.
class BuiltinFactory final : public ClassFactoryBase {
public:
    // builtin_ refers into kBuiltinClasses, which lives for the whole program, so the factory may
    // outlive the call that made it.
    explicit BuiltinFactory(const BuiltinClass& builtin) : builtin_(builtin) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (object == nullptr)
                    return E_POINTER;
                *object = nullptr;
                // A built-in class cannot be an inner object, so any outer unknown is refused
                // before create runs.
                if (outer != nullptr)
                    return CLASS_E_NOAGGREGATION;
                return builtin_.create(riid, object);
            },
            object);
    }
    // Built-in classes live in the platform itself, so there is no server to keep loaded and
    // locking has no effect.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const BuiltinClass& builtin_;
};

// context holds the CLSCTX bits given at registration; a lookup matches when any of them overlaps
// the requested context.
struct RegisteredClass {
    CLSID clsid;
    ComPtr<IUnknown> classObject;
    DWORD context;
};

struct LoadedServer {
    void* handle = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    // May be null; a server without DllCanUnloadNow is never unloaded by CoFreeUnusedLibrariesEx.
    DllCanUnloadNowFunction canUnloadNow = nullptr;
};

struct ClassTables {
    std::mutex mutex;
    std::map<DWORD, RegisteredClass> registered;
    // Cookies start at 1 and are handed out in increasing order, so map order is registration
    // order and the earliest matching registration wins.
    DWORD nextCookie = 1;
    // Keyed by the UTF-8 path exactly as written in the registry, so two spellings of one file are
    // loaded and listed separately.
    std::map<std::string, LoadedServer> servers;
};

ClassTables& Tables()
{
    // Built on first use, so registrations and loads made during static initialisation find the
    // tables ready.
    static ClassTables tables;
    return tables;
}

bool ThreadHasJoined()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // CoGetApartmentType fails with CO_E_NOTINITIALIZED when the thread has no apartment, so
    // success means the thread joined COM.
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

// The loaded server of a path, loading it on first use.
HRESULT LoadServer(const std::string& path, LoadedServer& server)
{
    ClassTables& tables = Tables();
    std::lock_guard<std::mutex> guard(tables.mutex);
    auto found = tables.servers.find(path);
    if (found != tables.servers.end()) {
        // Hands out a copy of the entry, so the caller can use the function pointers after the
        // mutex is released.
        server = found->second;
        return S_OK;
    }
    // Only an absolute path is loaded: a bare name would be searched for along the
    // library path, which the registration never meant.
    if (path.empty() || path.front() != '/')
        return CO_E_DLLNOTFOUND;
    // The table's entry is made before the library is loaded, so that nothing can fail
    // between loading it and listing it.
    const auto entry = tables.servers.try_emplace(path).first;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        tables.servers.erase(entry);
        return CO_E_DLLNOTFOUND;
    }
    LoadedServer loaded;
    loaded.handle = handle;
    // Both exports are resolved while the library is loaded with RTLD_NOW. DllCanUnloadNow is
    // optional; DllGetClassObject is required.
    loaded.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
    loaded.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(handle, "DllCanUnloadNow"));
    if (loaded.getClassObject == nullptr) {
        // The entry is removed before the handle is closed, so the table never lists a server that
        // has been unloaded.
        tables.servers.erase(entry);
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    entry->second = loaded;
    server = loaded;
    return S_OK;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    return ComBoundary([&]() -> HRESULT {
        if (progId == nullptr || clsid == nullptr)
            return E_INVALIDARG;
        *clsid = GUID_NULL;
        const std::u16string name(progId);
        // A backslash would make the name address a subkey of another key rather than a ProgID, so
        // it is rejected as a bad class string.
        if (name.empty() || name.find(u'\\') != std::u16string::npos)
            return CO_E_CLASSSTRING;
        const RegistryLookup lookup;  // the ProgID, its CurVer and the class it names: one look at the file
        std::u16string text;
        const LONG named = RegReadText(HKEY_CLASSES_ROOT, (name + u"\\CLSID").c_str(), nullptr, text);
        if (named == ERROR_NOT_ENOUGH_MEMORY)
            return E_OUTOFMEMORY;
        // Example: "App.Doc" has no CLSID subkey but its CurVer reads "App.Doc.2", so the class id
        // is then read from "App.Doc.2\CLSID". Only one level of CurVer is followed.
        if (named != ERROR_SUCCESS) {
            std::u16string current;
            const LONG version = RegReadText(HKEY_CLASSES_ROOT, (name + u"\\CurVer").c_str(), nullptr, current);
            if (version == ERROR_NOT_ENOUGH_MEMORY)
                return E_OUTOFMEMORY;
            if (version != ERROR_SUCCESS || current.empty() || current.find(u'\\') != std::u16string::npos)
                return CO_E_CLASSSTRING;
            const LONG currentNamed = RegReadText(HKEY_CLASSES_ROOT, (current + u"\\CLSID").c_str(), nullptr, text);
            if (currentNamed != ERROR_SUCCESS)
                return currentNamed == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : CO_E_CLASSSTRING;
        }
        // Any text that does not parse as a GUID is reported as a bad class string, not as the
        // parser's own error.
        return FAILED(CLSIDFromString(text.c_str(), clsid)) ? CO_E_CLASSSTRING : S_OK;
    }, clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    return ComBoundary([&]() -> HRESULT {
        if (progId == nullptr)
            return E_INVALIDARG;
        *progId = nullptr;
        std::u16string text;
        const LONG read = RegReadText(HKEY_CLASSES_ROOT, (u"CLSID\\" + GuidText(clsid) + u"\\ProgID").c_str(), nullptr, text);
        if (read != ERROR_SUCCESS)
            return read == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : REGDB_E_CLASSNOTREG;
        // Room for the terminator too, and the copy below includes it, so the caller gets a
        // null-terminated string to free with CoTaskMemFree.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
        if (out == nullptr)
            return E_OUTOFMEMORY;
        std::char_traits<char16_t>::copy(out, text.c_str(), text.size() + 1);
        *progId = out;
        return S_OK;
    }, progId);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    return ComBoundary([&]() -> HRESULT {
        if (object == nullptr)
            return E_INVALIDARG;
        *object = nullptr;
        if (!ThreadHasJoined())
            return CO_E_NOTINITIALIZED;

        ComPtr<IUnknown> registered;
        {
            ClassTables& tables = Tables();
            std::lock_guard<std::mutex> guard(tables.mutex);
            // The first registration in cookie order that has the clsid and shares any context bit
            // is used; later ones for the same class stay hidden.
            for (const auto& [cookie, entry] : tables.registered)
                if (entry.clsid == clsid && (entry.context & context) != 0) {
                    registered = entry.classObject;
                    break;
                }
        }
        if (registered)
            return registered->QueryInterface(riid, object);

        for (const BuiltinClass& builtin : kBuiltinClasses) {
            if (*builtin.clsid == clsid) {
                // A new factory is made on each request, and the ComPtr releases it once
                // QueryInterface has added the caller's reference.
                ComPtr<IClassFactory> factory(new BuiltinFactory(builtin));
                return factory->QueryInterface(riid, object);
            }
        }

        // Only in-process servers are looked up in the registry; a request for any other context
        // without a registered class object fails here.
        if ((context & CLSCTX_INPROC_SERVER) == 0)
            return REGDB_E_CLASSNOTREG;
        std::u16string path;
        const LONG read =
            RegReadText(HKEY_CLASSES_ROOT, (u"CLSID\\" + GuidText(clsid) + u"\\InprocServer32").c_str(), nullptr, path);
        if (read != ERROR_SUCCESS)
            return read == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : REGDB_E_CLASSNOTREG;
        LoadedServer server;
        const HRESULT loaded = LoadServer(WideToUtf8(path), server);
        if (FAILED(loaded))
            return loaded;
        return server.getClassObject(clsid, riid, object);
    }, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    return ComBoundary([&]() -> HRESULT {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // An aggregated object must hand its outer object the inner IUnknown, so any other
        // interface is refused before the class is looked up.
        if (outer != nullptr && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IClassFactory> factory;
        const HRESULT found = CoGetClassObject(clsid, context, nullptr, IID_PPV_ARGS(factory.GetAddressOf()));
        if (FAILED(found))
            return found;
        return factory->CreateInstance(outer, riid, object);
    }, object);
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD, DWORD* cookie)
{
    return ComBoundary([&]() -> HRESULT {
        if (classObject == nullptr || cookie == nullptr)
            return E_INVALIDARG;
        ClassTables& tables = Tables();
        std::lock_guard<std::mutex> guard(tables.mutex);
        *cookie = tables.nextCookie++;
        // The table keeps its own reference to the class object until CoRevokeClassObject removes
        // the entry. The flags argument is not used.
        tables.registered.emplace(*cookie, RegisteredClass{clsid, ComPtr<IUnknown>(classObject), context});
        return S_OK;
    }, cookie);
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // Declared before the guard, so it is destroyed after the guard. The class object's last
    // release runs after the mutex is unlocked and cannot re-enter these tables while they are
    // locked.
    ComPtr<IUnknown> released;  // released outside the lock
    ClassTables& tables = Tables();
    std::lock_guard<std::mutex> guard(tables.mutex);
    auto found = tables.registered.find(cookie);
    if (found == tables.registered.end())
        return E_INVALIDARG;
    released = std::move(found->second.classObject);
    tables.registered.erase(found);
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    CoFreeUnusedLibrariesEx(0, 0);
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD)
{
    std::vector<void*> unload;
    {
        ClassTables& tables = Tables();
        std::lock_guard<std::mutex> guard(tables.mutex);
        // Room for every server first: where memory runs out, none is unloaded this time.
        try {
            // With room reserved, push_back cannot throw after a server has answered S_OK. So no
            // entry is erased from the table while its handle is lost.
            unload.reserve(tables.servers.size());
        } catch (const std::bad_alloc&) {
            return;
        }
        for (auto it = tables.servers.begin(); it != tables.servers.end();) {
            if (it->second.canUnloadNow != nullptr && it->second.canUnloadNow() == S_OK) {
                unload.push_back(it->second.handle);
                it = tables.servers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Handles are closed after the mutex is released. They have already left the table, so a
    // concurrent CoGetClassObject loads the library again instead of using a closed handle.
    for (void* handle : unload)
        ::dlclose(handle);
}
