// IServiceCommand::ExecuteCommand as one table: each command with its data, with and without
// a worker, against what it answers and which worker events it sends.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dtm/state_test_dtm.h"
#include "dtm/worker_variants.h"
#include "interfaces/IWorkerThread.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/com/com_init.h"
#include "platform/system/messages.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

// One event the DTM sent its worker: the code and the data as text.
struct SentEvent {
    ULONG code;
    std::u16string data;
    bool operator==(const SentEvent&) const = default;
};

std::mutex g_sentLock;
std::vector<SentEvent> g_sent;

// A worker that only records what it is sent.
class RecordingWorker : public ComObjectRoot, public DispatchImpl<IWorkerThread> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<RecordingWorker, IWorkerThread>()};
        return map;
    }
    HRESULT Execute(VARIANT code, VARIANT data, VARIANT*) override
    {
        ScopedBstr text;
        if (data.vt == (VT_ARRAY | VT_VARIANT))
            text.Reset(SysAllocString(u"(record)"));
        else
            VariantToBstr(&data, text.Receive());
        std::lock_guard lock(g_sentLock);
        g_sent.push_back({code.ulVal, std::u16string(text.View())});
        return S_OK;
    }
    HRESULT Run() override
    {
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
        return S_OK;
    }
    HRESULT SetTimer(VARIANT) override { return S_OK; }
};

HRESULT MakeRecordingWorker(IWorkerThread** worker)
{
    return ComObject<RecordingWorker>::CreateInstance(IID_IWorkerThread, reinterpret_cast<void**>(worker));
}

std::vector<SentEvent> Sent()
{
    std::lock_guard lock(g_sentLock);
    return g_sent;
}

ScopedVariant ProgressArgs(const char16_t* text, LONG percent, bool show)
{
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    ScopedVariant elements[] = {ScopedVariant(text), ScopedVariant(percent), ScopedVariant(show)};
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(array.Get(), &i, elements[i].AsInput());
    return ScopedVariant(array.Release());
}

struct CommandRow {
    const char* name;
    std::function<ScopedVariant()> command;
    std::function<ScopedVariant()> data;
    bool withWorker;
    HRESULT answer;
    std::vector<SentEvent> events;
    std::function<void(DtmUnderTest&)> check;
};

ScopedVariant Code(LONG code) { return ScopedVariant(code); }
ScopedVariant Empty() { return ScopedVariant(); }
ScopedVariant Text(const char16_t* text) { return ScopedVariant(text); }
ScopedVariant NotText()
{
    return ScopedVariant(SafeArrayCreateVector(VT_I4, 0, 2));  // an array converts to no text
}

