#include "dataset/parameter_data_persistence.h"

#include "dataset/data_set_section.h"
#include "platform/com/com_ptr.h"

namespace k7140 {
namespace {

HRESULT StreamArgument(IUnknown* argument, VARIANT_BOOL* done, ComPtr<IStream>* stream)
{
    if (done == nullptr)
        return E_INVALIDARG;
    *done = VARIANT_TRUE;
    if (argument == nullptr ||
        FAILED(argument->QueryInterface(IID_IStream, reinterpret_cast<void**>(stream->GetAddressOf()))))
        return E_INVALIDARG;
    return S_OK;
}

}  // namespace

HRESULT SaveParameterDataToStream(const DataSetView& dataSet, IUnknown* argument, VARIANT_BOOL* done)
{
    ComPtr<IStream> stream;
    const HRESULT hr = StreamArgument(argument, done, &stream);
    return FAILED(hr) ? hr : SaveDataSetSection(dataSet, stream.Get());
}

HRESULT LoadParameterDataFromStream(DataSetView& dataSet, IUnknown* argument, VARIANT_BOOL* done)
{
    ComPtr<IStream> stream;
    const HRESULT hr = StreamArgument(argument, done, &stream);
    return FAILED(hr) ? hr : LoadDataSetSection(stream.Get(), dataSet);
}

}  // namespace k7140
