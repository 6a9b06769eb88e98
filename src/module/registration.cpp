#include "module/registration.h"

#include <filesystem>

#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/component_categories.h"
#include "platform/registry/registry_store.h"
#include "resources/type_library.h"
#include "xml/module_folders.h"

namespace k7140 {

namespace {

// Registers (or removes) each category of the map through the platform's manager; stops
// at the first failure.
HRESULT UpdateCategories(REFCLSID clsid, std::span<const CategoryMapEntry> categories, bool doRegister)
{
    if (categories.empty())
        return S_OK;
    ComPtr<ICatRegister> manager;
    HRESULT result = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(manager.GetAddressOf()));
    if (FAILED(result))
        return result;
    if (!manager)
        return E_FAIL;
    for (const CategoryMapEntry& entry : categories) {
        CATID catid = *entry.catid;
        const bool implemented = entry.kind == CategoryMapEntry::Kind::Implemented;
        if (doRegister)
            result = implemented ? manager->RegisterClassImplCategories(clsid, 1, &catid)
                                 : manager->RegisterClassReqCategories(clsid, 1, &catid);
        else
            result = implemented ? manager->UnRegisterClassImplCategories(clsid, 1, &catid)
                                 : manager->UnRegisterClassReqCategories(clsid, 1, &catid);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

}  // namespace

std::u16string ModuleFilePath()
{
    return GetModuleFilePath();
}

HRESULT RegisterCategories(REFCLSID clsid, std::span<const CategoryMapEntry> categories)
{
    return UpdateCategories(clsid, categories, true);
}

HRESULT UnregisterCategories(REFCLSID clsid, std::span<const CategoryMapEntry> categories)
{
    return UpdateCategories(clsid, categories, false);
}

namespace {

bool Skipped(const ObjectMapEntry& entry)
{
    return entry.description != nullptr && entry.description() != nullptr;
}

// One class, its script and its categories, written whole or not at all.
HRESULT RegisterMapEntry(const ObjectMapEntry& entry, const std::u16string& modulePath)
{
    RegistryTransaction transaction;
    HRESULT result = entry.updateRegistry != nullptr ? entry.updateRegistry(TRUE, modulePath) : S_OK;
    if (FAILED(result))
        return result;
    if (entry.categoryMap != nullptr && FAILED(result = RegisterCategories(*entry.clsid, entry.categoryMap())))
        return result;
    transaction.Commit();
    return S_OK;
}

}  // namespace

HRESULT RegisterModule()
{
    const std::u16string modulePath = ModuleFilePath();
    if (modulePath.empty())
        return SELFREG_E_CLASS;
    RegistryTransaction transaction;  // the registry file changes once, with everything
    HRESULT result = S_OK;
    for (const ObjectMapEntry& entry : ObjectMap()) {
        if (!Skipped(entry) && FAILED(result = RegisterMapEntry(entry, modulePath)))
            break;
    }
    if (SUCCEEDED(result)) {
        const std::u16string folder =
            Utf8ToWide(std::filesystem::path(WideToUtf8(modulePath)).parent_path().string());
        result = RegisterTypeLibRecord(ModuleTypeLibrary(), modulePath.c_str(), folder.c_str());
    }
    // The classes completed before a failure stay registered. A registry file that does not
    // take the changes is a failed registration.
    const LONG written = transaction.Commit();
    return FAILED(result) || written == ERROR_SUCCESS ? result : HRESULT_FROM_WIN32(written);
}

HRESULT UnregisterModule()
{
    const std::u16string modulePath = ModuleFilePath();
    RegistryTransaction transaction;
    // Memory that ran out fails the whole removal, which then takes nothing away.
    bool outOfMemory = false;
    const auto removed = [&outOfMemory](HRESULT result) { outOfMemory = outOfMemory || result == E_OUTOFMEMORY; };
    for (const ObjectMapEntry& entry : ObjectMap()) {
        if (Skipped(entry))
            continue;
        if (entry.updateRegistry != nullptr)
            removed(entry.updateRegistry(FALSE, modulePath));
        if (entry.categoryMap != nullptr)
            removed(UnregisterCategories(*entry.clsid, entry.categoryMap()));
    }
    removed(UnRegisterTypeLibRecord(ModuleTypeLibrary()));
    if (outOfMemory)
        return E_OUTOFMEMORY;
    // What a class or its categories could not remove otherwise stays behind; a registry file
    // that does not take the removal is a failed unregistration, as it is a failed
    // registration. Keys that are gone already change nothing, so a second unregistration
    // succeeds.
    const LONG written = transaction.Commit();
    return written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
}

}  // namespace k7140
