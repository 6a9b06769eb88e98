// The parameter id of a COM form of the parameter interfaces: the VARIANT changed to VT_UI4,
// its failure answered.
#pragma once

#include "xml/variant_id.h"

// Each COM form changes its id to VT_UI4 and calls the native form with the number.
#define K7140_PARAMETER_ID(variant, number)                          \
    ULONG number = 0;                                                \
    if (const HRESULT idResult = VariantToULong(variant, &number); FAILED(idResult)) \
        return idResult
