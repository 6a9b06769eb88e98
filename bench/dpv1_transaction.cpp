// One synchronous DP-V1 read through the DTM (ISyncDeviceCommunication::ReadParameterSync)
// against the frame's channel answering inline, for records of 1, 5 and 32 bytes; the
// answers are made before timing and alternate between two values, so that every read
// stores a changed value. The wire time it is held against is the least a PA bus can take:
// 8 bits a byte at 31,250 bit/s (the Manchester-coded MBP line has no start, parity or stop
// bits) over the request telegram (SD2 LE LEr SD2 DA SA FC DSAP SSAP FCS ED and function,
// slot, index, length: 15 bytes) and the response (15 bytes and the record's n bytes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IFdtCommunication.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"

namespace {

using namespace k7140;

constexpr char16_t kReference[] = u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B";
constexpr double kBitsPerSecond = 31250;
constexpr int kTelegramBytes = 15;

std::u16string Document(const std::u16string& element)
{
    return u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
           u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           element + u"</FDT>";
}

std::u16string ReadAnswer(const std::u16string& bytes)
{
    return Document(u"<ReadResponse errorCode=\"\" communicationReference=\"" + std::u16string(kReference) +
                    u"\"><fdt:CommunicationData byteArray=\"" + bytes + u"\"/></ReadResponse>");
}

// The frame's channel: every request answered inside the call with the next prepared answer.
class InlineChannel : public ComObjectRoot, public DispatchImpl<IFdtCommunication> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<InlineChannel, IFdtCommunication>()};
        return map;
    }
    std::vector<ScopedBstr> answers;
    std::size_t next = 0;
    ComPtr<IFdtCommunicationEvents> callback;

    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR, BSTR, VARIANT_BOOL* started) override
    {
        callback = events;
        *started = VARIANT_TRUE;
        ScopedBstr answer(Document(u"<ConnectResponse errorCode=\"\" communicationReference=\"" +
                                   std::u16string(kReference) + u"\" api=\"0\" busAddress=\"126\"/>"));
        return callback->OnConnectResponse(invokeId, answer.Get());
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR invokeId, BSTR, VARIANT_BOOL* sent) override
    {
        *sent = VARIANT_TRUE;
        callback->OnTransactionResponse(invokeId, answers[next].Get());
        next = (next + 1) % answers.size();
        return S_OK;
    }
    HRESULT Abort(BSTR) override { return S_OK; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
};

class BenchDtm : public Quortex_6620_Revision_2 {
public:
    HRESULT Prepare()
    {
        const std::string folder = K7140_SCHEMA_DIR;
        Members().schemaFolder = std::u16string(folder.begin(), folder.end());
        return InitializeSchemaCache();
    }
};

// The device's block directory (slot 1): the header, then three composite list entries and
// the blocks: physical in slot 2, transducers in 3 and 4, analog inputs in 5 and 6.
std::vector<std::u16string> DirectoryAnswers()
{
    return {ReadAnswer(u"000100010001000800010003"),
            ReadAnswer(u"0004000100050002000700020210005003100080041000C80510005006100050")};
}

struct Record {
    ULONG id;
    int bytes;
    std::u16string first;
    std::u16string second;
};

void BM_ReadParameterSync(benchmark::State& state, const Record& record)
{
    CoInitialize(nullptr);
    {
        ComObject<BenchDtm>* dtm = nullptr;
        ComObject<BenchDtm>::CreateInstance(&dtm);
        ComPtr<IStateControl> keep;
        keep.Attach(static_cast<IStateControl*>(dtm));
        dtm->Prepare();
        ComObject<InlineChannel>* channel = nullptr;
        ComObject<InlineChannel>::CreateInstance(&channel);
        ComPtr<IFdtCommunication> channelKeep;
        channelKeep.Attach(static_cast<IFdtCommunication*>(channel));
        static_cast<IDeviceCommunication*>(dtm)->SetCommunication(channel);
        keep->SetState(10);
        VARIANT_BOOL done = VARIANT_FALSE;
        static_cast<IConnectionControl*>(dtm)->ConnectDevice(&done);

        // The first read takes the directory in; then only the record's answers come.
        for (const std::u16string& answer : DirectoryAnswers())
            channel->answers.emplace_back(answer);
        channel->answers.emplace_back(ReadAnswer(record.first));
        ScopedVariant id(record.id);
        auto* sync = static_cast<ISyncDeviceCommunication*>(dtm);
        sync->ReadParameterSync(id.Get(), &done);
        if (done != VARIANT_TRUE)
            state.SkipWithError("the first read failed");
        channel->answers.clear();
        channel->answers.emplace_back(ReadAnswer(record.second));
        channel->answers.emplace_back(ReadAnswer(record.first));
        channel->next = 0;

        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            sync->ReadParameterSync(id.Get(), &done);
            benchmark::DoNotOptimize(done);
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        const double wireMs = (2.0 * kTelegramBytes + record.bytes) * 8 / kBitsPerSecond * 1000;
        state.counters["wire_ms"] = wireMs;
        state.counters["ratio_percent"] = 100.0 * elapsed.count() / static_cast<double>(state.iterations()) / wireMs;
        if (done != VARIANT_TRUE)
            state.SkipWithError("a read failed");

        channel->callback.Reset();
        static_cast<IDeviceCommunication*>(dtm)->SetCommunication(nullptr);
    }
    CoUninitialize();
}

const Record kAlertKey{324, 1, u"07", u"08"};
const Record kPrimaryValue{418, 5, u"4248000080", u"4249000080"};
// A text of 32 bytes: its characters, then blanks.
std::u16string Padded(std::u16string hex, int bytes)
{
    while (hex.size() < 2u * static_cast<unsigned>(bytes))
        hex += u"20";
    return hex;
}
const Record kTagDescription{318, 32, Padded(u"54542D31303120494E4C4554", 32), Padded(u"54542D31303220494E4C4554", 32)};

BENCHMARK_CAPTURE(BM_ReadParameterSync, record_324_1_byte, kAlertKey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadParameterSync, record_418_5_bytes, kPrimaryValue)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadParameterSync, record_318_32_bytes, kTagDescription)->Unit(benchmark::kMicrosecond);

}  // namespace
