// IUnknown and the way an interface names its IID.
//
// Every interface is an abstract struct that carries its IID as `kIid`;
// `uuidof<I>()` reads it, as `__uuidof(I)` does on the platform we stand in for.
#pragma once

#include <type_traits>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct IUnknown {
    static constexpr IID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::kIid;

template <class Interface>
constexpr const IID& uuidof()
{
    return Interface::kIid;
}

// The argument pair of QueryInterface-style calls: the IID and the out-pointer.
#define IID_PPV_ARGS(pp) uuidof<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), reinterpret_cast<void**>(pp)

