// The persistence of the DTM's data set.
//
// Until its behaviour is built, every operation answers E_NOTIMPL.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IDataSetPersistence.h"

namespace k7140 {

class PersistencePart : public IDataSetPersistence, protected DtmPart {
public:
    // IDataSetPersistence
    HRESULT LoadFromStream(IStream* stream) override;
    HRESULT SaveToStream(IStream* stream) override;
    HRESULT LoadFromPropertyBag(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT SaveToPropertyBag(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
};

}  // namespace k7140
