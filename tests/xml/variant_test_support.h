// Small builders for the value tests of this folder.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140::testing {

inline ScopedVariant TextList(std::initializer_list<const char16_t*> entries)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size()));
    LONG i = 0;
    for (const char16_t* entry : entries) {
        ScopedBstr text(entry);
        SafeArrayPutElement(array, &i, text.Get());
        ++i;
    }
    return ScopedVariant(array);
}

inline ScopedVariant Bytes(std::initializer_list<BYTE> bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (bytes.size() != 0) {
        SafeArrayAccess<BYTE> data(array);
        std::copy(bytes.begin(), bytes.end(), data.Data().begin());
    }
    return ScopedVariant(array);
}

inline std::vector<BYTE> BytesOf(const VARIANT& v)
{
    SafeArrayAccess<BYTE> data(v.parray);
    return std::vector<BYTE>(data.Data().begin(), data.Data().end());
}

inline std::u16string TextOf(BSTR text) { return std::u16string(text == nullptr ? u"" : text, SysStringLen(text)); }

}  // namespace k7140::testing
