/*
 * This definition of ExecuteCommand ignores both arguments and answers E_NOTIMPL.
 */
#include "dtm/dtm_state_part.h"

namespace k7140 {

HRESULT DtmStatePart::ExecuteCommand(VARIANT, VARIANT)
{
    return E_NOTIMPL;
}

}  // namespace k7140
