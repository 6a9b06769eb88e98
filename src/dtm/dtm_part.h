// What every base part of the DTM object reaches of the whole object: the shared members
// and the object's identity, through which it asks for the other parts' interfaces.
#pragma once

#include "dtm/dtm_members.h"
#include "platform/com/com_ptr.h"

namespace k7140 {

class DtmPart {
public:
    DtmPart() = default;
    DtmPart(const DtmPart&) = delete;
    DtmPart& operator=(const DtmPart&) = delete;

protected:
    ~DtmPart() = default;

    // Implemented once by the DTM base class for all of its parts.
    virtual DtmMembers& Members() = 0;
    virtual IUnknown* Identity() = 0;

    // Another interface of the same object; empty when the object does not answer it.
    template <class Interface>
    ComPtr<Interface> Query()
    {
        ComPtr<Interface> result;
        Identity()->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
        return result;
    }
};

}  // namespace k7140
