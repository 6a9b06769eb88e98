// One channel of the DTM's channel list, and the CLSID text by which channels name their class.
#pragma once

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/com/guid.h"

namespace k7140 {

struct ChannelEntry {
    std::u16string name;  // the key of the channel; compared exactly, never empty
    CLSID clsid{};
    ScopedBstr parameterDocument;  // handed to the object after its initialisation; may be null
    ULONG parameterValue = 0;

    ChannelEntry Copy() const
    {
        ScopedBstr document;
        if (parameterDocument.Get() != nullptr)
            document.Allocate(parameterDocument.View());
        return {name, clsid, std::move(document), parameterValue};
    }
};

// The 36 hexadecimal digits of a class id in the 8-4-4-4-12 form, either case, without braces;
// CO_E_CLASSSTRING for any other text.
HRESULT ParseChannelClsid(std::u16string_view text, CLSID* clsid);
// The class id as 36 upper-case hexadecimal digits with hyphens, without braces.
std::u16string ChannelClsidText(REFCLSID clsid);

}  // namespace k7140
