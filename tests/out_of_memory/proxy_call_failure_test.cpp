// Calls through a proxy when the caller's memory runs out part way: asking the proxy for an
// interface, handing an interface pointer out with a stream and taking it in, and a method that
// carries interfaces both ways. Each answers E_OUTOFMEMORY or its whole result, never an
// exception (the frame that calls cannot catch one), and every reference it took comes back:
// once the proxies are let go of, the objects go.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "out_of_memory/failing_allocation.h"
#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/com/marshal.h"
#include "platform/com/marshal_proxy.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"
#include "support/pump_until.h"

namespace {

namespace fa = failing_allocation;

struct IRelay : IUnknown {
    static constexpr IID kIid = MakeGuid("{0E4F6A31-5C2B-4D7E-8A90-3B1C2D4E6F71}");
    // Answers `in` back in `out`, or a new object of the callee's apartment where `in` is null.
    virtual HRESULT Pass(IUnknown* in, IUnknown** out) = 0;
};

class RelayProxy : public InterfaceProxy<IRelay> {
public:
    using InterfaceProxy::InterfaceProxy;
    HRESULT Pass(IUnknown* in, IUnknown** out) override { return Forward(&IRelay::Pass, in, out); }
};
const ProxyRegistration<IRelay, RelayProxy> kRelayProxy;

// An object counted in `live` while it exists.
class Relay final : public IRelay {
public:
    explicit Relay(std::atomic<int>& live) : live_(live) { ++live_; }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IRelay::kIid)
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IRelay*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG refs = --refs_;
        if (refs == 0) {
            --live_;
            delete this;
        }
        return refs;
    }
    HRESULT Pass(IUnknown* in, IUnknown** out) override
    {
        if (in == nullptr) {
            *out = new Relay(live_);
            return S_OK;
        }
        *out = in;
        in->AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
    std::atomic<int>& live_;
};

// One Relay in an apartment of its own, reached from the test's thread as an IUnknown proxy.
class Remote {
public:
    explicit Remote(std::atomic<int>& live)
        : thread_([this, &live] {
              IUnknown* object = new Relay(live);
              CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, &stream_);
              object->Release();
          })
    {
    }
    IUnknown* Take()
    {
        IUnknown* proxy = nullptr;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream_, IID_IUnknown, reinterpret_cast<void**>(&proxy)), S_OK);
        return proxy;
    }
    // Once the owner has served what was handed to it before (calls are served in order).
    void Settle() { EXPECT_EQ(com_apartment::CallIn(thread_.Get(), [] { return S_OK; }), S_OK); }
    const k7140::test::ApartmentThread& Thread() const { return thread_; }

private:
    LPSTREAM stream_ = nullptr;  // written by the thread's set-up, which ends before thread_ is made
    k7140::test::ApartmentThread thread_;
};

// Runs call with the caller's nth allocation failing and answers whether that allocation was
// reached; an exception out of call fails the test.
template <class Call>
bool FailingAt(std::size_t n, Call call)
{
    bool threw = false;
    fa::FailNth(n);
    try {
        call();
    } catch (...) {
        threw = true;
    }
    fa::StopFailing();
    EXPECT_FALSE(threw) << "failing at " << n;
    return fa::Failed();
}

class ProxyCallFailure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    // A reference given back for want of memory may stay with its stub until the apartment
    // closes, but not longer.
    void TearDown() override
    {
        CoUninitialize();
        EXPECT_EQ(local_.load(), 0);
        EXPECT_EQ(remote_.load(), 0);
    }

    std::atomic<int> local_{0};   // objects of the test's thread
    std::atomic<int> remote_{0};  // objects of the other apartments, gone once those close
};

