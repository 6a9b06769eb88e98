/*
 * Implements ICatRegister over HKEY_CLASSES_ROOT. A category's descriptions are values under
 * "Component Categories\<catid>", one per locale, named by the locale in hex. A class's
 * implemented or required categories are subkeys under CLSID\<clsid>\Implemented Categories or
 * \Required Categories; AddCategories creates them and RemoveCategories deletes them. Registration
 * stops at the first registry failure. Removal tries every item, counts a missing key as success,
 * and returns the first failure.
 */
#include "platform/registry/component_categories.h"

#include <algorithm>
#include <string>

#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"

namespace {

// For example: CLSID\<GuidText of clsid>\Required Categories.
std::u16string ClassKey(REFCLSID clsid, const char16_t* list)
{
    return u"CLSID\\" + GuidText(clsid) + u"\\" + list;
}

// A locale as the manager names its description values: hexadecimal, "409" for en-US.
std::u16string LocaleText(LCID lcid)
{
    // Lowercase hex without leading zeros. For 0x409 the digits 9, 0 and 4 are each put in front,
    // giving "409". For 0 the do-while runs once and gives "0".
    static constexpr char16_t hex[] = u"0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), hex[lcid & 0xF]);
        lcid >>= 4;
    } while (lcid != 0);
    return text;
}

// Each category is a key with no value, so its existence is the registration. Categories created
// before a failure stay created.
HRESULT AddCategories(REFCLSID clsid, const char16_t* list, ULONG count, const CATID* categories)
{
    if (count > 0 && categories == nullptr)
        return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
        const std::u16string path = ClassKey(clsid, list) + u"\\" + GuidText(categories[i]);
        ScopedHkey key;
        // Opens the key if it exists already, so registering twice is not an error.
        const LONG result = RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_READ | KEY_WRITE, nullptr, key.Receive(), nullptr);
        if (result != ERROR_SUCCESS)
            return RegistryHresult(result);
    }
    return S_OK;
}

// The failure of a removal: none when the key was gone already or, for a list key, still holds
// other categories; a registry file that does not take the removal is one.
HRESULT RemovalResult(LONG result)
{
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_ACCESS_DENIED
               ? S_OK
               : RegistryHresult(result);
}

// Removes the categories and then the list key once it is empty; the first failure is answered
// after every removal was tried.
HRESULT RemoveCategories(REFCLSID clsid, const char16_t* list, ULONG count, const CATID* categories)
{
    if (count > 0 && categories == nullptr)
        return E_POINTER;
    // Built once and reused for each category and for the final removal of the list key.
    const std::u16string listKey = ClassKey(clsid, list);
    HRESULT first = S_OK;
    for (ULONG i = 0; i < count; ++i) {
        const HRESULT hr = RemovalResult(RegDeleteTree(HKEY_CLASSES_ROOT, (listKey + u"\\" + GuidText(categories[i])).c_str()));
        // Once a failure is kept, later results no longer replace it.
        first = FAILED(first) ? first : hr;
    }
    const HRESULT hr = RemovalResult(RegDeleteKey(HKEY_CLASSES_ROOT, listKey.c_str()));  // refused while other categories remain
    // A failure on a category outranks the result of removing the list key.
    return FAILED(first) ? first : hr;
}

class StdComponentCategoriesMgr : public ComObjectRoot, public ICatRegister {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<StdComponentCategoriesMgr, ICatRegister>()};
        return map;
    }

    // Descriptions are keyed by locale, so one category can hold a description in several locales;
    // a later call for the same locale overwrites it.
    HRESULT RegisterCategories(ULONG count, CATEGORYINFO categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (count > 0 && categories == nullptr)
                    return E_POINTER;
                for (ULONG i = 0; i < count; ++i) {
                    const CATEGORYINFO& info = categories[i];
                    // The description is cut at 127 characters, whether or not it ends in a NUL.
                    const OLECHAR* end = std::find(info.szDescription, info.szDescription + 127, u'\0');
                    const std::u16string description(info.szDescription, end);
                    const LONG result =
                        RegWriteText(HKEY_CLASSES_ROOT, (u"Component Categories\\" + GuidText(info.catid)).c_str(),
                                     LocaleText(info.lcid).c_str(), description);
                    if (result != ERROR_SUCCESS)
                        return RegistryHresult(result);
                }
                return S_OK;
            });
    }
    // Deletes the category key with all its locale descriptions; class keys that list the category
    // are not touched.
    HRESULT UnRegisterCategories(ULONG count, CATID categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                if (count > 0 && categories == nullptr)
                    return E_POINTER;
                HRESULT first = S_OK;
                for (ULONG i = 0; i < count; ++i) {
                    const HRESULT hr =
                        RemovalResult(RegDeleteTree(HKEY_CLASSES_ROOT, (u"Component Categories\\" + GuidText(categories[i])).c_str()));
                    first = FAILED(first) ? first : hr;
                }
                return first;
            });
    }
    // The four class methods differ only in the list key and whether they add or remove.
    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                return AddCategories(clsid, u"Implemented Categories", count, categories);
            });
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                return RemoveCategories(clsid, u"Implemented Categories", count, categories);
            });
    }
    HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                return AddCategories(clsid, u"Required Categories", count, categories);
            });
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID categories[]) override
    {
        return ComBoundary(
            [&]() -> HRESULT {
                return RemoveCategories(clsid, u"Required Categories", count, categories);
            });
    }
};

}  // namespace

// riid picks the interface returned.
HRESULT CreateStdComponentCategoriesMgr(REFIID riid, void** object)
{
    return ComObject<StdComponentCategoriesMgr>::CreateInstance(riid, object);
}
