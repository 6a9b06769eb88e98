#include <gtest/gtest.h>

#include <atomic>

#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/com/marshal.h"
#include "platform/com/marshal_proxy.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"
#include "support/pump_until.h"

namespace {

struct ICounter : IUnknown {
    static constexpr IID kIid = MakeGuid("{5D0C8E51-7A4B-4C0E-9E1F-1B2C3D4E5F60}");
    virtual HRESULT Add(LONG amount, LONG* total) = 0;
    virtual HRESULT Where(DWORD* threadId) = 0;
    // Calls sink->Where and answers the thread it ran on.
    virtual HRESULT AskBack(ICounter* sink, DWORD* sinkThread) = 0;
    virtual HRESULT Keep(VARIANT value) = 0;
    virtual HRESULT Give(VARIANT* value) = 0;
};

struct INoProxy : IUnknown {
    static constexpr IID kIid = MakeGuid("{5D0C8E51-7A4B-4C0E-9E1F-1B2C3D4E5F61}");
};

class CounterProxy : public InterfaceProxy<ICounter> {
public:
    using InterfaceProxy::InterfaceProxy;
    HRESULT Add(LONG amount, LONG* total) override { return Forward(&ICounter::Add, amount, total); }
    HRESULT Where(DWORD* threadId) override { return Forward(&ICounter::Where, threadId); }
    HRESULT AskBack(ICounter* sink, DWORD* sinkThread) override
    {
        return Forward(&ICounter::AskBack, sink, sinkThread);
    }
    HRESULT Keep(VARIANT value) override { return Forward(&ICounter::Keep, value); }
    HRESULT Give(VARIANT* value) override { return Forward(&ICounter::Give, value); }
};
const ProxyRegistration<ICounter, CounterProxy> kCounterProxy;

std::atomic<DWORD> g_destroyedOn{0};

class Counter : public ComObjectRoot, public ICounter, public INoProxy {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Counter, ICounter>(),
                                                    InterfaceEntry<Counter, INoProxy>()};
        return map;
    }
    ~Counter() override
    {
        g_destroyedOn = GetCurrentThreadId();
        kept_.Reset();
    }
    HRESULT Add(LONG amount, LONG* total) override
    {
        total_ += amount;
        *total = total_;
        return S_OK;
    }
    HRESULT Where(DWORD* threadId) override
    {
        *threadId = GetCurrentThreadId();
        return S_OK;
    }
    HRESULT AskBack(ICounter* sink, DWORD* sinkThread) override { return sink->Where(sinkThread); }
    HRESULT Keep(VARIANT value) override
    {
        if (value.vt != VT_UNKNOWN)
            return E_INVALIDARG;
        kept_ = value.punkVal;
        return S_OK;
    }
    HRESULT Give(VARIANT* value) override
    {
        value->vt = VT_UNKNOWN;
        value->punkVal = kept_.Get();
        kept_->AddRef();
        return S_OK;
    }

private:
    LONG total_ = 0;
    ComPtr<IUnknown> kept_;
};

ComPtr<ICounter> NewCounter()
{
    ComPtr<ICounter> counter;
    ComObject<Counter>::CreateInstance(IID_PPV_ARGS(counter.GetAddressOf()));
    return counter;
}

// A thread with its own apartment that owns one Counter, hands it out in a stream and
// serves calls until it is told to quit.
class ServerThread {
public:
    ServerThread()
    {
        ready_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Main, this, 0, &threadId_);
        WaitForSingleObject(ready_, INFINITE);
    }
    ~ServerThread()
    {
        Quit();
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    void Quit()
    {
        if (WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0)
            return;
        PostThreadMessage(threadId_, WM_QUIT, 0, 0);
        // Calls from the server while it shuts down are served here.
        EXPECT_EQ(WaitPumpingMessages(thread_, INFINITE), WAIT_OBJECT_0);
    }
    ComPtr<ICounter> Take()
    {
        ComPtr<ICounter> proxy;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(std::exchange(stream_, nullptr), IID_PPV_ARGS(proxy.GetAddressOf())), S_OK);
        return proxy;
    }
    DWORD Id() const { return threadId_; }

private:
    static DWORD Main(LPVOID parameter)
    {
        auto* self = static_cast<ServerThread*>(parameter);
        CoInitialize(nullptr);
        {
            ComPtr<ICounter> counter = NewCounter();
            CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &self->stream_);
        }
        SetEvent(self->ready_);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0))
            DispatchMessage(&msg);
        CoUninitialize();
        return 0;
    }

    HANDLE ready_;
    HANDLE thread_;
    DWORD threadId_ = 0;
    LPSTREAM stream_ = nullptr;
};

