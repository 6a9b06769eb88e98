// Whether two VARIANTs hold the same value, as the pages and the data set compare
// a displayed value with the stored one.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// Never fails: what cannot be compared is not equal.
bool IsVariantEqual(const VARIANT& first, const VARIANT& second);

}  // namespace k7140
