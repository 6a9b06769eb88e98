// IParameterDocument::SetParameterDocument of a PARAMETERS document to import (UTF-8 text).
// Whatever values an import takes, the data set saves, loads into a second DTM and saves
// the very same bytes.
#include "fuzz_support.h"
#include "interfaces/IParameterDocument.h"
#include "platform/automation/scoped_bstr.h"

using namespace k7140::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ComPtr<IUnknown> dtm = NewDtm(true);
    ComPtr<IParameterDocument> parameters;
    Require(SUCCEEDED(dtm.As(&parameters)), "the DTM has IParameterDocument");
    const ScopedBstr text(Utf8Text(data, size));
    if (FAILED(parameters->SetParameterDocument(text.Get())))
        return 0;
    const std::vector<BYTE> saved = SaveStream(dtm.Get());
    Require(!saved.empty(), "an imported data set saves");
    const ComPtr<IUnknown> second = NewDtm(false);
    ComPtr<IPersistStreamInit> persist;
    Require(SUCCEEDED(second.As(&persist)) && persist->Load(StreamOf(saved).Get()) == S_OK,
            "an imported data set loads");
    Require(SaveStream(second.Get()) == saved, "an imported data set keeps its bytes");
    return 0;
}
