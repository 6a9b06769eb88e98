#include "lib/pages_demo.h"

#include <string>
#include <vector>

#include "interfaces/IPageCommands.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_window.h"
#include "lib/page_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/registry/registry.h"

namespace frame {
namespace {

constexpr std::u16string_view kPagePrefix = u"NORVEL_K7140.Page";
constexpr std::u16string_view kVersion = u".1";
constexpr char16_t kRenderedPages[][48] = {u"NORVEL_K7140.Page_alarm_lim_1.1", u"NORVEL_K7140.Page_IV_Sensor1.1"};

// The versioned ProgIDs of the page classes in HKEY_CLASSES_ROOT, in the registry's order.
std::vector<std::u16string> RegisteredPageProgIds()
{
    std::vector<std::u16string> progIds;
    char16_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyEx(HKEY_CLASSES_ROOT, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::u16string_view key(name, length);
        if (key.starts_with(kPagePrefix) && key.ends_with(kVersion))
            progIds.emplace_back(key);
    }
    return progIds;
}

// The rows of an open page: its answer to host command 16.
LONG RowCount(const PageDriver& page)
{
    ComPtr<IPageCommands> commands = page.As<IPageCommands>();
    ScopedVariant ids;
    if (!commands || FAILED(commands->ExecuteCommand(ScopedVariant(ULONG{16}).Get(), ids.Receive())) ||
        ids.type() != (VT_ARRAY | VT_UI4) || ids.Get().parray == nullptr)
        return -1;
    return static_cast<LONG>(ids.Get().parray->rgsabound[0].cElements);
}

void ClosePage(PageDriver& page)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    page.ClosePage(&ok);
    page.Release();
}

// Opens the page of progId on the DTM in the frame's window; the answer of the opening.
HRESULT OpenPage(const std::u16string& progId, HWND parent, IUnknown* dtm, PageDriver& page)
{
    CLSID clsid{};
    const HRESULT found = CLSIDFromProgID(progId.c_str(), &clsid);
    return FAILED(found) ? found : page.Open(clsid, parent, dtm);
}

}  // namespace

bool ShowPages(DemoContext&)
{
    if (FAILED(RegisterOutsideControls()))
        return false;
    ConfiguredDtm dtm(u"TT 4711", u"planningEngineer", FrameSession::DefaultSettings());
    if (FAILED(dtm.Configured()))
        return false;
    FrameWindow window;
    bool allOpened = true;
    const std::vector<std::u16string> progIds = RegisteredPageProgIds();
    DemoLine("  the module registered " + std::to_string(progIds.size()) + " page classes; each opened on the DTM:");
    for (const std::u16string& progId : progIds) {
        PageDriver page;
        const HRESULT opened = OpenPage(progId, window.Window(), dtm.Dtm(), page);
        if (FAILED(opened)) {
            DemoLine("  " + WideToUtf8(progId) + " NOT OPENED: " + HresultText(opened));
            allOpened = false;
            continue;
        }
        DemoLine("  " + WideToUtf8(progId) + " \"" + WideToUtf8(page.Title()) + "\" " +
                 std::to_string(RowCount(page)) + " rows");
        ClosePage(page);
    }
    for (const char16_t* progId : kRenderedPages) {
        PageDriver page;
        if (FAILED(OpenPage(progId, window.Window(), dtm.Dtm(), page)))
            return false;
        DemoLine("");
        DemoLine("  " + WideToUtf8(progId) + " as the user sees it:");
        std::string rendering = RenderWindowTree(page.Window());
        if (!rendering.empty() && rendering.back() == '\n')
            rendering.pop_back();
        DemoLine(rendering);
        ClosePage(page);
    }
    return allOpened && !progIds.empty();
}

}  // namespace frame