TEST(ServiceCommands, AnswerAndSendAsTheirTableSays)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const auto stopFlag = [](bool expected) {
        return [expected](DtmUnderTest& d) { EXPECT_EQ(d.self->M().transferStopRequested, expected); };
    };
    const auto wrongDevice = [](bool expected) {
        return [expected](DtmUnderTest& d) { EXPECT_EQ(d.self->DeviceData().wrongDeviceWarning, expected); };
    };
    const CommandRow rows[] = {
        {"11 goes offline", [] { return Code(11); }, Empty, true, S_OK, {{11, u""}}, {}},
        {"11 without a worker", [] { return Code(11); }, Empty, false, S_OK, {}, {}},
        {"25 the online upload", [] { return Code(25); }, [] { return Text(u"x"); }, true, S_OK, {{25, u"x"}}, {}},
        {"26 the identification", [] { return Code(26); }, Empty, true, S_OK, {{26, u""}}, {}},
        {"26 without a worker", [] { return Code(26); }, Empty, false, S_OK, {}, {}},
        {"16 reports a text as it is", [] { return Code(16); }, [] { return Text(u"50% of %s"); }, true, S_OK,
         {{17, u"50% of %s"}}, {}},
        {"16 converts a number", [] { return Code(16); }, [] { return ScopedVariant(LONG{5}); }, true, S_OK,
         {{17, u"5"}}, {}},
        {"16 with data that is no text", [] { return Code(16); }, NotText, true, DISP_E_TYPEMISMATCH, {}, {}},
        {"17 a function finished", [] { return Code(17); }, [] { return Text(u"ID-1"); }, true, S_OK,
         {{22, u"ID-1"}}, {}},
        {"17 without a worker", [] { return Code(17); }, [] { return Text(u"ID-1"); }, false, S_OK, {}, {}},
        {"19 a channel function changed", [] { return Code(19); }, [] { return Text(u"<x/>"); }, true, S_OK,
         {{18, u"<x/>"}}, {}},
        {"18 progress", [] { return Code(18); }, [] { return ProgressArgs(u"Upload", 0, false); }, true, S_OK, {},
         [](DtmUnderTest& d) {
             ASSERT_TRUE(PumpUntil([&] { return d.frame->CallsOf("OnProgress").size() == 1; }));
             EXPECT_EQ(d.frame->CallsOf("OnProgress")[0].text, u"Upload");
         }},
        {"18 with other data", [] { return Code(18); }, [] { return Text(u"Upload"); }, true, E_FAIL, {}, {}},
        {"48 TRUE stops transfers", [] { return Code(48); }, [] { return ScopedVariant(true); }, true, S_OK, {},
         stopFlag(true)},
        {"48 a number, non-zero", [] { return Code(48); }, [] { return ScopedVariant(LONG{2}); }, true, S_OK, {},
         stopFlag(true)},
        {"48 FALSE", [] { return Code(48); }, [] { return ScopedVariant(false); }, true, S_OK, {}, stopFlag(false)},
        {"48 with a text that is no boolean", [] { return Code(48); }, [] { return Text(u"maybe"); }, true,
         DISP_E_TYPEMISMATCH, {}, stopFlag(false)},
        {"27 marks a foreign device", [] { return Code(27); }, [] { return Text(u"K99"); }, true, S_OK, {},
         wrongDevice(true)},
        {"27 also with data that is no text", [] { return Code(27); }, Empty, false, S_OK, {}, wrongDevice(true)},
        {"28 takes the mark back", [] { return Code(28); }, Empty, true, S_OK, {}, wrongDevice(false)},
        {"2 for a user interface without reads", [] { return Code(2); }, [] { return Text(u"no-one"); }, true, S_OK,
         {}, {}},
        {"5 is no command", [] { return Code(5); }, Empty, true, S_FALSE, {}, {}},
        {"20 is no command", [] { return Code(20); }, Empty, true, S_FALSE, {}, {}},
        {"49 is no command", [] { return Code(49); }, Empty, true, S_FALSE, {}, {}},
        {"the code as text", [] { return Text(u"26"); }, Empty, true, S_OK, {{26, u""}}, {}},
        {"a code that is no number", [] { return Text(u"go"); }, Empty, true, DISP_E_TYPEMISMATCH, {}, {}},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(g_sentLock);
            g_sent.clear();
        }
        DtmUnderTest d;
        d.self->M().worker.factory = &MakeRecordingWorker;
        d.state->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        if (row.withWorker) {
            ASSERT_EQ(d.dtm->Environment(ScopedBstr(u"TT-1").Get(), d.container.Get(), &result), S_OK);
            ASSERT_EQ(d.dtm->InitNew(ScopedBstr(kDeviceType).Get(), &result), S_OK);  // ends the report batch
        }
        std::size_t before = Sent().size();
        ComPtr<IServiceCommand> command;
        ASSERT_EQ(d.dtm.As(&command), S_OK);
        EXPECT_EQ(command->ExecuteCommand(row.command(), row.data()), row.answer);
        const std::vector<SentEvent> sent = Sent();
        EXPECT_EQ(std::vector<SentEvent>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), row.events);
        if (row.check)
            row.check(d);
    }
    CoUninitialize();
}

}  // namespace
}  // namespace k7140::test
