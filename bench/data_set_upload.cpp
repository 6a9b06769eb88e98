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

constexpr char16_t kReference[] = u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B";
constexpr BYTE kNoError[] = {0, 0, 0};
constexpr ULONG kTablePointCount = 623;

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The frame's channel with the transmitter behind it, every answer handed back inside the
// request call. It keeps the time it spent on its own and the wire time of what it answered.
class InlineTransmitterChannel : public ComObjectRoot, public DispatchImpl<IFdtCommunication> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<InlineTransmitterChannel, IFdtCommunication>()};
        return map;
    }

    std::shared_ptr<frame::SimulatedTransmitter> transmitter;
    ComPtr<IFdtCommunicationEvents> callback;
    double ownCpuSeconds = 0;
    double wireMs = 0;
    long reads = 0;

    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR, BSTR, VARIANT_BOOL* started) override
    {
        callback = events;
        *started = VARIANT_TRUE;
        ScopedBstr answer(frame::ConnectResponseDocument(kNoError, kReference, 0, transmitter->StationAddress()));
        return callback->OnConnectResponse(invokeId, answer.Get());
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent) override
    {
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        ScopedBstr answer = Answer(request);
        ownCpuSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        *sent = VARIANT_TRUE;
        callback->OnTransactionResponse(invokeId, answer.Get());  // the DTM's time
        return S_OK;
    }
    HRESULT Abort(BSTR) override { return S_OK; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }

private:
    ScopedBstr Answer(BSTR request)
    {
        ComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (FAILED(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()))) ||
            FAILED(document->loadXML(request, &loaded)) || loaded != VARIANT_TRUE)
            return ScopedBstr();
        const auto fields = frame::ReadDpv1Request(document.Get());
        if (!fields)
            return ScopedBstr();
        if (fields->element == frame::Dpv1Element::WriteRequest) {
            const frame::DeviceAnswer written = transmitter->Write(fields->slot, fields->index, fields->data);
            return ScopedBstr(frame::WriteResponseDocument(written.errorCode, kReference));
        }
        const frame::DeviceAnswer read = transmitter->Read(fields->slot, fields->index);
        ++reads;
        wireMs += frame::ModelledWireTimeMs(read.data.size());
        return ScopedBstr(frame::ReadResponseDocument(read.errorCode, kReference, read.data));
    }
};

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
