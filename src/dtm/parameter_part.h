// The parameter part of the DTM object: the data set and its private access interfaces
// (IParameterAccess/IParameterAccess2, IParameterAttributes, IParameterValidation,
// IParameterDocument, IOnlineParameterAccess, IDataSetModified). They join this class,
// and the DTM's interface map, as they are built.
#pragma once

#include "dtm/dtm_part.h"

namespace k7140 {

class ParameterPart : protected DtmPart {
};

}  // namespace k7140
