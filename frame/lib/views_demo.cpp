#include "lib/views_demo.h"

#include <sstream>

#include "interfaces/IDtmActiveXControl.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/user_interface_host.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole_control.h"

namespace frame {
namespace {

constexpr char16_t kTableViewProgId[] = u"NORVEL_K7140.TableView.1";
constexpr char16_t kInvokeId[] = u"7D2E4A90-3B1C-4F5E-8A62-0C9B1D3E5F70";
constexpr int kTableGridId = 1203;
constexpr std::size_t kLinesShown = 6;

// Opens the TableView beside d, shows its grid and lets it go.
bool OpenAndRelease(ConfiguredDtm& d)
{
    CLSID clsid{};
    const HRESULT lookup = CLSIDFromProgID(kTableViewProgId, &clsid);
    DemoLine("  CLSIDFromProgID(\"" + WideToUtf8(kTableViewProgId) + "\") -> " + HresultText(lookup) +
             (SUCCEEDED(lookup) ? ", class " + GuidText(clsid) : ""));
    ComPtr<IDtmActiveXControl> view;
    const HRESULT made = SUCCEEDED(lookup) ? CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                                               IID_PPV_ARGS(view.GetAddressOf()))
                                           : lookup;
    DemoLine("  CoCreateInstance(IDtmActiveXControl) -> " + HresultText(made));
    if (FAILED(made))
        return false;
    UserInterfaceHost& host = HostOf(d);
    host.Window().Show(view.Get());
    VARIANT_BOOL started = VARIANT_FALSE;
    const HRESULT init = view->Init(ScopedBstr(kInvokeId), ScopedBstr(UserInterfaceHost::FunctionCall(0)),
                                    d.As<IDtm>().Get(), &started);
    DispatchUntilQuiet();
    DemoLine("  IDtmActiveXControl::Init(invokeId, function call, DTM) -> " + HresultText(init) +
             (started == VARIANT_TRUE ? ", TRUE" : ", FALSE"));
    bool agrees = init == S_OK && started == VARIANT_TRUE;
    if (agrees) {
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (SUCCEEDED(view.As(&window)))
            window->GetWindow(&handle);
        const std::string lines = HostedControlLines(GetDlgItem(handle, kTableGridId));
        DemoLine("    the outside grid shows the first group:");
        std::istringstream stream(lines);
        std::size_t shown = 0;
        for (std::string line; shown < kLinesShown && std::getline(stream, line); ++shown)
            DemoLine("      " + line);
        agrees = lines.find("STATIC_REVISION") != std::string::npos;
    }
    VARIANT_BOOL released = VARIANT_FALSE;
    const HRESULT release = view->PrepareToRelease(&released);
    DemoLine("  IDtmActiveXControl::PrepareToRelease -> " + HresultText(release) +
             (released == VARIANT_TRUE ? ", TRUE" : ", FALSE"));
    host.Window().Remove(view.Get());
    view.Reset();
    DispatchUntilQuiet();
    return agrees && release == S_OK && released == VARIANT_TRUE && d.Log()->InvalidDocuments().empty();
}

}  // namespace

bool ShowViews(DemoContext&)
{
    if (FAILED(RegisterOutsideControls()))
        return false;
    bool agrees = false;
    {
        ConfiguredDtm d(u"TT 203", u"planningEngineer", HostingSettings());
        if (d.Configured() != S_OK) {
            DemoLine("  the DTM was not configured: " + HresultText(d.Configured()));
            return false;
        }
        agrees = OpenAndRelease(d);
    }
    // The view's and the DTM's last references go with the messages after their release.
    DispatchUntilQuiet();
    return agrees;
}

}  // namespace frame
