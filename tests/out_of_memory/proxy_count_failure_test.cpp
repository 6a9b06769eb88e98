// A proxy's AddRef and Release when memory runs out: they hand the count to the object's
// apartment, and neither may throw (a Release runs in destructors, where an exception ends the
// process) nor lose the count: the object lives while a reference is held, and goes once the
// last one is let go of.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "out_of_memory/failing_allocation.h"
#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/com/marshal.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"

namespace {

namespace fa = failing_allocation;

std::atomic<bool> g_objectGone{false};

// An object with IUnknown only, which tells when it goes.
class Plain final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown)
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG refs = --refs_;
        if (refs == 0) {
            g_objectGone.store(true);
            delete this;
        }
        return refs;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// A thread in an apartment of its own that owns one Plain, hands it out in a stream and serves
// calls until it is told to quit.
class OwnerThread {
public:
    OwnerThread()
        : thread_([this] {
              IUnknown* object = new Plain;
              CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, &stream_);
              object->Release();
          })
    {
    }

    // Takes the object out of its stream with the nth allocation failing; an exception that
    // leaves the call fails the test.
    HRESULT TakeFailingAt(std::size_t n, IUnknown** proxy)
    {
        fa::FailNth(n);
        HRESULT hr = E_FAIL;
        try {
            hr = CoGetInterfaceAndReleaseStream(stream_, IID_IUnknown, reinterpret_cast<void**>(proxy));
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "CoGetInterfaceAndReleaseStream let std::bad_alloc out at allocation " << n;
        }
        fa::StopFailing();
        return hr;
    }

    IUnknown* Take()
    {
        IUnknown* proxy = nullptr;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream_, IID_IUnknown, reinterpret_cast<void**>(&proxy)), S_OK);
        return proxy;
    }
    // Once the owner's thread has served everything handed to it before: calls are served in
    // the order they came.
    void Settle() { EXPECT_EQ(com_apartment::CallIn(thread_.Get(), [] { return S_OK; }), S_OK); }

private:
    LPSTREAM stream_ = nullptr;  // written by the thread's set-up, which ends before thread_ is made
    k7140::test::ApartmentThread thread_;
};

// Runs count with the nth allocation failing; true when that allocation was reached. An
// exception that leaves count fails the test.
bool CountFailingAt(std::size_t n, ULONG (IUnknown::*count)(), IUnknown* proxy)
{
    fa::FailNth(n);
    bool threw = false;
    try {
        (proxy->*count)();
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    fa::StopFailing();
    EXPECT_FALSE(threw) << "failing at " << n;
    return fa::Failed();
}

TEST(ProxyCountFailure, AProxysCountNeitherThrowsNorIsLost)
{
    CoInitialize(nullptr);
    g_objectGone.store(false);
    {
        OwnerThread owner;
        IUnknown* proxy = owner.Take();
        ASSERT_NE(proxy, nullptr);
        for (const auto count : {&IUnknown::AddRef, &IUnknown::Release}) {
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                // A reference more than the proxy's own around each count.
                if (count == &IUnknown::Release) {
                    proxy->AddRef();
                    reached = CountFailingAt(n, count, proxy);
                } else {
                    reached = CountFailingAt(n, count, proxy);
                    proxy->Release();
                }
                owner.Settle();
                ASSERT_FALSE(g_objectGone.load()) << "failing at " << n;
            }
        }
        // The object is still reached through the proxy.
        IUnknown* again = nullptr;
        EXPECT_EQ(proxy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
        if (again != nullptr)
            again->Release();
        proxy->Release();
        owner.Settle();
        EXPECT_TRUE(g_objectGone.load());
    }
    CoUninitialize();
}

// A stream taken into another apartment where memory runs out: the call answers E_OUTOFMEMORY
// with no proxy, and the reference the stream carried is given back, so that the object goes
// while its apartment still runs; or it answers the proxy, whose release lets the object go.
TEST(ProxyCountFailure, AStreamTakenWhereMemoryRunsOutGivesItsReferenceBack)
{
    CoInitialize(nullptr);
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        g_objectGone.store(false);
        OwnerThread owner;
        IUnknown* proxy = reinterpret_cast<IUnknown*>(0x1);  // what the caller's [out] held before
        const HRESULT hr = owner.TakeFailingAt(n, &proxy);
        reached = fa::Failed();
        if (hr == S_OK) {
            ASSERT_NE(proxy, nullptr);
            proxy->Release();
        } else {
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
            EXPECT_EQ(proxy, nullptr) << "failing at " << n;
        }
        owner.Settle();
        owner.Settle();  // the reference given back is handed on by one call, served by the next
        EXPECT_TRUE(g_objectGone.load()) << "failing at " << n;
    }
    CoUninitialize();
}

// The proxy's last reference: the object goes, at the latest when its apartment closes.
TEST(ProxyCountFailure, AProxysLastReleaseNeverThrows)
{
    CoInitialize(nullptr);
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        g_objectGone.store(false);
        {
            OwnerThread owner;
            IUnknown* proxy = owner.Take();
            ASSERT_NE(proxy, nullptr);
            reached = CountFailingAt(n, &IUnknown::Release, proxy);
        }
        EXPECT_TRUE(g_objectGone.load()) << "failing at " << n;
    }
    CoUninitialize();
}

}  // namespace
