// The reference-counted object base with an interface table.
//
// A COM class derives from ComObjectRoot and from its interfaces, and lists them in
// a static InterfaceMap(); ComObject<T> is the final class that implements IUnknown
// over that table, as the platform's class library does:
//
//   class Widget : public ComObjectRoot, public IWidget, public IOther {
//   public:
//       static std::span<const InterfaceMapEntry> InterfaceMap()
//       {
//           static constexpr InterfaceMapEntry map[] = {
//               InterfaceEntry<Widget, IWidget>(), InterfaceEntry<Widget, IOther>()};
//           return map;
//       }
//   };
//   ComPtr<IWidget> w; ComObject<Widget>::CreateInstance(IID_PPV_ARGS(&w));
//
// QueryInterface walks the table in its order; IUnknown answers the first entry,
// so every interface of the object yields one identity.
#pragma once

#include <atomic>
#include <new>
#include <span>
#include <utility>

#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

struct InterfaceMapEntry {
    const IID* iid;
    void* (*cast)(void* object);  // object is the most-derived class
    // Set instead of cast for an interface found when it is asked for (another object's,
    // or none): answers as QueryInterface does, the reference added.
    HRESULT (*query)(void* object, void** out) = nullptr;
};

// An entry for Interface, reached through Via where the class has several paths to it.
template <class Class, class Interface, class Via = Interface>
constexpr InterfaceMapEntry InterfaceEntry()
{
    return {&Interface::kIid, [](void* object) -> void* {
                return static_cast<Interface*>(static_cast<Via*>(static_cast<Class*>(object)));
            }};
}

// An entry answered with another interface's IID (an interface that is the same pointer
// as a derived one, such as a base interface reached under its own IID).
template <class Class, class Interface, class Via = Interface>
constexpr InterfaceMapEntry InterfaceEntryAs(const IID& iid)
{
    return {&iid, InterfaceEntry<Class, Interface, Via>().cast};
}

// Objects alive in this module and locks taken by IClassFactory::LockServer;
// DllCanUnloadNow answers S_OK only when this is zero.
inline std::atomic<LONG>& ModuleLockCount()
{
    static std::atomic<LONG> count{0};
    return count;
}

class ComObjectRoot {
public:
    ComObjectRoot() = default;
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;
    virtual ~ComObjectRoot() = default;

    // Runs after construction, before the object is handed out; a failure destroys it.
    HRESULT FinalConstruct() { return S_OK; }
    // Runs when the last reference goes, before the destructor.
    void FinalRelease() {}

protected:
    std::atomic<ULONG> refs_{0};
};

// Finds iid in the table and hands out an AddRef'ed pointer; shared by every ComObject.
HRESULT QueryInterfaceFromMap(void* object, std::span<const InterfaceMapEntry> map, REFIID iid, void** out);

template <class T>
class ComObject final : public T {
public:
    template <class... Args>
    explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...)
    {
        ModuleLockCount().fetch_add(1);
    }
    ~ComObject() override { ModuleLockCount().fetch_sub(1); }

    // Creates the object, runs FinalConstruct and queries iid; the object is freed on failure.
    template <class... Args>
    static HRESULT CreateInstance(REFIID iid, void** out, Args&&... args)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ComObject* object = nullptr;
        const HRESULT hr = CreateInstance(&object, std::forward<Args>(args)...);
        if (FAILED(hr))
            return hr;
        const HRESULT qi = object->QueryInterface(iid, out);
        object->Release();
        return qi;
    }

    // Creates the object with one reference held by *out.
    template <class... Args>
    static HRESULT CreateInstance(ComObject** out, Args&&... args)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ComObject* object = nullptr;
        HRESULT hr = ComBoundary([&]() -> HRESULT {
            object = new ComObject(std::forward<Args>(args)...);
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        object->refs_.fetch_add(1);  // keeps the object alive through FinalConstruct
        hr = ComBoundary([&] { return object->FinalConstruct(); });
        if (FAILED(hr)) {
            // Undoes what the failed (or thrown) final construction did.
            CallbackBoundary([&] { object->FinalRelease(); });
            object->refs_.fetch_sub(1);
            delete object;
            return hr;
        }
        *out = object;
        return S_OK;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return QueryInterfaceFromMap(static_cast<T*>(this), T::InterfaceMap(), iid, out);
    }
    ULONG AddRef() override { return this->refs_.fetch_add(1) + 1; }
    ULONG Release() override
    {
        const ULONG left = this->refs_.fetch_sub(1) - 1;
        if (left == 0) {
            this->refs_.store(1);  // a stray AddRef/Release in FinalRelease must not delete twice
            // The object goes whatever its final release ran into.
            CallbackBoundary([&] { this->FinalRelease(); });
            delete this;
        }
        return left;
    }
};