class Apartments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Apartments, CallsAndTheLastReleaseRunOnTheOwnersThread)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    ASSERT_NE(proxy, nullptr);
    DWORD where = 0;
    EXPECT_EQ(proxy->Where(&where), S_OK);
    EXPECT_EQ(where, server.Id());
    LONG total = 0;
    proxy->Add(2, &total);
    proxy->Add(3, &total);
    EXPECT_EQ(total, 5);

    g_destroyedOn = 0;
    ComPtr<ICounter> copy = proxy;  // AddRef and Release cross as well
    copy.Reset();
    EXPECT_EQ(g_destroyedOn, 0u);
    proxy.Reset();
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return g_destroyedOn == server.Id(); }));
}

TEST_F(Apartments, ACallBackIntoTheWaitingCallersApartmentIsServed)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    ComPtr<ICounter> local = NewCounter();
    DWORD sinkThread = 0;
    EXPECT_EQ(proxy->AskBack(local.Get(), &sinkThread), S_OK);
    EXPECT_EQ(sinkThread, GetCurrentThreadId());
}

// Answers, from inside Where, the caller's thread of the call being served, and whether the
// thread serves a call of `asked` anywhere down the calls it serves.
class CallerRecorder : public Counter {
public:
    HRESULT Where(DWORD* threadId) override
    {
        answer = CoGetCallerTID(&caller);
        servesAsked = IsServingCallOf(asked);
        return Counter::Where(threadId);
    }
    DWORD caller = 0;
    HRESULT answer = E_FAIL;
    DWORD asked = 0;
    bool servesAsked = false;
};

// Asked where it is, it asks another apartment's counter to ask the sink.
class Relay : public Counter {
public:
    HRESULT Where(DWORD* threadId) override { return next->AskBack(sink.Get(), threadId); }
    ComPtr<ICounter> next;
    ComPtr<ICounter> sink;
};

template <class Object>
ComPtr<ICounter> Own(Object** object)
{
    ComObject<Object>* created = nullptr;
    ComPtr<ICounter> owned;
    if (SUCCEEDED(ComObject<Object>::CreateInstance(&created))) {
        owned.Attach(static_cast<ICounter*>(created));
        *object = created;
    }
    return owned;
}

TEST_F(Apartments, AThreadServingACallKnowsTheThreadWaitingForIt)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    CallerRecorder* recorder = nullptr;
    ComPtr<ICounter> local = Own(&recorder);
    ASSERT_NE(local, nullptr);
    recorder->asked = server.Id();
    DWORD sinkThread = 0;
    ASSERT_EQ(proxy->AskBack(local.Get(), &sinkThread), S_OK);
    EXPECT_EQ(recorder->answer, S_OK);
    EXPECT_EQ(recorder->caller, server.Id());
    EXPECT_TRUE(recorder->servesAsked);

    // A call within the apartment, or none: no caller's thread.
    local->Where(&sinkThread);
    EXPECT_NE(recorder->answer, S_OK);
    EXPECT_EQ(recorder->caller, 0u);
    EXPECT_FALSE(recorder->servesAsked);
    DWORD caller = 1;
    EXPECT_NE(CoGetCallerTID(&caller), S_OK);
    EXPECT_EQ(caller, 0u);
    EXPECT_FALSE(IsServingCallOf(server.Id()));
}

// The first server's call is served here, and inside it a call of the second server's: the
// innermost caller is the second, and the thread still serves the first one's call.
TEST_F(Apartments, AThreadServingCallsWithinCallsKnowsEveryThreadWaitingForIt)
{
    ServerThread first;
    ServerThread second;
    ComPtr<ICounter> firstProxy = first.Take();
    CallerRecorder* recorder = nullptr;
    ComPtr<ICounter> sink = Own(&recorder);
    Relay* relay = nullptr;
    ComPtr<ICounter> relayed = Own(&relay);
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(relayed, nullptr);
    relay->next = second.Take();
    relay->sink = sink;
    recorder->asked = first.Id();
    DWORD sinkThread = 0;
    ASSERT_EQ(firstProxy->AskBack(relayed.Get(), &sinkThread), S_OK);
    EXPECT_EQ(sinkThread, GetCurrentThreadId());
    EXPECT_EQ(recorder->caller, second.Id());
    EXPECT_TRUE(recorder->servesAsked);
    relay->next.Reset();
    relay->sink.Reset();
}

