// The information-page level of the page framework: one grid of parameters that stores what
// the user enters in the DTM's data set, marked as differing from the device, instead of
// writing it to the device; hosted by the IconView through IHostedPage.
#pragma once

#include "interfaces/IHostedPage.h"
#include "pageframework/parameter_page.h"

namespace k7140 {

// The grid that fills an information page.
inline constexpr int kInformationGridId = 6005;

class InformationPage : public ParameterPage, public DispatchImpl<IHostedPage> {
public:
    template <class T>
    static std::span<const InterfaceMapEntry> InterfaceMapOf()
    {
        static constexpr auto map =
            JoinInterfaceMaps(PageEntries<T>(), std::array{InterfaceEntry<T, IHostedPage>()});
        return map;
    }

    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    HRESULT StoreParameterById(LONG parameterId) override;
    HRESULT SetDtmValue(LONG parameterId, VARIANT value) override;
    HRESULT ReadParameterAndWaitById(LONG parameterId) override;
    HRESULT ApplyParameterById(LONG parameterId) override;
    bool PreTranslatePageKey(MSG* msg, int* leave) override;

    // IHostedPage
    HRESULT SetFirstShowPending() override;
    HRESULT FitToParent() override;

protected:
    InformationPage(const PageClassData& data, HINSTANCE resources) : ParameterPage(data, resources) {}

    // An information row keeps 0x02 after its store by design: only errors count.
    bool ApplyFailed(LONG row, HRESULT answer) const override { return FAILED(answer); }
};

}  // namespace k7140
