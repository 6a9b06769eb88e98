// Saving and loading the data-set section of the full catalogue, and building its
// PARAMETERS document: a frame opens hundreds of DTMs with a project.
#include <benchmark/benchmark.h>

#include "catalogue/shared_catalogue.h"
#include "dataset/data_set_records_view.h"
#include "dataset/data_set_section.h"
#include "dataset/parameters_document.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IStateControl.h"
#include "platform/persist/persist.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/com/com_init.h"

#include "frame_channels.h"

namespace {

// The records a DTM reads: the catalogue shared by the process.
struct Catalogue {
    k7140::DataSet dataSet;
    k7140::DataSetRecordsView view{dataSet};
    Catalogue() { dataSet.BindSharedRecords(k7140::TheSharedCatalogue()->records); }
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

// The whole project stream of the DTM object: IPersistStreamInit Save and Load.
namespace {

// The frame's thread, where the DTM creates its channel store.
void JoinFrameThread()
{
    static const bool joined = SUCCEEDED(CoInitialize(nullptr));
    (void)joined;
    bench::UseFrameChannels();
}

ComPtr<IUnknown> ConfiguredDtm()
{
    JoinFrameThread();
    ComPtr<IUnknown> dtm;
    ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
    ComPtr<IPersistStreamInit> persist;
    dtm.As(&persist);
    persist->InitNew();
    ComPtr<IStateControl> state;
    dtm.As(&state);
    state->SetState(8);
    return dtm;
}

void BM_DtmSaveStream(benchmark::State& state)
{
    const ComPtr<IUnknown> dtm = ConfiguredDtm();
    ComPtr<IPersistStreamInit> persist;
    dtm.As(&persist);
    for (auto _ : state) {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        if (persist->Save(stream.Get(), TRUE) != S_OK)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_DtmSaveStream)->Unit(benchmark::kMicrosecond);

void BM_DtmLoadStream(benchmark::State& state)
{
    ComPtr<IStream> saved;
    CreateStreamOnHGlobal(nullptr, TRUE, saved.GetAddressOf());
    {
        ComPtr<IPersistStreamInit> persist;
        ConfiguredDtm().As(&persist);
        persist->Save(saved.Get(), TRUE);
    }
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IUnknown> dtm;
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
        ComPtr<IPersistStreamInit> persist;
        dtm.As(&persist);
        saved->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        state.ResumeTiming();
        if (persist->Load(saved.Get()) != S_OK)
            state.SkipWithError("load failed");
        state.PauseTiming();
        dtm.Reset();
        persist.Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DtmLoadStream)->Unit(benchmark::kMicrosecond);

}  // namespace
