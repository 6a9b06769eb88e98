// Whether an optional page applies to the device's sensor configuration, as the views decide
// it when the DTM announces a possible change (host notifications 10240 and 10241).
#pragma once

#include "interfaces/IParameterAccess.h"

namespace k7140 {

// Page types 4 to 8: the IconView's optional transducer pages (sensor 2, reference
// junction, custom RTD, custom thermocouple, linearization table); 13 to 26: the forms
// other views use. *known is true for these types; any other type is applicable and not
// known. Values are read from dtm as 32-bit integers (-1 when unreadable).
// E_INVALIDARG for a null known or applicable.
HRESULT IsOptionalPageApplicable(IParameterAccess* dtm, LONG type, bool* known, bool* applicable);

// The IconView's optional page types, in the order its attach asks about them.
inline constexpr LONG kOptionalSensor2 = 4;
inline constexpr LONG kOptionalReferenceJunction = 5;
inline constexpr LONG kOptionalCustomRtd = 6;
inline constexpr LONG kOptionalCustomTc = 7;
inline constexpr LONG kOptionalLinearization = 8;

}  // namespace k7140
