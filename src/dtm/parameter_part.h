// The parameter part of the DTM object: the data set and its private access interfaces
// (IParameterAccess/IParameterAccess2, IParameterAttributes, IParameterValidation,
// IParameterDocument, IOnlineParameterAccess, IDataSetModified), owned by the DTM.
#pragma once

#include "dataset/parameter_access_impl.h"
#include "dtm/dtm_part.h"

namespace k7140 {

class ParameterPart : public ParameterAccessImpl, protected DtmPart {
protected:
    IUnknown* ParameterOwner() override { return Identity(); }
    LONG ParameterOwnerState() override { return Members().state; }
};

}  // namespace k7140
