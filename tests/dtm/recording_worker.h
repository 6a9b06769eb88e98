// A worker for the DTM's tests that carries nothing out: it records every event the DTM sends
// it (the code, and the data as text), and the last VT_UI4 data of event 10, the handle a
// connecting caller waits for.
#pragma once

#include <functional>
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
// Runs on the worker's thread after an event is recorded, with the DTM as event 1 gave it (a
// proxy): what the test does there is served on the DTM's thread inside the DTM's send.
inline std::function<void(ULONG code, const VARIANT& data, IUnknown* dtm)> g_duringEvent;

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
        std::function<void(ULONG, const VARIANT&, IUnknown*)> during;
        {
            std::lock_guard lock(g_sentLock);
            g_sent.push_back({code.ulVal, std::u16string(text.View())});
            if (code.ulVal == 10 && data.vt == VT_UI4)
                g_connectHandle = data.ulVal;
            during = g_duringEvent;
        }
        if (code.ulVal == 1)
            dtm_ = data.vt == VT_UNKNOWN ? data.punkVal : nullptr;
        if (during)
            during(code.ulVal, data, dtm_.Get());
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

private:
    ComPtr<IUnknown> dtm_;
};

inline HRESULT MakeRecordingWorker(IWorkerThread** worker)
{
    return ComObject<RecordingWorker>::CreateInstance(IID_IWorkerThread, reinterpret_cast<void**>(worker));
}

inline void SetDuringEvent(std::function<void(ULONG code, const VARIANT& data, IUnknown* dtm)> during)
{
    std::lock_guard lock(g_sentLock);
    g_duringEvent = std::move(during);
}

inline std::vector<SentEvent> Sent()
{
    std::lock_guard lock(g_sentLock);
    return g_sent;
}

}  // namespace k7140::test