TEST_F(Apartments, InterfacesInVariantsCrossAsProxiesBothWays)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    {
        ComPtr<ICounter> local = NewCounter();
        VARIANT in{};
        in.vt = VT_UNKNOWN;
        in.punkVal = local.Get();
        ASSERT_EQ(proxy->Keep(in), S_OK);
        g_destroyedOn = 0;
    }
    // The server keeps a proxy to our object; what it gives back is our own object again.
    VARIANT out{};
    ASSERT_EQ(proxy->Give(&out), S_OK);
    ASSERT_EQ(out.vt, VT_UNKNOWN);
    ComPtr<ICounter> back;
    ASSERT_EQ(out.punkVal->QueryInterface(IID_PPV_ARGS(back.GetAddressOf())), S_OK);
    out.punkVal->Release();
    DWORD where = 0;
    back->Where(&where);
    EXPECT_EQ(where, GetCurrentThreadId());
    back.Reset();
    EXPECT_EQ(g_destroyedOn, 0u);  // the server still holds it
    proxy.Reset();  // the server's counter goes, and with it the proxy to ours, released here
    EXPECT_TRUE(k7140::test::PumpUntil([] { return g_destroyedOn == GetCurrentThreadId(); }));
}

TEST_F(Apartments, OneObjectHasOneIdentityAndOnlyProxiedInterfacesCross)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    proxy->QueryInterface(IID_PPV_ARGS(first.GetAddressOf()));
    ComPtr<ICounter> again;
    first->QueryInterface(IID_PPV_ARGS(again.GetAddressOf()));
    again->QueryInterface(IID_PPV_ARGS(second.GetAddressOf()));
    EXPECT_EQ(first, second);
    EXPECT_EQ(again, proxy);
    ComPtr<INoProxy> none;
    EXPECT_EQ(proxy->QueryInterface(IID_PPV_ARGS(none.GetAddressOf())), E_NOINTERFACE);
}

TEST_F(Apartments, AClosedApartmentReleasesItsObjectsAndItsProxiesFail)
{
    ServerThread server;
    ComPtr<ICounter> proxy = server.Take();
    g_destroyedOn = 0;
    server.Quit();
    EXPECT_EQ(g_destroyedOn, server.Id());
    DWORD where = 0;
    EXPECT_EQ(proxy->Where(&where), RPC_E_DISCONNECTED);
}

TEST_F(Apartments, StreamsInOneApartmentAndStreamsNeverRead)
{
    ComPtr<ICounter> counter = NewCounter();
    LPSTREAM stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &stream), S_OK);
    ComPtr<ICounter> same;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_PPV_ARGS(same.GetAddressOf())), S_OK);
    EXPECT_EQ(same, counter);

    // An unread stream gives its reference back when released.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &stream), S_OK);
    reinterpret_cast<IUnknown*>(stream)->Release();
    g_destroyedOn = 0;
    counter.Reset();
    same.Reset();
    EXPECT_EQ(g_destroyedOn, GetCurrentThreadId());

    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(INoProxy::kIid, nullptr, &stream), E_INVALIDARG);
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(nullptr, IID_IUnknown, reinterpret_cast<void**>(&stream)), E_INVALIDARG);
}

