// A page-hosting view for the page host's own tests: OK, Cancel, Apply and Help under a tab
// control and a page area, showing the first three stand-in pages. The IconView has only
// Close; this view has every button the page host knows.
#pragma once

#include "views/page_host.h"

namespace k7140::test {

struct ITestHostView : IDispatch {
    static constexpr IID kIid = MakeGuid("{4D6E2A10-7C3B-4E58-9F21-6B0D8C3E5A71}");
};
inline constexpr CLSID CLSID_TestHostView = MakeGuid("{4D6E2A11-7C3B-4E58-9F21-6B0D8C3E5A71}");

enum TestHostIds : int {
    kHostOk = 1,
    kHostCancel = 2,
    kHostHelp = 9,
    kHostApply = 1250,
    kHostTabs = 1100,
    kHostPageArea = 6184,
    kHostEdit = 3001,  // an edit field of the view itself, before the tabs
};

class TestHostView : public PageHost, public DispatchImpl<ITestHostView> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();
    TestHostView();
    HRESULT FinalConstruct();

    // What a test steers: resize to pages (with the extent it gives), Apply allowed.
    void SetResizeToPages(bool resize) { resizeToPages_ = resize; }

protected:
    const CLSID& ClassId() const override { return CLSID_TestHostView; }
    IUnknown* FrameworkUnknown() override { return static_cast<ITestHostView*>(this); }
};

}  // namespace k7140::test
