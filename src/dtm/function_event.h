// The audit-trail entry of a function: started or finished user interfaces and invoked
// functions, written through the DTM's own IAuditTrail.
#pragma once

#include "platform/com/unknown.h"

namespace k7140 {

// IAuditTrail::SendFunctionEvent(descriptor, display) on dtm with both narrow texts (a null
// text is a null BSTR); nothing without IAuditTrail. Always S_OK.
HRESULT ReportFunctionEvent(IUnknown* dtm, const char* display, const char* descriptor);

}  // namespace k7140
