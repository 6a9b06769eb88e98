// The OLE persistence interfaces by which a container saves and loads an object.
#pragma once

#include "platform/persist/property_bag.h"
#include "platform/persist/stream.h"

// Declares the OLE persistence interfaces through which an object is saved to and loaded from a
// stream or a property bag. IPersist supplies GetClassID. IPersistStream and IPersistStreamInit
// both add IsDirty, Load, Save and GetSizeMax, and IPersistStreamInit also has InitNew.
// IPersistPropertyBag loads and saves through an IPropertyBag and may report to an IErrorLog. Each
// IID_ constant is a reference to its interface's kIid.
struct IPersist : IUnknown {
    static constexpr IID kIid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");

    virtual HRESULT GetClassID(CLSID* classId) = 0;
};
inline constexpr const IID& IID_IPersist = IPersist::kIid;

struct IPersistStream : IPersist {
    static constexpr IID kIid = MakeGuid("{00000109-0000-0000-C000-000000000046}");

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};
inline constexpr const IID& IID_IPersistStream = IPersistStream::kIid;

// Derives from IPersist, not IPersistStream, so its methods are declared again in the same order.
struct IPersistStreamInit : IPersist {
    static constexpr IID kIid = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;
};
inline constexpr const IID& IID_IPersistStreamInit = IPersistStreamInit::kIid;

struct IPersistPropertyBag : IPersist {
    static constexpr IID kIid = MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");

    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;
};
inline constexpr const IID& IID_IPersistPropertyBag = IPersistPropertyBag::kIid;