TEST(ApartmentLife, InitializeCountsAndAThreadOutsideCannotImport)
{
    struct Args {
        LPSTREAM stream;
        HRESULT result = S_OK;
    };
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    ComPtr<ICounter> counter = NewCounter();
    Args args{};
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &args.stream), S_OK);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            ComPtr<ICounter> proxy;
            a->result = CoGetInterfaceAndReleaseStream(a->stream, IID_PPV_ARGS(proxy.GetAddressOf()));
            return 0;
        },
        &args, 0, nullptr);
    // The stream goes back to this apartment when the other thread releases it.
    EXPECT_EQ(WaitPumpingMessages(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(args.result, CO_E_NOTINITIALIZED);
    counter.Reset();
    CoUninitialize();
    CoUninitialize();
}

// A counter whose release stops halfway until the test lets it go on.
struct ReleaseGate {
    HANDLE entered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE mayEnd = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    LPSTREAM stream = nullptr;
    ~ReleaseGate()
    {
        CloseHandle(entered);
        CloseHandle(mayEnd);
    }
};
ReleaseGate* g_gate = nullptr;

class GatedCounter : public Counter {
public:
    ~GatedCounter() override
    {
        SetEvent(g_gate->entered);
        WaitForSingleObject(g_gate->mayEnd, INFINITE);
    }
};

TEST(ApartmentLife, AThreadHasEndedOnlyOnceTheApartmentItLeftOpenIsClosed)
{
    ReleaseGate gate;
    g_gate = &gate;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            CoInitialize(nullptr);  // never balanced: the thread's end closes the apartment
            ComPtr<ICounter> counter;
            ComObject<GatedCounter>::CreateInstance(IID_PPV_ARGS(counter.GetAddressOf()));
            CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &g_gate->stream);
            return 5;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The apartment lets its object go as the thread ends; until then the thread runs.
    ASSERT_EQ(WaitForSingleObject(gate.entered, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(gate.mayEnd);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(thread);
    reinterpret_cast<IUnknown*>(gate.stream)->Release();
    g_gate = nullptr;
}

TEST_F(Apartments, WaitPumpingMessagesServesCallsUntilTheHandleIsSignalled)
{
    struct Args {
        LPSTREAM stream;
        HANDLE done;
        DWORD ranOn = 0;
    };
    ComPtr<ICounter> counter = NewCounter();
    Args args{nullptr, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &args.stream);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            CoInitialize(nullptr);
            {
                ComPtr<ICounter> proxy;
                CoGetInterfaceAndReleaseStream(a->stream, IID_PPV_ARGS(proxy.GetAddressOf()));
                proxy->Where(&a->ranOn);
            }
            CoUninitialize();
            SetEvent(a->done);
            return 0;
        },
        &args, 0, nullptr);
    EXPECT_EQ(WaitPumpingMessages(args.done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(args.ranOn, GetCurrentThreadId());
    EXPECT_EQ(WaitPumpingMessages(args.done, 0), WAIT_OBJECT_0);
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitPumpingMessages(never, 0), WAIT_TIMEOUT);
    WaitForSingleObject(thread, INFINITE);
    for (HANDLE h : {thread, args.done, never})
        CloseHandle(h);
}

// A loop that has looked at the thread's queue dispatches a message, and the wait runs inside
// it (a release inside a frame's loop, waiting for its worker to stop): a call that came in
// before the loop looked waits in the queue, and the wait serves it, where a wait that slept
// until new input came would never see it.
TEST_F(Apartments, WaitPumpingMessagesServesWhatWasQueuedBeforeItBegan)
{
    struct Args {
        LPSTREAM stream;
        HANDLE done;
    };
    ComPtr<ICounter> counter = NewCounter();
    Args args{nullptr, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    CoMarshalInterThreadInterfaceInStream(ICounter::kIid, counter.Get(), &args.stream);
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);  // nothing queued but the call to come
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            CoInitialize(nullptr);
            {
                ComPtr<ICounter> proxy;
                CoGetInterfaceAndReleaseStream(a->stream, IID_PPV_ARGS(proxy.GetAddressOf()));
                DWORD ranOn = 0;
                proxy->Where(&ranOn);
            }
            CoUninitialize();
            SetEvent(a->done);
            return 0;
        },
        &args, 0, nullptr);
    // The call's message is in the queue, looked at and left there.
    bool queued = false;
    for (const DWORD start = GetTickCount(); !queued && GetTickCount() - start < 20000;) {
        queued = PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
        if (!queued)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    ASSERT_TRUE(queued) << "no call came";
    EXPECT_EQ(WaitPumpingMessages(args.done, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }));
    for (HANDLE h : {thread, args.done})
        CloseHandle(h);
}

// A wait for what has happened already runs no loop: a caller that finds its state settled
// (a request made while the frame hears online) must not see the thread's queue served inside
// it, whatever that queue holds.
TEST_F(Apartments, WaitPumpingMessagesForASignalledHandleDispatchesNothing)
{
    constexpr UINT kQueued = WM_USER + 7;
    HANDLE done = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kQueued, 0, 0));
    EXPECT_EQ(WaitPumpingMessages(done, 1000), WAIT_OBJECT_0);
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, nullptr, kQueued, kQueued, PM_REMOVE)) << "the wait dispatched the queued message";
    CloseHandle(done);
}

// A timer that keeps ticking stands for the cyclic traffic of an online DTM: the wait still
// ends at the deadline it set out with, while the ticks go on.
TEST_F(Apartments, WaitPumpingMessagesEndsAtItsDeadlineWhateverKeepsArriving)
{
    static std::atomic<int> ticks;
    static constexpr int kFloodTicks = 100;  // at least 1 s of ticks every 10 ms
    ticks = 0;
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (++ticks == kFloodTicks)
            KillTimer(nullptr, id);
    });
    ASSERT_TRUE(k7140::test::PumpUntil([] { return ticks.load() > 0; }));  // the flood is on
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // A wait that took its time-out afresh after each tick would last as long as the flood:
    // ticks come no faster than their period, so this one ends with the flood still going.
    EXPECT_EQ(WaitPumpingMessages(never, 30), WAIT_TIMEOUT);
    EXPECT_LT(ticks.load(), kFloodTicks);
    ASSERT_TRUE(k7140::test::PumpUntil([] { return ticks.load() >= kFloodTicks; }));
    CloseHandle(never);
}

}  // namespace
