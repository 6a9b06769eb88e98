// A proxy's call whose result is an interface, with each allocation of the calling thread
// failing in turn: the interface comes back as a proxy of the caller's apartment, which takes
// memory. The call answers S_OK with the interface, or E_OUTOFMEMORY with none; never S_OK
// with a null interface, which its caller would take for a result. Nothing made stays behind
// (LeakSanitizer sees what does).
#include <gtest/gtest.h>

#include <atomic>
#include <span>

#include "out_of_memory/failing_allocation.h"
#include "platform/automation/variant.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/com/marshal.h"
#include "platform/com/marshal_proxy.h"
#include "support/apartment_thread.h"

namespace {

namespace fa = failing_allocation;

struct IMaker : IUnknown {
    static constexpr IID kIid = MakeGuid("{7C2A5E90-4B1D-4E63-9F08-3A6D2C1B8E41}");
    virtual HRESULT Make(IUnknown** made) = 0;
    virtual HRESULT MakeInVariant(VARIANT* made) = 0;
};

class MakerProxy : public InterfaceProxy<IMaker> {
public:
    using InterfaceProxy::InterfaceProxy;
    HRESULT Make(IUnknown** made) override { return Forward(&IMaker::Make, made); }
    HRESULT MakeInVariant(VARIANT* made) override { return Forward(&IMaker::MakeInVariant, made); }
};
const ProxyRegistration<IMaker, MakerProxy> kMakerProxy;

std::atomic<int> g_things{0};

struct IThing : IUnknown {
    static constexpr IID kIid = MakeGuid("{7C2A5E90-4B1D-4E63-9F08-3A6D2C1B8E42}");
};

class Thing : public ComObjectRoot, public IThing {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Thing, IThing>()};
        return map;
    }
    Thing() { ++g_things; }
    ~Thing() override { --g_things; }
};

class Maker : public ComObjectRoot, public IMaker {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Maker, IMaker>()};
        return map;
    }
    HRESULT Make(IUnknown** made) override { return ComObject<Thing>::CreateInstance(IID_IUnknown, reinterpret_cast<void**>(made)); }
    HRESULT MakeInVariant(VARIANT* made) override
    {
        VariantInit(made);
        const HRESULT hr = Make(&made->punkVal);
        if (SUCCEEDED(hr))
            made->vt = VT_UNKNOWN;
        return hr;
    }
};

// One way of asking for a thing: the interface it answered, null where none.
struct Ask {
    const char* name;
    HRESULT (*call)(IMaker* maker, IUnknown** made);
};

const Ask kAsks[] = {
    {"an interface out", [](IMaker* maker, IUnknown** made) { return maker->Make(made); }},
    {"an interface in a VARIANT out",
     [](IMaker* maker, IUnknown** made) {
         VARIANT out;
         VariantInit(&out);
         const HRESULT hr = maker->MakeInVariant(&out);
         *made = out.vt == VT_UNKNOWN ? out.punkVal : nullptr;
         EXPECT_TRUE(out.vt == VT_UNKNOWN || out.vt == VT_EMPTY);
         return hr;
     }},
};

TEST(ProxyOutFailure, AnInterfaceThatCouldNotBeBroughtBackFailsTheCall)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        IStream* stream = nullptr;
        k7140::test::ApartmentThread owner([&stream] {
            ComPtr<IMaker> maker;
            ComObject<Maker>::CreateInstance(IID_PPV_ARGS(maker.GetAddressOf()));
            CoMarshalInterThreadInterfaceInStream(IMaker::kIid, maker.Get(), &stream);
        });
        ComPtr<IMaker> maker;
        ASSERT_EQ(S_OK, CoGetInterfaceAndReleaseStream(stream, IMaker::kIid, reinterpret_cast<void**>(maker.GetAddressOf())));
        for (const Ask& ask : kAsks) {
            std::size_t failures = 0;
            for (std::size_t n = 1;; ++n) {
                IUnknown* made = nullptr;
                fa::FailNth(n);
                const HRESULT hr = ask.call(maker.Get(), &made);
                fa::StopFailing();
                const fa::NoFailures quiet;
                if (hr == S_OK) {
                    EXPECT_NE(nullptr, made) << ask.name << ": S_OK with no interface, allocation " << n << " failing";
                } else {
                    EXPECT_EQ(E_OUTOFMEMORY, hr) << ask.name << ", allocation " << n << " failing";
                    EXPECT_EQ(nullptr, made) << ask.name << ", allocation " << n << " failing";
                }
                if (made != nullptr)
                    made->Release();
                if (!fa::Failed())
                    break;
                ++failures;
            }
            EXPECT_GT(failures, 0u) << ask.name;
        }
        maker.Reset();
    }
    // The owner's apartment has closed: every thing made went with it or before.
    EXPECT_EQ(0, g_things.load());
    CoUninitialize();
}

}  // namespace
