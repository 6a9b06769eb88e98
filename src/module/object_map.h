// The module's object map: one entry per COM class, assembled when the module is first
// asked for a class: the fixed entries (the DTM, then the worker) followed by the entries
// that view and page class files add to the self-registered list.
//
// A class file joins the map with one static entry, its registry script the class table's:
//
//   namespace {
//   const bool registered = k7140::JoinObjectMapAs<IconView, CLSID_IconView>();
//   }
//
// Whatever order the class files are initialised in, the map keeps the order of the class
// table (resources/class_table.h), which is the order of registration.
#pragma once

#include <span>
#include <string>

#include "platform/com/com_aggregation.h"
#include "platform/com/com_object.h"
#include "platform/com/unknown.h"

namespace k7140 {

struct CategoryMapEntry {
    enum class Kind { Implemented, Required } kind;
    const CATID* catid;
};

struct ObjectMapEntry {
    const CLSID* clsid = nullptr;  // null ends the map
    // Runs the class's registry script (register TRUE) or removes it (FALSE).
    HRESULT (*updateRegistry)(BOOL doRegister, const std::u16string& modulePath) = nullptr;
    // Creates one object; outer is the aggregating object or null.
    HRESULT (*createInstance)(IUnknown* outer, REFIID riid, void** object) = nullptr;
    // The text under which registration would skip the class; null for every class here.
    const char16_t* (*description)() = nullptr;
    std::span<const CategoryMapEntry> (*categoryMap)() = nullptr;
    // Called with TRUE at module start and FALSE at module stop.
    void (*classStartStop)(BOOL starting) = nullptr;
};

struct SelfRegisteredEntry {
    ObjectMapEntry entry;
    SelfRegisteredEntry* next = nullptr;
};

// Puts entry at the head of the self-registered list (called by static initialisers).
void RegisterSelfEntry(SelfRegisteredEntry* entry);

// The object map, without its terminator; assembled on first use.
std::span<const ObjectMapEntry> ObjectMap();

// The class object of a class of the map, created once and cached until the module stops;
// CLASS_E_CLASSNOTAVAILABLE for a class that is not in the map.
HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** object);

// The usual creator: the object, its final construction, then the requested interface.
// A class that does not support aggregation refuses an outer object.
template <class T>
HRESULT CreateObjectOf(IUnknown* outer, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    return ComObject<T>::CreateInstance(riid, object);
}

// The creator of a class that may also be aggregated: with an outer object, the
// aggregatable form (only IUnknown may be asked for).
template <class T>
HRESULT CreateAggregatableObjectOf(IUnknown* outer, REFIID riid, void** object)
{
    if (outer == nullptr)
        return CreateObjectOf<T>(nullptr, riid, object);
    return ComAggObject<T>::CreateInstance(outer, riid, object);
}

std::span<const CategoryMapEntry> NoCategories();
// The class table's script for the map entry's class.
HRESULT UpdateRegistryFromClassTable(REFCLSID clsid, BOOL doRegister, const std::u16string& modulePath);

// Puts class T under Clsid into the map (called once, by a static initialiser of T's file).
template <class T, const CLSID& Clsid>
bool JoinObjectMapAs()
{
    static SelfRegisteredEntry entry{{&Clsid,
                                      [](BOOL doRegister, const std::u16string& modulePath) {
                                          return UpdateRegistryFromClassTable(Clsid, doRegister, modulePath);
                                      },
                                      &CreateObjectOf<T>, [] { return static_cast<const char16_t*>(nullptr); },
                                      &NoCategories, nullptr}};
    RegisterSelfEntry(&entry);
    return true;
}

}  // namespace k7140