TEST_F(ProxyCallFailure, AskingAProxyForAnInterfaceAnswersItOrOutOfMemory)
{
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        {
            Remote remote(remote_);
            IUnknown* proxy = remote.Take();
            ASSERT_NE(proxy, nullptr);
            IRelay* relay = reinterpret_cast<IRelay*>(0x1);
            HRESULT hr = E_FAIL;
            reached = FailingAt(n, [&] { hr = proxy->QueryInterface(IRelay::kIid, reinterpret_cast<void**>(&relay)); });
            if (hr == S_OK) {
                ASSERT_NE(relay, nullptr);
                IUnknown* back = nullptr;
                EXPECT_EQ(relay->Pass(nullptr, &back), S_OK);
                if (back != nullptr)
                    back->Release();
                relay->Release();
            } else {
                EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
                EXPECT_EQ(relay, nullptr);
            }
            proxy->Release();
        }
        EXPECT_EQ(remote_.load(), 0) << "failing at " << n;
    }
}

TEST_F(ProxyCallFailure, HandingAnInterfaceOverInAStreamAnswersItOrOutOfMemory)
{
    const k7140::test::ApartmentThread other;
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        // Out: made here and taken in on another apartment's thread.
        IUnknown* local = new Relay(local_);
        LPSTREAM stream = reinterpret_cast<LPSTREAM>(0x1);
        HRESULT hr = E_FAIL;
        reached = FailingAt(n, [&] { hr = CoMarshalInterThreadInterfaceInStream(IID_IUnknown, local, &stream); });
        if (hr == S_OK) {
            EXPECT_EQ(com_apartment::CallIn(other.Get(),
                                            [stream] {
                                                IUnknown* taken = nullptr;
                                                const HRESULT got = CoGetInterfaceAndReleaseStream(
                                                    stream, IID_IUnknown, reinterpret_cast<void**>(&taken));
                                                if (taken != nullptr)
                                                    taken->Release();
                                                return got;
                                            }),
                      S_OK);
        } else {
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
            EXPECT_EQ(stream, nullptr);
        }
        local->Release();
    }
    reached = true;
    for (std::size_t n = 1; reached; ++n) {
        // In: made on another apartment's thread and taken in here.
        LPSTREAM stream = nullptr;
        EXPECT_EQ(com_apartment::CallIn(other.Get(),
                                        [&] {
                                            IUnknown* object = new Relay(remote_);
                                            const HRESULT made =
                                                CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, &stream);
                                            object->Release();
                                            return made;
                                        }),
                  S_OK);
        IUnknown* taken = reinterpret_cast<IUnknown*>(0x1);
        HRESULT hr = E_FAIL;
        reached = FailingAt(n, [&] {
            hr = CoGetInterfaceAndReleaseStream(stream, IID_IUnknown, reinterpret_cast<void**>(&taken));
        });
        if (hr == S_OK) {
            ASSERT_NE(taken, nullptr);
            taken->Release();
        } else {
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
            EXPECT_EQ(taken, nullptr);
        }

    }
}

// An interface of the caller's goes in and comes back out (exported here, imported there as a
// proxy, exported there again and imported here as the object itself); an object of the
// callee's comes out as a new proxy.
TEST_F(ProxyCallFailure, AMethodThatCarriesInterfacesAnswersThemOrOutOfMemory)
{
    for (const bool ownObject : {true, false}) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            {
                Remote remote(remote_);
                IUnknown* proxy = remote.Take();
                ASSERT_NE(proxy, nullptr);
                IRelay* relay = nullptr;
                ASSERT_EQ(proxy->QueryInterface(IRelay::kIid, reinterpret_cast<void**>(&relay)), S_OK);
                IUnknown* local = ownObject ? new Relay(local_) : nullptr;
                IUnknown* back = reinterpret_cast<IUnknown*>(0x1);
                HRESULT hr = E_FAIL;
                reached = FailingAt(n, [&] { hr = relay->Pass(local, &back); });
                if (hr == S_OK) {
                    ASSERT_NE(back, nullptr) << "failing at " << n;
                    if (ownObject) {
                        EXPECT_EQ(back, local) << "failing at " << n;
                    }
                    back->Release();
                } else {
                    EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
                    EXPECT_EQ(back, nullptr) << "failing at " << n;
                }
                if (local != nullptr)
                    local->Release();
                relay->Release();
                proxy->Release();
            }
            EXPECT_EQ(remote_.load(), 0) << "failing at " << n;
        }
    }
}

}  // namespace
