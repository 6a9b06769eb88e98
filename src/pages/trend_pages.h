// The trend pages: the analog inputs' outputs drawn over time by an outside trend chart. The
// chart of both outputs fills the Parametrization view's page area.
#pragma once

#include "interfaces/IHostedPage.h"
#include "pages/page_class.h"

namespace k7140 {

class Page_process_yt : public PageClass<Page_process_yt, DialogPage>, public DispatchImpl<IHostedPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_process_yt";
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr auto map =
            JoinInterfaceMaps(PageEntries<Page_process_yt>(), std::array{InterfaceEntry<Page_process_yt, IHostedPage>()});
        return map;
    }

    // IHostedPage
    HRESULT SetFirstShowPending() override;
    // The page as large as its parent's area, the chart 7 pixels inside it on every side.
    HRESULT FitToParent() override;
};

class Page_process_yt2 : public PageClass<Page_process_yt2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_process_yt2";
};

}  // namespace k7140
