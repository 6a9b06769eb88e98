// The private persistence of the data set, called by the OLE persistence interfaces
// of the same object, never across apartments.
#pragma once

#include "platform/automation/variant.h"
#include "platform/com/unknown.h"

struct IStream;
struct IPropertyBag;
struct IErrorLog;

struct IDataSetPersistence : IUnknown {
    static constexpr IID kIid = MakeGuid("{CE6184E7-3487-4976-8772-6CA65AEC8AE7}");

    virtual HRESULT LoadFromStream(IStream* stream) = 0;
    virtual HRESULT SaveToStream(IStream* stream) = 0;
    virtual HRESULT LoadFromPropertyBag(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT SaveToPropertyBag(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;
};
inline constexpr const IID& IID_IDataSetPersistence = IDataSetPersistence::kIid;
