// A call whose work throws, as an object's method without a boundary of its own would: the
// called apartment answers its caller a failure, as COM's stubs answer a server's fault, and no
// exception leaves the thread that served it, neither its dispatch nor a wait of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/com/marshal.h"
#include "platform/com/marshal_proxy.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"
#include "support/pump_until.h"

namespace {

using k7140::test::ApartmentThread;
using k7140::test::PumpUntil;

struct Thrown {
    const char* name;
    HRESULT (*work)();
    HRESULT answered;
};

const Thrown kThrown[] = {
    {"std::bad_alloc", []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
    {"std::runtime_error", []() -> HRESULT { throw std::runtime_error("fault"); }, RPC_E_SERVERFAULT},
    {"a value of no exception class", []() -> HRESULT { throw 7; }, RPC_E_SERVERFAULT},
};

TEST(ApartmentThrownWork, ACallServedFromTheQueueIsAnsweredAFailure)
{
    const ApartmentThread target;
    for (const Thrown& thrown : kThrown) {
        SCOPED_TRACE(thrown.name);
        EXPECT_EQ(com_apartment::CallIn(target.Get(), thrown.work), thrown.answered);
        // The thread serves on, outside any call.
        DWORD servedFor = 1;
        EXPECT_EQ(com_apartment::CallIn(target.Get(),
                                        [&servedFor] {
                                            servedFor = com_apartment::ServedCallerThread();
                                            return S_OK;
                                        }),
                  S_OK);
        EXPECT_EQ(servedFor, GetCurrentThreadId());
    }
}

// The target serves the call inside its wait for a call of its own to a third apartment, which
// holds it: the thrown work's caller is answered, and the target keeps waiting for its own call
// (whose work refers to its frame) until that is answered.
TEST(ApartmentThrownWork, ACallServedInTheTargetsOwnWaitIsAnsweredAndTheWaitGoesOn)
{
    for (const Thrown& thrown : kThrown) {
        SCOPED_TRACE(thrown.name);
        const ApartmentThread third;
        const ApartmentThread target;
        const HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> targetWaits{false};
        std::atomic<bool> targetAnswered{false};
        std::atomic<HRESULT> targetResult{E_FAIL};
        com_apartment::PostIn(target.Get(), [&] {
            targetResult.store(com_apartment::CallIn(third.Get(), [&] {
                targetWaits.store(true);
                // The deadline only ends a hang.
                WaitForSingleObject(release, 120000);
                return S_OK;
            }));
            targetAnswered.store(true);
            return S_OK;
        });
        ASSERT_TRUE(PumpUntil([&] { return targetWaits.load(); }));

        EXPECT_EQ(com_apartment::CallIn(target.Get(), thrown.work), thrown.answered);
        EXPECT_FALSE(targetAnswered.load());

        SetEvent(release);
        ASSERT_TRUE(PumpUntil([&] { return targetAnswered.load(); }));
        EXPECT_EQ(targetResult.load(), S_OK);
        CloseHandle(release);
    }
}

// --- A method that throws, called through a proxy with interfaces in and out ---------------

struct IHolder : IUnknown {
    static constexpr IID kIid = MakeGuid("{7A2C9E10-3B4D-4F61-9C8E-5D0B1A2C3E47}");
    virtual HRESULT Hold(IUnknown* object) = 0;
    virtual HRESULT HoldVariant(VARIANT object) = 0;
    virtual HRESULT Give(IUnknown** object) = 0;
};

class HolderProxy : public InterfaceProxy<IHolder> {
public:
    using InterfaceProxy::InterfaceProxy;
    HRESULT Hold(IUnknown* object) override { return Forward(&IHolder::Hold, object); }
    HRESULT HoldVariant(VARIANT object) override { return Forward(&IHolder::HoldVariant, object); }
    HRESULT Give(IUnknown** object) override { return Forward(&IHolder::Give, object); }
};
const ProxyRegistration<IHolder, HolderProxy> kHolderProxy;

// Counts its objects in `live`; every method throws, Give once it has put an object out.
class Thrower final : public IHolder {
public:
    explicit Thrower(std::atomic<int>& live) : live_(live) { ++live_; }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IHolder::kIid)
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IHolder*>(this);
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
    HRESULT Hold(IUnknown*) override { throw std::runtime_error("fault"); }
    HRESULT HoldVariant(VARIANT) override { throw std::runtime_error("fault"); }
    HRESULT Give(IUnknown** object) override
    {
        *object = new Thrower(live_);
        throw std::runtime_error("fault");
    }

private:
    std::atomic<ULONG> refs_{1};
    std::atomic<int>& live_;
};

// What arrived for the method is let go of in its apartment, and what it put out before it
// threw goes back there: the caller's object goes once the caller lets go of it, and the
// callee's once the callee's apartment is left alone, both while the apartments are open.
TEST(ApartmentThrownWork, AMethodThatThrowsThroughAProxyLetsGoOfItsInterfaces)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::atomic<int> local{0};
    std::atomic<int> remote{0};
    LPSTREAM stream = nullptr;
    {
        const ApartmentThread owner([&] {
            IUnknown* object = new Thrower(remote);
            CoMarshalInterThreadInterfaceInStream(IHolder::kIid, object, &stream);
            object->Release();
        });
        IHolder* holder = nullptr;
        ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IHolder::kIid, reinterpret_cast<void**>(&holder)), S_OK);
        const auto settled = [&] {
            EXPECT_EQ(com_apartment::CallIn(owner.Get(), [] { return S_OK; }), S_OK);
            return local.load() == 0 && remote.load() == 1;
        };
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            IUnknown* object = new Thrower(local);
            IUnknown* given = reinterpret_cast<IUnknown*>(0x1);
            HRESULT hr = S_OK;
            if (row == 0) {
                hr = holder->Hold(object);
            } else if (row == 1) {
                VARIANT v{};
                v.vt = VT_UNKNOWN;
                v.punkVal = object;
                hr = holder->HoldVariant(v);
            } else {
                hr = holder->Give(&given);
                EXPECT_EQ(given, nullptr);
            }
            EXPECT_EQ(hr, RPC_E_SERVERFAULT);
            object->Release();
            EXPECT_TRUE(PumpUntil(settled, 20000)) << local.load() << " of ours, " << remote.load() << " of theirs";
        }
        holder->Release();
    }
    CoUninitialize();
    EXPECT_EQ(local.load(), 0);
    EXPECT_EQ(remote.load(), 0);
}

}  // namespace
