// Export and import of the full persisted data set through IDtmImportExport, without an
// audit trail: a frame moves a device's values between projects this way.
#include <benchmark/benchmark.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IStateControl.h"
#include "lib/project_file.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"

namespace {

// A configured DTM (state 8) without a frame: no audit trail, no save requests.
ComPtr<IDtmImportExport> NewDtm()
{
    ComPtr<IDtmImportExport> dtm;
    ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
    ComPtr<IStateControl> state;
    dtm.As(&state);
    state->SetState(8);
    return dtm;
}

ComPtr<IStream> Exported(IDtmImportExport* dtm)
{
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    VARIANT_BOOL ok = VARIANT_FALSE;
    dtm->Export(stream.Get(), &ok);
    return stream;
}

void BM_ExportPersistedDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        auto dtm = NewDtm();
        ULONG changed = 0;
        frame::ChangePersistedValues(dtm.Get(), &changed);
        for (auto _ : state) {
            ComPtr<IStream> stream;
            CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (dtm->Export(stream.Get(), &ok) != S_OK)
                state.SkipWithError("export failed");
        }
        state.counters["changed values"] = changed;
    }
    CoUninitialize();
}
BENCHMARK(BM_ExportPersistedDataSet)->Unit(benchmark::kMillisecond);

// Each import changes every persisted value: the streams of two different data sets alternate.
void BM_ImportPersistedDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        auto dtm = NewDtm();
        const ComPtr<IStream> original = Exported(dtm.Get());
        ULONG changed = 0;
        frame::ChangePersistedValues(dtm.Get(), &changed);
        const ComPtr<IStream> streams[] = {original, Exported(dtm.Get())};
        std::size_t next = 0;
        for (auto _ : state) {
            IStream* stream = streams[next++ % 2].Get();
            stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (dtm->Import(stream, &ok) != S_OK)
                state.SkipWithError("import failed");
        }
        state.counters["values per import"] = changed;
    }
    CoUninitialize();
}
BENCHMARK(BM_ImportPersistedDataSet)->Unit(benchmark::kMillisecond);

}  // namespace
