// Saving and loading the data-set section of the full catalogue, and building its
// PARAMETERS document: a frame opens hundreds of DTMs with a project.
#include <benchmark/benchmark.h>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set_records_view.h"
#include "dataset/data_set_section.h"
#include "dataset/parameters_document.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"

namespace {

struct Catalogue {
    k7140::DataSet dataSet;
    k7140::DataSetRecordsView view{dataSet};
    Catalogue() { k7140::AddCatalogueRecords(&dataSet); }
};

Catalogue& Shared()
{
    static Catalogue catalogue;
    return catalogue;
}

void Rewind(IStream* stream) { stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr); }

void BM_SaveDataSetSection(benchmark::State& state)
{
    Catalogue& catalogue = Shared();
    for (auto _ : state) {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        if (FAILED(k7140::SaveDataSetSection(catalogue.view, stream.Get())))
            state.SkipWithError("save failed");
    }
    state.counters["records"] = static_cast<double>(catalogue.dataSet.Count());
}
BENCHMARK(BM_SaveDataSetSection)->Unit(benchmark::kMicrosecond);

void BM_LoadDataSetSection(benchmark::State& state)
{
    Catalogue& catalogue = Shared();
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    k7140::SaveDataSetSection(catalogue.view, stream.Get());
    for (auto _ : state) {
        Rewind(stream.Get());
        if (FAILED(k7140::LoadDataSetSection(stream.Get(), catalogue.view)))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadDataSetSection)->Unit(benchmark::kMicrosecond);

void BM_WriteParametersDocument(benchmark::State& state)
{
    Catalogue& catalogue = Shared();
    for (auto _ : state) {
        BSTR document = nullptr;
        if (FAILED(k7140::WriteParametersDocument(catalogue.view, nullptr, k7140::kScopeAllRecords, 0, &document)))
            state.SkipWithError("document failed");
        SysFreeString(document);
    }
}
BENCHMARK(BM_WriteParametersDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
