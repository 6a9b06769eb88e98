// A worker for the DTM's tests that carries nothing out: it records every event the DTM sends
// it (the code, and the data as text), and the last VT_UI4 data of event 10, the handle a
// connecting caller waits for.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/worker_variants.h"
#include "interfaces/IWorkerThread.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_object.h"
#include "platform/system/messages.h"

namespace k7140::test {

// One event the DTM sent its worker: the code and the data as text.
struct SentEvent {
    ULONG code;
    std::u16string data;
    bool operator==(const SentEvent&) const = default;
};
inline void PrintTo(const SentEvent& event, std::ostream* out)
{
    *out << event.code << ":" << std::string(event.data.begin(), event.data.end());
}

inline std::mutex g_sentLock;
inline std::vector<SentEvent> g_sent;
inline ULONG g_connectHandle = 0;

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
        if (code.ulVal == 10 && data.vt == VT_UI4)
            g_connectHandle = data.ulVal;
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

inline HRESULT MakeRecordingWorker(IWorkerThread** worker)
{
    return ComObject<RecordingWorker>::CreateInstance(IID_IWorkerThread, reinterpret_cast<void**>(worker));
}

inline std::vector<SentEvent> Sent()
{
    std::lock_guard lock(g_sentLock);
    return g_sent;
}

}  // namespace k7140::test
