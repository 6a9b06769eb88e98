// The upload of the data set (the read list's 227 records, TAB_ACTUAL_NUMBER at 50, so that
// every table point travels) from the simulated K71.40 answering inline, against the modelled
// PA wire time of the same records: (15 + 15 + n) bytes of 8 bits at 31,250 bit/s (MBP) for
// an n-byte record, its request and its response.
//
// The DTM's share is the process CPU time over the upload (progress threads included) less
// the transmitter's: the channel's own work of reading a request and answering it, measured
// on its thread without the DTM's handling of the answer, which runs inside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "inline_transmitter_channel.h"
#include "interfaces/IFdtCommunication.h"
#include "interfaces/IStateControl.h"
#include "lib/dpv1_channel.h"
#include "lib/dpv1_documents.h"
#include "lib/frame_container.h"
#include "lib/frame_paths.h"
#include "lib/k7140_transmitter.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/msxml/msxml.h"

namespace {

using namespace k7140;

using bench_channel::CpuSeconds;
using bench_channel::InlineTransmitterChannel;
using bench_channel::kTablePointCount;

class BenchDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
};

void BM_UploadDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        ComObject<BenchDtm>* dtm = nullptr;
        ComObject<BenchDtm>::CreateInstance(&dtm);
        ComPtr<IStateControl> keep;
        keep.Attach(static_cast<IStateControl*>(dtm));
        frame::FrameSettings settings;
        settings.schemaPath = Utf8ToWide(frame::SchemaDirectory());
        ComPtr<IFdtContainer> container;
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()),
                                                         std::make_shared<frame::CallLog>(), settings);
        keep->SetState(4);
        VARIANT_BOOL ok = VARIANT_FALSE;
        auto* fdt = static_cast<IDtm*>(dtm);
        fdt->Environment(ScopedBstr(u"TT-BENCH").Get(), container.Get(), &ok);
        fdt->InitNew(ScopedBstr(u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                                u"<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"0\" deviceTypeId=\"28992\"/></FDT>")
                         .Get(),
                     &ok);

        ComObject<InlineTransmitterChannel>* channel = nullptr;
        ComObject<InlineTransmitterChannel>::CreateInstance(&channel);
        ComPtr<IFdtCommunication> channelKeep;
        channelKeep.Attach(static_cast<IFdtCommunication*>(channel));
        if (FAILED(frame::BuildK7140Transmitter(static_cast<IDtm*>(dtm), {}, &channel->transmitter)))
            state.SkipWithError("the transmitter could not be laid out");
        channel->transmitter->SetElementUnsigned(kTablePointCount, 50);
        static_cast<IParameterAccess2*>(dtm)->SetParameterValue(ScopedVariant(ULONG{3}),
                                                                ScopedVariant(channel->transmitter->StationAddress()));
        static_cast<IDeviceCommunication*>(dtm)->SetCommunication(channel);
        keep->SetState(10);
        static_cast<IConnectionControl*>(dtm)->ConnectDevice(&ok);
        if (dtm->M().state != 12)
            state.SkipWithError("not online");

        auto* access = static_cast<IParameterAccess2*>(dtm);
        ScopedBstr path(u"");
        access->UploadDataSet(path.Get(), &ok);  // the directory comes in, the values settle
        double dtmCpu = 0;
        double wireMs = 0;
        double wallMs = 0;
        long reads = 0;
        for (auto _ : state) {
            channel->ownCpuSeconds = 0;
            channel->wireMs = 0;
            channel->reads = 0;
            const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const auto wallStart = std::chrono::steady_clock::now();
            access->UploadDataSet(path.Get(), &ok);
            wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
            dtmCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart - channel->ownCpuSeconds;
            wireMs += channel->wireMs;
            reads += channel->reads;
            if (ok != VARIANT_TRUE)
                state.SkipWithError("an upload failed");
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["records"] = static_cast<double>(reads) / iterations;
        state.counters["dtm_cpu_us_per_record"] = dtmCpu * 1e6 / static_cast<double>(reads);
        state.counters["wire_ms_per_record"] = wireMs / static_cast<double>(reads);
        state.counters["ratio_percent"] = 100.0 * dtmCpu * 1e3 / wireMs;
        state.counters["upload_wall_ms"] = wallMs / iterations;

        static_cast<IDeviceCommunication*>(dtm)->SetCommunication(nullptr);
        channel->callback.Reset();
        dtm->M().worker.StopWorkerThread();
    }
    CoUninitialize();
}

BENCHMARK(BM_UploadDataSet)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
