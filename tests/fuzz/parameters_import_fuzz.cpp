// A PARAMETERS document to import, taken two ways: as UTF-8 text by
// IParameterDocument::SetParameterDocument, and as the ANSI text of an import stream (a
// 4-byte count, then the text) by IDtmImportExport::Import. Whatever values an import takes,
// the data set saves, loads into a second DTM and saves the very same bytes; an accepted
// import is exported, imported into a second DTM and exported again as the very same bytes.
#include <cstring>

#include "fuzz_support.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_bstr.h"

using namespace k7140::fuzz;

namespace {

// A new DTM in state 8, where it imports and exports.
ComPtr<IDtmImportExport> ConfiguredDtm(ComPtr<IUnknown>* dtm)
{
    *dtm = NewDtm(true);
    ComPtr<IStateControl> state;
    ComPtr<IDtmImportExport> importExport;
    Require(SUCCEEDED(dtm->As(&state)) && SUCCEEDED(dtm->As(&importExport)), "the DTM has IDtmImportExport");
    state->SetState(8);
    return importExport;
}

std::vector<BYTE> Export(IDtmImportExport* dtm)
{
    ComPtr<IStream> stream = StreamOf({});
    VARIANT_BOOL done = VARIANT_FALSE;
    Require(dtm->Export(stream.Get(), &done) == S_OK && done == VARIANT_TRUE, "an imported data set exports");
    return BytesOf(stream.Get());
}

void SetDocument(const std::uint8_t* data, std::size_t size)
{
    const ComPtr<IUnknown> dtm = NewDtm(true);
    ComPtr<IParameterDocument> parameters;
    Require(SUCCEEDED(dtm.As(&parameters)), "the DTM has IParameterDocument");
    const ScopedBstr text(Utf8Text(data, size));
    if (FAILED(parameters->SetParameterDocument(text.Get())))
        return;
    const std::vector<BYTE> saved = SaveStream(dtm.Get());
    Require(!saved.empty(), "an imported data set saves");
    RequireLoadsAndSavesTheSame(saved);
}

void Import(const std::uint8_t* data, std::size_t size)
{
    std::vector<BYTE> stream(4 + size);
    const auto count = static_cast<ULONG>(size);
    for (int i = 0; i < 4; ++i)
        stream[i] = static_cast<BYTE>(count >> (8 * i));
    if (size != 0)
        std::memcpy(stream.data() + 4, data, size);
    ComPtr<IUnknown> first;
    const ComPtr<IDtmImportExport> importer = ConfiguredDtm(&first);
    VARIANT_BOOL done = VARIANT_FALSE;
    if (importer->Import(StreamOf(stream).Get(), &done) != S_OK || done != VARIANT_TRUE)
        return;
    const std::vector<BYTE> exported = Export(importer.Get());
    ComPtr<IUnknown> second;
    const ComPtr<IDtmImportExport> again = ConfiguredDtm(&second);
    Require(again->Import(StreamOf(exported).Get(), &done) == S_OK && done == VARIANT_TRUE, "an export imports");
    Require(Export(again.Get()) == exported, "an export imported and exported again keeps its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    SetDocument(data, size);
    Import(data, size);
    return 0;
}
