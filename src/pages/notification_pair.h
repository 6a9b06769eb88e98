// The two elements of a host notification's data (9986, 9995, 10242): the parameter id and
// its value, as the pages that act on single notifications read them.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// data must be VT_ARRAY|VT_VARIANT with an array, else E_UNEXPECTED; elements 0 and 1 are
// read into first and second (the first failure is returned).
HRESULT GetNotificationPair(const VARIANT& data, VARIANT* first, VARIANT* second);

// The parameter id of element 0: its 32-bit value, whatever its type; -1 when it has none.
LONG NotifiedId(const VARIANT& first);

}  // namespace k7140
