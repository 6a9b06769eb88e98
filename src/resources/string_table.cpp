#include "resources/string_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/modules.h"
#include "resources/page_catalogue.h"

namespace k7140 {

namespace {

constexpr StringTableEntry kUserMessages[] = {
    {kMessageUnsupportedDevice,
     u"The connected device '%s'\nis not supported by this DTM.\n\nCommunication aborted."},
    {kMessageConnectingTitle, u"Connecting"},
    {kMessageDeviceNotIdentified, u"The connected device could not be identified.\n\nCommunication aborted."},
};

// The texts and the entries that point into them, made once from the page catalogue.
class ModuleStrings {
public:
    ModuleStrings()
    {
        const std::span<const PageCatalogueRow> pages = PageCatalogue();
        texts_.reserve(pages.size() * 2);
        for (const PageCatalogueRow& page : pages) {
            entries_.push_back({page.titleId, page.title});
            texts_.push_back(PageHelpFileText(page));
            entries_.push_back({page.helpFileId, texts_.back().c_str()});
            texts_.push_back(PageDocStringText(page));
            entries_.push_back({page.docStringId, texts_.back().c_str()});
        }
        entries_.insert(entries_.end(), std::begin(kUserMessages), std::end(kUserMessages));
        std::sort(entries_.begin(), entries_.end(),
                  [](const StringTableEntry& a, const StringTableEntry& b) { return a.id < b.id; });
    }
    ModuleStrings(const ModuleStrings&) = delete;
    ModuleStrings& operator=(const ModuleStrings&) = delete;

    std::span<const StringTableEntry> Entries() const { return entries_; }

private:
    std::vector<std::u16string> texts_;  // reserved up front: the entries keep pointers into it
    std::vector<StringTableEntry> entries_;
};

const ModuleStrings& Strings()
{
    static const ModuleStrings strings;
    return strings;
}

HINSTANCE ThisModule()
{
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}

// Registers the table for as long as the module is loaded.
class Registration {
public:
    Registration() : module_(ThisModule()) { RegisterStringTable(module_, Strings().Entries()); }
    ~Registration() { UnregisterStringTable(module_); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    HINSTANCE Module() const { return module_; }

private:
    HINSTANCE module_;
};

}  // namespace

HINSTANCE ModuleResources()
{
    static const Registration registration;
    return registration.Module();
}

std::span<const StringTableEntry> ModuleStringTable()
{
    return Strings().Entries();
}

}  // namespace k7140
