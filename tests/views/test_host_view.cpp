#include "test_host_view.h"

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "views/view_pages.h"

namespace k7140::test {
namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
const DialogItemTemplate kItems[] = {
    {kHostEdit, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 5, 100, 12},
    {kHostPageArea, WC_STATIC, u"", WS_VISIBLE, WS_EX_CONTROLPARENT, 8, 23, 320, 200},
    {kHostTabs, WC_TABCONTROL, u"", WS_VISIBLE | WS_TABSTOP, 0, 5, 20, 330, 220},
    {kHostOk, WC_BUTTON, u"OK", kButton, 0, 120, 245, 50, 14},
    {kHostCancel, WC_BUTTON, u"Cancel", kButton, 0, 175, 245, 50, 14},
    {kHostApply, WC_BUTTON, u"Apply", kButton, 0, 230, 245, 50, 14},
    {kHostHelp, WC_BUTTON, u"Help", kButton, 0, 285, 245, 50, 14},
};
const DialogTemplate kTemplate{WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL, 0, 0, 0, 340, 265, nullptr, 8,
                               u"MS Sans Serif", kItems, {}};

std::vector<CLSID> FirstThreePages()
{
    std::vector<CLSID> classes = IconViewPageClasses();
    classes.resize(3);
    return classes;
}

}  // namespace

std::span<const InterfaceMapEntry> TestHostView::InterfaceMap()
{
    static const auto map = JoinInterfaceMaps(ViewLeadingEntries<TestHostView, ITestHostView>(),
                                              CompositeControlEntries<TestHostView>(),
                                              ViewTrailingEntries<TestHostView>(), PageHostEntries<TestHostView>());
    return map;
}

TestHostView::TestHostView() : PageHost(kTemplate, nullptr, FirstThreePages(), {}, {}) {}

HRESULT TestHostView::FinalConstruct()
{
    tabControlId_ = kHostTabs;
    pageAreaId_ = kHostPageArea;
    ViewButtons() = {kHostOk, kHostCancel, kHostApply, kHostHelp};
    resizeToPages_ = false;
    return ConstructionResult();
}

}  // namespace k7140::test
