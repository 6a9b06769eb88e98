// The data-set section behind IParameterAccess2::LoadParameterData and SaveParameterData:
// the argument checks of the COM methods around the section's reader and writer.
#pragma once

#include "dataset/data_set_view.h"
#include "platform/com/unknown.h"

namespace k7140 {

// E_INVALIDARG for a null done or an argument that is not a stream; otherwise *done = TRUE
// and the writer's result (the first failing write).
HRESULT SaveParameterDataToStream(const DataSetView& dataSet, IUnknown* stream, VARIANT_BOOL* done);
// As above for the reader: a damaged section fails and leaves every value as it was.
HRESULT LoadParameterDataFromStream(DataSetView& dataSet, IUnknown* stream, VARIANT_BOOL* done);

}  // namespace k7140
