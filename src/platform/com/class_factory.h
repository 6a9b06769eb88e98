// IClassFactory and ISupportErrorInfo, the two standard interfaces of every COM class.
#pragma once

#include "platform/com/unknown.h"

struct IClassFactory : IUnknown {
    // MakeGuid builds the identifier at compile time; IID_IClassFactory below refers to this same
    // constant.
    static constexpr IID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

// Asked by a client whether a failed call on the interface riid may have left error details to
// retrieve.
struct ISupportErrorInfo : IUnknown {
    static constexpr IID kIid = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};
inline constexpr const IID& IID_ISupportErrorInfo = ISupportErrorInfo::kIid;
