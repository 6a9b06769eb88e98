// The documentation of a function when its view cannot be created: every parameter saved
// with the data set, with its value as text.
#include <benchmark/benchmark.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"

namespace {

void BM_DocumentationOfTheSavedDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        ComObject<k7140::Quortex_6620_Revision_2>* dtm = nullptr;
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(&dtm);
        ComPtr<IStateControl> control;
        dtm->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        dtm->Release();
        control->SetState(8);
        std::size_t length = 0;
        for (auto _ : state) {
            ScopedBstr document;
            if (dtm->BuildDocumentationDocument(150, document.Receive()) != S_OK)
                state.SkipWithError("no document");
            length = document.Length();
        }
        state.counters["characters"] = static_cast<double>(length);
    }
    CoUninitialize();
}
BENCHMARK(BM_DocumentationOfTheSavedDataSet)->Unit(benchmark::kMillisecond);

}  // namespace
