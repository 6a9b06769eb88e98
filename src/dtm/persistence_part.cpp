#include "dtm/persistence_part.h"

namespace k7140 {

HRESULT PersistencePart::LoadFromStream(IStream*)
{
    return E_NOTIMPL;
}

HRESULT PersistencePart::SaveToStream(IStream*)
{
    return E_NOTIMPL;
}

HRESULT PersistencePart::LoadFromPropertyBag(IPropertyBag*, IErrorLog*)
{
    return E_NOTIMPL;
}

HRESULT PersistencePart::SaveToPropertyBag(IPropertyBag*, BOOL, BOOL)
{
    return E_NOTIMPL;
}

}  // namespace k7140
