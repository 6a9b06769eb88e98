#include "module/object_map.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "module/module_classes.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"
#include "resources/class_table.h"
#include "resources/registry_scripts.h"

namespace k7140 {

namespace {

SelfRegisteredEntry*& SelfRegisteredHead()
{
    static SelfRegisteredEntry* head = nullptr;
    return head;
}

// The class object of one map entry: counts its own references and holds the module only
// while a client has it locked through LockServer.
class ModuleClassFactory final : public ModuleLockingClassFactory {
public:
    explicit ModuleClassFactory(const ObjectMapEntry& entry) : entry_(entry) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        return ComBoundary([&]() -> HRESULT {
            if (object == nullptr)
                return E_POINTER;
            *object = nullptr;
            return entry_.createInstance(outer, riid, object);
        }, object);
    }

private:
    const ObjectMapEntry& entry_;
};

// The map with its cached class objects, from module start to module stop.
class ModuleObjectMap {
public:
    ModuleObjectMap()
    {
        for (const ObjectMapEntry& entry : StaticObjectMapEntries())
            entries_.push_back(entry);
        std::vector<const ObjectMapEntry*> listed;
        for (SelfRegisteredEntry* item = SelfRegisteredHead(); item != nullptr; item = item->next)
            listed.push_back(&item->entry);
        std::stable_sort(listed.begin(), listed.end(), [](const ObjectMapEntry* a, const ObjectMapEntry* b) {
            return TableIndex(*a->clsid) < TableIndex(*b->clsid);
        });
        for (const ObjectMapEntry* entry : listed)
            entries_.push_back(*entry);
        cached_.resize(entries_.size());
        for (const ObjectMapEntry& entry : entries_)
            if (entry.classStartStop != nullptr)
                entry.classStartStop(TRUE);
    }
    ~ModuleObjectMap()
    {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            cached_[i].Reset();
            if (entries_[i].classStartStop != nullptr)
                entries_[i].classStartStop(FALSE);
        }
    }
    ModuleObjectMap(const ModuleObjectMap&) = delete;
    ModuleObjectMap& operator=(const ModuleObjectMap&) = delete;

    std::span<const ObjectMapEntry> Entries() const { return entries_; }

    HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** object)
    {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].createInstance == nullptr || *entries_[i].clsid != clsid)
                continue;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!cached_[i]) {
                    auto* factory = new (std::nothrow) ModuleClassFactory(entries_[i]);
                    if (factory == nullptr)
                        return E_OUTOFMEMORY;
                    cached_[i] = ComPtr<IClassFactory>(factory);
                }
            }
            return cached_[i]->QueryInterface(riid, object);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    }

private:
    static std::size_t TableIndex(REFCLSID clsid)
    {
        const std::span<const ClassTableRow> table = ClassTable();
        const ClassTableRow* row = FindClassRow(clsid);
        return row == nullptr ? table.size() : static_cast<std::size_t>(row - table.data());
    }

    std::vector<ObjectMapEntry> entries_;
    std::vector<ComPtr<IClassFactory>> cached_;
    std::mutex lock_;
};

ModuleObjectMap& TheObjectMap()
{
    static ModuleObjectMap map;
    return map;
}

}  // namespace

void RegisterSelfEntry(SelfRegisteredEntry* entry)
{
    entry->next = SelfRegisteredHead();
    SelfRegisteredHead() = entry;
}

std::span<const ObjectMapEntry> ObjectMap()
{
    return TheObjectMap().Entries();
}

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    return TheObjectMap().ClassObject(clsid, riid, object);
}

std::span<const CategoryMapEntry> NoCategories()
{
    return {};
}

HRESULT UpdateRegistryFromClassTable(REFCLSID clsid, BOOL doRegister, const std::u16string& modulePath)
{
    const ClassTableRow* row = FindClassRow(clsid);
    if (row == nullptr)
        return SELFREG_E_CLASS;
    return UpdateClassRegistry(*row, modulePath, doRegister != FALSE);
}

}  // namespace k7140
