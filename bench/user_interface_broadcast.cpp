// A host notification broadcast to the DTM's open user interfaces: a value change reaches
// every open page this way, so with forty pages open it must stay far below the bus time.
#include <benchmark/benchmark.h>

#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "dtm/user_interface_part.h"
#include "interfaces/IPageFramework.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "xml/notification_array.h"

namespace {

// A page that only counts what it is told.
class CountingPage : public ComObjectRoot, public DispatchImpl<IPageFramework> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<CountingPage, IPageFramework>()};
        return map;
    }
    HRESULT SetDtmState(LONG) override { return S_OK; }
    HRESULT OnFrameworkMessage(BSTR) override { return S_OK; }
    HRESULT HostMessage(VARIANT, BSTR, VARIANT) override { return S_OK; }
    HRESULT HostNotify(VARIANT, VARIANT) override
    {
        ++told;
        return S_OK;
    }
    HRESULT AttachDtm(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DetachDtm(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OnHostMessage(ULONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT OnHostNotification(ULONG, VARIANT) override { return E_NOTIMPL; }

    long told = 0;
};

void BM_BroadcastNotificationTo40UserInterfaces(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        ComPtr<IUserInterfaceServices> services;
        ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(services.GetAddressOf()));
        ComPtr<IUserInterfaceRegistry> registry;
        services.As(&registry);
        for (int i = 0; i < 40; ++i) {
            ComPtr<IPageFramework> page;
            ComObject<CountingPage>::CreateInstance(IID_PPV_ARGS(page.GetAddressOf()));
            const std::u16string id = u"page " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            registry->RegisterUserInterface(ScopedBstr(id), page.Get(), k7140::kPageRegistration);
        }
        // Notification 9986 as the value store sends it: the parameter id in a two-element array.
        ScopedVariant data;
        k7140::MakeNotificationArray(ScopedVariant(static_cast<ULONG>(420)), ScopedVariant(), data.Receive());
        for (auto _ : state) {
            if (FAILED(services->BroadcastNotificationCode(9986, data)))
                state.SkipWithError("broadcast failed");
        }
        state.counters["user interfaces"] = 40;
    }
    CoUninitialize();
}
BENCHMARK(BM_BroadcastNotificationTo40UserInterfaces)->Unit(benchmark::kMicrosecond);

}  // namespace
